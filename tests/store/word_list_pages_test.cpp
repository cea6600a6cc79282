// The page lists of a word list found in one walk over the text are those
// of the word-by-word page test, word by word: on generated books with
// phrases, "?" and "\?" words, in three encodings, with case counting or
// not and with wrapped rows, and on small books whose one word stands where
// the page test's file pass does not look.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "console/console.h"
#include "store/list_words.h"
#include "store/paged_text.h"
#include "store/word_list_lights.h"
#include "support/book_generator.h"
#include "support/temp_dir.h"

namespace {

struct Walked {
  std::vector<std::string> words;
  std::vector<std::vector<int64_t>> walked;
  std::vector<std::vector<int64_t>> searched;
  int blocksWalked = 0;
};

Walked WalkAndSearch(const std::string& path, EncodingChoice encoding, const std::string& list,
                     bool matchCase, int wrapWidth) {
  Console console;
  PagedText text;
  text.encodingChoice = encoding;
  text.wrapWidth = wrapWidth;
  StartUp(text, console.files, path, nullptr, false);
  const WordListLights lights(ReadWordList(list, text.Encoding(), matchCase), text.Encoding(),
                              matchCase);
  Walked result{lights.Words(), {}, {}, 0};
  result.walked = lights.PagesOfEvery(text, console.files, [&] { ++result.blocksWalked; });
  for (size_t w = 0; w < lights.Words().size(); ++w) {
    result.searched.push_back(lights.PagesOf(text, console.files, w));
  }
  EXPECT_EQ(result.blocksWalked, text.lastBlock);
  return result;
}

// Words of the book that a "?" follows, as a list writes a "?" that stands
// for itself: the word with "\\?" and the phrase of it and the next word.
std::string WithLiteralMarks(const std::string& list, const std::string& book) {
  static const std::regex kAsked("([A-Za-z]{3,})\\? ([A-Za-z]+)");
  std::string words;
  int taken = 0;
  for (auto it = std::sregex_iterator(book.begin(), book.end(), kAsked);
       it != std::sregex_iterator() && taken < 4; ++it, ++taken) {
    words += (*it)[1].str() + "\\?\r\n" + (*it)[1].str() + "\\? " + (*it)[2].str() + "\r\n";
  }
  const size_t end = list.rfind("END");
  return list.substr(0, end) + words + list.substr(end);
}

struct WalkCase {
  const char* name;
  EncodingChoice encoding;
  bool matchCase;
  int wrapWidth;
  uint64_t seed;
};

class WordListPagesTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(WordListPagesTest, OneWalkGivesThePagesOfTheWordByWordTest) {
  const WalkCase& c = GetParam();
  const std::string ascii =
      book::MakeBook({.lines = 2600, .seed = c.seed, .crlf = c.seed % 2 == 0});
  std::string list = book::MakeWordList(
      ascii, {.count = 150, .seed = c.seed + 1, .questionWords = 10, .blankWords = 12});
  list = WithLiteralMarks(list, ascii);
  ASSERT_NE(list.find("\\?"), std::string::npos);
  // A word that "?" ends matches the blanks that pad a row, and words of
  // one letter stand in many rows.
  list = "the?\r\na\r\n?\r\n" + list;
  std::string text = ascii;
  if (c.encoding == EncodingChoice::kUtf8) {
    text = book::ToUtf8(ascii, {.seed = c.seed});
    list = book::ToUtf8(list, {.seed = c.seed});
  }
  TempDir dir;
  const std::string path = dir.Write("book.txt", text);
  const Walked result = WalkAndSearch(path, c.encoding, list, c.matchCase, c.wrapWidth);
  size_t pages = 0;
  int phrasesFound = 0;
  for (size_t w = 0; w < result.words.size(); ++w) {
    EXPECT_EQ(result.walked[w], result.searched[w]) << result.words[w];
    pages += result.searched[w].size();
    if (HoldsInnerBlank(result.words[w]) && !result.searched[w].empty()) ++phrasesFound;
  }
  EXPECT_GE(phrasesFound, 4);
  EXPECT_GT(pages, result.words.size());
}

INSTANTIATE_TEST_SUITE_P(
    Books, WordListPagesTest,
    ::testing::Values(WalkCase{"Cp437", EncodingChoice::kCp437, false, 0, 41},
                      WalkCase{"Cp437MatchCase", EncodingChoice::kCp437, true, 0, 42},
                      WalkCase{"Cp437Wrapped", EncodingChoice::kCp437, false, 60, 43},
                      WalkCase{"Cp437WrappedMatchCase", EncodingChoice::kCp437, true, 37, 44},
                      WalkCase{"Utf8", EncodingChoice::kUtf8, false, 0, 45},
                      WalkCase{"Utf8Wrapped", EncodingChoice::kUtf8, true, 50, 46}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// Where a row holds a word that no window of the page test's file pass
// holds, the page test does not list the page unless the search reached
// its block without that pass: in block 1, or going on from page 9 of the
// block before. The walk must agree.
TEST(WordListPagesRules, TheFilePassDecidesAsInTheWordByWordTest) {
  // Lines of 99 letters: line n of block 2 (block 2 begins at line 241)
  // starts 100 (n - 241) bytes after the block's start, so a word at
  // column 51 of line 281 begins 4,050 bytes into it and runs across the
  // first window's end with more than the 40 bytes carried.
  const std::string filler(99, 'y');
  const std::string longWord(60, 'q');
  struct RuleCase {
    const char* what;
    std::vector<int> lines;  // where the long word stands
    std::vector<int64_t> pages;
  };
  const std::vector<RuleCase> cases = {
      {"in block 1 every row is tested", {40}, {2}},
      {"across a window's edge in block 2", {281}, {}},
      {"inside a window of block 2", {250}, {11}},
      {"across the edge after page 9 of block 1", {240, 281}, {10, 12}},
      {"across the edge after page 8 of block 1", {216, 281}, {9}},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text;
    for (int line = 1; line <= 600; ++line) {
      const bool placed = std::find(c.lines.begin(), c.lines.end(), line) != c.lines.end();
      text += placed ? std::string(50, 'y') + " " + longWord : filler;
      text += "\n";
    }
    TempDir dir;
    const std::string path = dir.Write("book.txt", text);
    const Walked result = WalkAndSearch(path, EncodingChoice::kCp437, longWord + "\n", false, 0);
    ASSERT_EQ(result.words.size(), 1U);
    EXPECT_EQ(result.searched[0], c.pages);
    EXPECT_EQ(result.walked[0], c.pages);
  }
}

}  // namespace
