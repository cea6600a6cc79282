// Every occurrence of a scan text in a row, by the scan's rule in each
// encoding: exact or without regard to case, "?" for one character, none
// overlapping, and nothing for a text that the row cannot hold.

#include "text/occurrences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(OccurrenceFinder, FindsEveryOccurrenceByTheScansRule) {
  const struct {
    const char* name;
    EncodingKind encoding;
    std::string pattern;
    bool ignoreCase;
    std::string row;
    // Byte offsets, the end not included: "é" in "café é" is {3, 5}, since it takes two bytes in
    // UTF-8.
    std::vector<ByteSpan> want;
  } cases[] = {
      {"exact, twice",
       EncodingKind::kCp437,
       "ab",
       false,
       "ab xab AB ab",
       {{0, 2}, {4, 6}, {10, 12}}},
      {"without case", EncodingKind::kCp437, "ab", true, "ab xAb AB", {{0, 2}, {4, 6}, {7, 9}}},
      {"none overlap", EncodingKind::kCp437, "aa", false, "aaaaa", {{0, 2}, {2, 4}}},
      {"? is any one byte", EncodingKind::kCp437, "a?c", false, "abc a c ac", {{0, 3}, {4, 7}}},
      {"at the very end", EncodingKind::kCp437, "end", false, "the end", {{4, 7}}},
      {"not there", EncodingKind::kCp437, "zz", true, "abc", {}},
      {"CP437 bytes above ASCII keep their case",
       EncodingKind::kCp437,
       "\x82",
       true,
       "\x82\x90",
       {{0, 1}}},
      {"UTF-8 characters of two bytes",
       EncodingKind::kUtf8,
       "é",
       false,
       "café é",
       {{3, 5}, {6, 8}}},
      {"UTF-8 without case", EncodingKind::kUtf8, "É", true, "café É", {{3, 5}, {6, 8}}},
      {"UTF-8 ? is one character", EncodingKind::kUtf8, "c?f", false, "cäf cf", {{0, 4}}},
      {"Latin-1 without case",
       EncodingKind::kLatin1,
       "\xe9",
       true,
       "caf\xe9 \xc9",
       {{3, 4}, {5, 6}}},
      {"a character the encoding lacks",
       EncodingKind::kLatin1,
       "\xe2\x82\xac",
       false,
       "\x80 euro",
       {}},
  };
  // In "aaaaa" the search for "aa" goes on behind each match, so the fifth "a" stays over. In "abc
  // a c ac" the last "ac" is no match for "a?c", because "?" must take up a character.
  for (const auto& c : cases) {
    const OccurrenceFinder finder(c.pattern, EncodingFor(c.encoding), c.ignoreCase);
    // FindsNothing tells of the finder, not of the row: it is false even for the cases that want
    // no spans.
    EXPECT_FALSE(finder.FindsNothing()) << c.name;
    // Whole lists are compared, so a missing, extra or misplaced span fails.
    EXPECT_EQ(finder.FindAll(c.row), c.want) << c.name;
  }
}

// An empty text could be said to match at every position; here it has to match nowhere. A finder
// made without arguments and one made from an empty pattern must behave alike, whatever the
// encoding and case setting.
TEST(OccurrenceFinder, AFinderOfNoTextFindsNothing) {
  EXPECT_TRUE(OccurrenceFinder().FindsNothing());
  EXPECT_TRUE(OccurrenceFinder().FindAll("anything").empty());
  const OccurrenceFinder empty("", EncodingFor(EncodingKind::kUtf8), true);
  EXPECT_TRUE(empty.FindsNothing());
  EXPECT_TRUE(empty.FindAll("anything").empty());
}

}  // namespace
