/*
 * Checks FindPattern, FindPatternNoCase and ParseNumber. Fixed cases pin down the rules of the two
 * searches: positions count from 1, 0 means no match, and a "?" in the pattern stands for any one
 * byte. Random texts, short and then long, go through both searches and through NaiveFind, a plain
 * loop whose answer is taken as right. The generators have fixed seeds, so a failing round comes
 * back on the next run.
 */
#include "text/byte_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "text/ascii.h"

namespace {

// The plain scan the fast search must agree with.
int NaiveFind(int start, std::string_view text, std::string_view pattern, bool noCase) {
  // The start is tested before the pattern, so an empty pattern is found at 2 in "abc" but not at
  // 4. A start of 0 must not reach the loop, where start - 1 would wrap to a huge p.
  if (start <= 0 || text.empty() || static_cast<size_t>(start) > text.size()) return 0;
  if (pattern.empty()) return start;
  // Adding to p, instead of subtracting the pattern's size from the text's, avoids a wrap below
  // zero when the pattern is the longer: "abcd" in "abc" asks 4 <= 3 and ends at once.
  for (size_t p = start - 1; p + pattern.size() <= text.size(); ++p) {
    bool match = true;
    for (size_t i = 0; i < pattern.size() && match; ++i) {
      char a = pattern[i];
      char b = text[p + i];
      if (a == '?') continue;
      match = noCase ? AsciiUpper(a) == AsciiUpper(b) : a == b;
    }
    if (match) return static_cast<int>(p + 1);
  }
  return 0;
}

struct FindCase {
  int start;
  const char* text;
  const char* pattern;
  int exact;
  int noCase;
};

TEST(FindPattern, Cases) {
  const FindCase cases[] = {
      {1, "abcabc", "bc", 2, 2},     {3, "abcabc", "bc", 5, 5},
      {6, "abcabc", "bc", 0, 0},     {1, "abc", "a?c", 1, 1},
      {1, "abc", "abcd", 0, 0},      {2, "abc", "", 2, 2},
      {4, "abc", "", 0, 0},          {1, "Hello", "LL", 0, 3},
      {0, "abc", "a", 0, 0},         {1, "", "", 0, 0},
      {1, "a?c", "?", 1, 1},         {2, "abc", "???", 0, 0},
      {1, "xxAPPLE", "aPPle", 0, 3}, {1, "ab[", "B{", 0, 0},
      {1, "aaab", "aab", 2, 2},      {1, "ab?", "b?", 2, 2},
  };
  for (const FindCase& c : cases) {
    EXPECT_EQ(FindPattern(c.start, c.text, c.pattern), c.exact)
        << c.text << " / " << c.pattern << " from " << c.start;
    EXPECT_EQ(FindPatternNoCase(c.start, c.text, c.pattern), c.noCase)
        << c.text << " / " << c.pattern << " from " << c.start;
  }
}

TEST(FindPattern, ZeroBytesAndHighBytesAreOrdinary) {
  // The length is given because a string made from the bare literal would end at the zero byte.
  std::string text("a\0b\xe9", 4);
  EXPECT_EQ(FindPattern(1, text, std::string("\0b", 2)), 2);
  // Letters above 127 compare exactly, also without regard to case.
  EXPECT_EQ(FindPatternNoCase(1, text, "\xc9"), 0);
  EXPECT_EQ(FindPatternNoCase(1, text, "B\xe9"), 3);
}

TEST(FindPattern, AgreesWithThePlainScanOnRandomTexts) {
  std::mt19937 random(7);
  const std::string alphabet("aAbB?\r\n \0z", 10);
  for (int round = 0; round < 20000; ++round) {
    std::string text(random() % 40, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    std::string pattern(random() % 5, ' ');
    for (char& c : pattern) c = alphabet[random() % alphabet.size()];
    // Starts run from -1 to 42 and texts have at most 39 bytes, so starts before the text and past
    // its end are tried too.
    int start = static_cast<int>(random() % 44) - 1;
    ASSERT_EQ(FindPattern(start, text, pattern), NaiveFind(start, text, pattern, false))
        << '"' << text << "\" \"" << pattern << "\" " << start;
    ASSERT_EQ(FindPatternNoCase(start, text, pattern), NaiveFind(start, text, pattern, true))
        << '"' << text << "\" \"" << pattern << "\" " << start;
  }
}

// Texts long enough for the search to test many candidates at once, with
// matches near both ends, across every alignment, and letters next to the
// bytes that differ from them only in bit 5 ("@" and "`", "[" and "{").
TEST(FindPattern, AgreesWithThePlainScanOnLongTexts) {
  std::mt19937 random(11);
  const std::string alphabet("aAbB@`[{?\r\n \0\xE1\xC1", 15);
  for (int round = 0; round < 4000; ++round) {
    std::string text(random() % 300, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    std::string pattern(1 + random() % 6, ' ');
    for (char& c : pattern) c = alphabet[random() % alphabet.size()];
    // Half the patterns are cut from the text, so that most of them match.
    if (round % 2 == 0 && text.size() > pattern.size()) {
      // The size check above keeps the divisor of this % from being zero.
      pattern = text.substr(random() % (text.size() - pattern.size()), pattern.size());
      if (random() % 2 == 0) pattern[random() % pattern.size()] = '?';
    }
    int start = 1 + static_cast<int>(random() % (text.size() + 2));
    ASSERT_EQ(FindPattern(start, text, pattern), NaiveFind(start, text, pattern, false)) << round;
    ASSERT_EQ(FindPatternNoCase(start, text, pattern), NaiveFind(start, text, pattern, true))
        << round;
  }
}

// Blanks are skipped even between digits, and any other character ends the number. Values wrap to
// 32 bits: 4294967297 is 2^32 + 1 and gives 1.
TEST(ParseNumber, Cases) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {{"  -42", -42}, {"12abc", 12}, {"1 000", 1000},   {"abc", 0},
               {"+7", 7},      {"", 0},       {"    ", 0},       {"12  ", 12},
               {"- 5", -5},    {"1-2", 1},    {"4294967297", 1}, {"2147483648", INT32_MIN}};
  for (const auto& c : cases) EXPECT_EQ(ParseNumber(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
