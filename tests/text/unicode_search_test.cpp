// The search on characters: "?" takes one character of any length, case
// folding goes both ways, bytes that are no character match only "?", and
// the fast test of long stretches agrees with the search everywhere.

#include "text/unicode_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

const TextEncoding& Utf8() {
  return EncodingFor(EncodingKind::kUtf8);
}

TEST(CharacterSearch, FindsTheFirstOccurrenceOnCharacters) {
  const struct {
    const char* name;
    std::string text;
    std::string pattern;
    bool ignoreCase;
    long index;  // characters before the find, -1 for none
  } cases[] = {
      {"plain", "the cat", "cat", false, 4},
      {"exact misses other case", "the Cat", "cat", false, -1},
      {"no case, ascii", "the Cat", "cAT", true, 4},
      {"no case, accents", "un café", "CAFÉ", true, 3},
      {"no case, upper in the text", "DER ÄRGER", "ärger", true, 4},
      {"exact accents", "un café", "café", false, 3},
      {"exact misses the capital", "un CAFÉ", "CAFé", false, -1},
      {"wildcard takes a two-byte letter", "un café", "caf?", false, 3},
      {"wildcard takes a wide one", "x漢字y", "x??y", false, 0},
      {"wildcard is one character, not one byte", "x漢y", "x???y", false, -1},
      {"greek final sigma", "ΣΟΦΟΣ", "σοφος", true, 0},
      {"dotless i is its own letter", "Sarı", "SARI", true, -1},
      {"typed as it stands, it is found", "SARI Sarı", "Sarı", true, 5},
      {"kelvin sign folds to k", "5 \u212A", "k", true, 2},
      {"bad bytes match only ?",
       "a\xFF"
       "b",
       "a?b", false, 0},
      {"U+FFFD typed is not a bad byte",
       "a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b",
       false, -1},
      {"U+FFFD typed finds itself",
       "a\xEF\xBF\xBD"
       "b",
       "a\xEF\xBF\xBD"
       "b",
       true, 0},
      {"leftmost of overlapping", "aaaa", "aa", false, 0},
      {"longer than the text", "ab", "abc", false, -1},
  };
  // Each row goes through both functions: FindCharacters must give the index, and HoldsCharacters
  // only whether there is a find at all, so a row with -1 expects false from it.
  for (const auto& c : cases) {
    // Whether case counts is settled here, when the pattern is made; the two calls below take no
    // such flag.
    const CharacterPattern pattern = MakeCharacterPattern(c.pattern, Utf8(), c.ignoreCase);
    const std::optional<CharacterMatch> found = FindCharacters(c.text, Utf8(), pattern);
    // An empty result becomes -1, so one comparison covers both outcomes. "un café" with "CAFÉ"
    // gives 3, for the characters u, n and the blank before the find.
    EXPECT_EQ(found ? static_cast<long>(found->index) : -1, c.index) << c.name;
    std::string scratch;
    EXPECT_EQ(HoldsCharacters(c.text, Utf8(), pattern, scratch), c.index >= 0) << c.name;
  }
}

TEST(CharacterSearch, TheFindGivesItsBytesAndTheCharactersAroundIt) {
  const CharacterPattern pattern = MakeCharacterPattern("ÄRGER", Utf8(), true);
  const std::optional<CharacterMatch> found = FindCharacters("«ärger»", Utf8(), pattern);
  // Stops the test here if nothing is found, since the lines below read through the optional.
  ASSERT_TRUE(found);
  // Start and end are byte offsets, with end one past the find: « takes bytes 0 and 1, ä bytes 2
  // and 3, and "rger" bytes 4 to 7.
  EXPECT_EQ(found->start, 2u);
  EXPECT_EQ(found->end, 8u);
  EXPECT_EQ(found->before, U'«');
  EXPECT_EQ(found->after, U'»');
  const std::optional<CharacterMatch> whole = FindCharacters("ärger", Utf8(), pattern);
  ASSERT_TRUE(whole);
  // With the find reaching both ends of the text there is no neighbour on either side, and
  // kNoCharacter says so.
  EXPECT_EQ(whole->before, kNoCharacter);
  EXPECT_EQ(whole->after, kNoCharacter);
}

TEST(CharacterSearch, Latin1ReadsEveryByteAsACharacter) {
  const TextEncoding& latin1 = EncodingFor(EncodingKind::kLatin1);
  // C9 is É and E9 is é in Latin-1, single bytes that would be cut-off sequences in UTF-8. They
  // match below only through case folding.
  const CharacterPattern noCase = MakeCharacterPattern("CAF\xC9", latin1, true);
  EXPECT_TRUE(FindCharacters("un caf\xE9", latin1, noCase));
  std::string scratch;
  EXPECT_TRUE(HoldsCharacters("un caf\xE9", latin1, noCase, scratch));
  const CharacterPattern exact = MakeCharacterPattern("caf\xE9", latin1, false);
  EXPECT_TRUE(HoldsCharacters("un caf\xE9", latin1, exact, scratch));
  EXPECT_FALSE(HoldsCharacters("un CAF\xC9", latin1, exact, scratch));
}

// On random texts of a few letters, accents, wide characters and bad
// bytes, the fast test says yes exactly where the search finds something.
TEST(CharacterSearch, TheFastTestAgreesWithTheSearch) {
  // No piece begins with a continuation byte, so a lone C3 stays a bad byte whatever follows it.
  // The Kelvin sign folds from three bytes to the one of "k", so folded and original lengths
  // differ. A "?" is a wildcard in the word but a plain character in the text.
  const std::vector<std::string> pieces = {
      "a", "A", "b", "é", "É", "漢", "\xFF", "\xC3", " ", "\xE2\x84\xAA" /* Kelvin */, "k", "?"};
  // The fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937 random(7);
  auto make = [&](int length) {
    std::string text;
    for (int i = 0; i < length; ++i) text += pieces[random() % pieces.size()];
    return text;
  };
  // Shared by all rounds, so what an earlier call leaves in it must not change a later answer.
  std::string scratch;
  int finds = 0;
  for (int round = 0; round < 4000; ++round) {
    // Lengths count pieces, not bytes: a text has 0 to 11 and may be empty, a word has 1 to 3.
    const std::string text = make(static_cast<int>(random() % 12));
    const std::string word = make(1 + static_cast<int>(random() % 3));
    for (bool ignoreCase : {false, true}) {
      const CharacterPattern pattern = MakeCharacterPattern(word, Utf8(), ignoreCase);
      const bool found = FindCharacters(text, Utf8(), pattern).has_value();
      finds += found;
      ASSERT_EQ(HoldsCharacters(text, Utf8(), pattern, scratch), found)
          << "text '" << text << "' word '" << word << "' ignoreCase " << ignoreCase;
    }
  }
  // Without this floor, the 8000 comparisons could agree merely because nothing was ever found.
  EXPECT_GT(finds, 500);  // the texts are such that many words are found
}

}  // namespace
