// Inputs that the fuzz targets in tests/fuzz found to break some version of
// the console code, kept as ordinary tests so that no later version breaks
// on them again.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "text/byte_search.h"

namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

// A pattern that opens with a wildcard and holds a zero byte and a byte
// above 127, over a text of the same kind of bytes: a rewrite of the search
// loop never returned on it. The one match is at position 6.
TEST(PatternSearchFuzzFindings, WildcardFirstAmongZeroAndHighBytes) {
  const std::string text =
      Bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xc7, 0x00, 0xa3, 0xfc,
             0x00, 0x30, 0x60, 0x00, 0x00, 0x39, 0xff, 0xff, 0xff, 0xb9, 0xfc});
  const std::string pattern = Bytes({'?', 0x00, 0xc7, 0x00});
  for (int start = 1; start <= static_cast<int>(text.size()); ++start) {
    const int expected = start <= 6 ? 6 : 0;
    EXPECT_EQ(FindPattern(start, text, pattern), expected) << "start " << start;
    EXPECT_EQ(FindPatternNoCase(start, text, pattern), expected) << "start " << start;
  }
}

}  // namespace
