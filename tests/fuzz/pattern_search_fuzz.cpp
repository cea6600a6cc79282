// FindPattern and FindPatternNoCase against a plain scan that tries every
// position from the start in turn, and ParseNumber against a plain reading
// of its rules. The input gives the start position (2 bytes, signed), the
// pattern's length and where it comes from (a byte: its own bytes, or a
// piece of the text so that matches are common), then the bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "text/byte_search.h"

namespace {

char Fold(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Every candidate position from start on, the leftmost whole match wins;
// "?" in the pattern matches any one character.
int PlainFind(int start, std::string_view text, std::string_view pattern, bool noCase) {
  const int length = static_cast<int>(text.size());
  if (start <= 0 || length == 0 || start > length) return 0;
  if (pattern.empty()) return start;
  for (int p = start; p <= length; ++p) {
    if (static_cast<int>(pattern.size()) > length - p + 1) return 0;
    bool matched = true;
    for (size_t i = 0; i < pattern.size() && matched; ++i) {
      char want = pattern[i];
      char got = text[static_cast<size_t>(p - 1) + i];
      if (want == '?') continue;
      matched = noCase ? Fold(want) == Fold(got) : want == got;
    }
    if (matched) return p;
  }
  return 0;
}

// Blanks first, one sign, then digits with blanks among them until any
// other character; the value wraps modulo 2^32.
int32_t PlainParse(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] == ' ') continue;
    if (text[i] < '0' || text[i] > '9') break;
    value = (value * 10 + static_cast<uint64_t>(text[i] - '0')) % (uint64_t{1} << 32);
  }
  if (negative) value = ((uint64_t{1} << 32) - value) % (uint64_t{1} << 32);
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  FUZZ_CHECK(ParseNumber(all) == PlainParse(all));
  if (size < 3) return 0;

  const int start = static_cast<int16_t>(data[0] | (data[1] << 8));
  const uint8_t shape = data[2];
  std::string_view rest = all.substr(3);
  const size_t patternLength = rest.empty() ? 0 : (shape & 0x3f) % (rest.size() + 1);
  std::string pattern;
  std::string_view text;
  if (shape & 0x80) {
    // A piece of the text, with every fourth byte a wildcard when asked.
    text = rest;
    const size_t from = text.empty() ? 0 : data[0] % text.size();
    pattern = std::string(text.substr(from, patternLength));
    if (shape & 0x40) {
      for (size_t i = 0; i < pattern.size(); i += 4) pattern[i] = '?';
    }
  } else {
    pattern = std::string(rest.substr(0, patternLength));
    text = rest.substr(patternLength);
  }

  FUZZ_CHECK(FindPattern(start, text, pattern) == PlainFind(start, text, pattern, false));
  FUZZ_CHECK(FindPatternNoCase(start, text, pattern) == PlainFind(start, text, pattern, true));
  // Small starts are where matches are: try the first positions too.
  for (int from = 1; from <= 3; ++from) {
    FUZZ_CHECK(FindPattern(from, text, pattern) == PlainFind(from, text, pattern, false));
    FUZZ_CHECK(FindPatternNoCase(from, text, pattern) == PlainFind(from, text, pattern, true));
  }
  FUZZ_CHECK(ParseNumber(text) == PlainParse(text));
  return 0;
}
