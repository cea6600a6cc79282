// The pages on which the pager lights a word of a --words list are exactly
// the pages the indexer lists for it, on generated books in code page 437,
// UTF-8 and Latin-1: the lighting's spans, taken row by row over the whole
// text, against the page lists of a whole concord run.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "store/list_words.h"
#include "store/paged_text.h"
#include "store/word_list_lights.h"
#include "support/book_generator.h"
#include "tests/indexer/concord_book.h"
#include "text/unicode.h"

namespace {

// The pages of each word as concord --plain writes them: "word: 3, 17".
std::map<std::string, std::vector<int64_t>> ConcordPages(const std::string& output) {
  std::map<std::string, std::vector<int64_t>> pages;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    const size_t colon = line.rfind(':');
    if (colon == std::string::npos) continue;
    // A word listed twice has the same pages each time, and folio shows it
    // once: its lines are not to be joined into one list. (In Latin-1 the
    // list's Chinese words are all written "?", so several share one
    // spelling.)
    if (pages.contains(line.substr(0, colon))) continue;
    std::vector<int64_t>& list = pages[line.substr(0, colon)];
    std::istringstream numbers(line.substr(colon + 1));
    for (std::string number; std::getline(numbers, number, ',');) {
      if (number.find_first_not_of(' ') != std::string::npos) list.push_back(std::stoll(number));
    }
  }
  return pages;
}

// The words of the list as the pager shows them, the pages on which their
// lights fall, the pages of the page test run word by word, those that n
// and N step through (the one walk the pager takes), and the lines on which the part of a phrase
// after a line end is lit.
struct Lit {
  std::vector<std::string> words;
  std::vector<std::vector<int64_t>> pages;
  std::vector<std::vector<int64_t>> stepped;
  // The same from the one walk over the text that the pager takes.
  std::vector<std::vector<int64_t>> walked;
  std::vector<std::vector<int64_t>> continuedLines;
  bool unholdable = false;
};

// The row before row r of page p of the loaded block, as the window
// gives it: the last row of the block before for the first row of a block.
std::string RowBefore(const PagedText& text, int p, int r, const std::string& previousBlockEnd) {
  if (r > 0) return std::string(text.lineBuffer.RowText(p, r - 1));
  if (p > 0) return std::string(text.lineBuffer.RowText(p - 1, kLinesPerPage - 1));
  return previousBlockEnd;
}

// The next line's row: the buffer holds the next block's first page too.
std::string_view RowAfter(const PagedText& text, int p, int r) {
  return r + 1 < kLinesPerPage ? text.lineBuffer.RowText(p, r + 1)
                               : text.lineBuffer.RowText(p + 1, 0);
}

// Adds the page (or the line) to the list, once.
void Take(std::vector<int64_t>& list, int64_t number) {
  if (list.empty() || list.back() != number) list.push_back(number);
}

Lit LitPages(const std::string& path, EncodingChoice encoding, const std::string& list,
             bool matchCase) {
  Console console;
  PagedText text;
  text.encodingChoice = encoding;
  StartUp(text, console.files, path, nullptr, false);
  WordList read = ReadWordList(list, text.Encoding(), matchCase);
  const bool unholdable = read.unholdable;
  const WordListLights lights(std::move(read), text.Encoding(), matchCase);
  std::vector<std::vector<int64_t>> pages(lights.Words().size());
  std::vector<std::vector<int64_t>> continuedLines(lights.Words().size());
  // The last row of the block before, for the first row of a block.
  std::string previousBlockEnd;
  for (int block = 1; block <= text.lastBlock; ++block) {
    LoadBlock(text, console.files, block);
    for (int p = 0; p < kPagesPerBlock; ++p) {
      const int64_t page = static_cast<int64_t>(block - 1) * kPagesPerBlock + p + 1;
      for (int r = 0; r < kLinesPerPage; ++r) {
        // The rows around it, as the window gives them: a phrase split at
        // a line end counts on the page where it begins.
        const std::string_view next = RowAfter(text, p, r);
        const std::string previous = RowBefore(text, p, r, previousBlockEnd);
        for (const ListWordSpan& span :
             lights.Spans(text.lineBuffer.RowText(p, r), previous, next)) {
          Take(span.continued ? continuedLines[span.word] : pages[span.word],
               span.continued ? (page - 1) * kLinesPerPage + r + 1 : page);
        }
      }
    }
    previousBlockEnd = text.lineBuffer.RowText(kPagesPerBlock - 1, kLinesPerPage - 1);
  }
  std::vector<std::vector<int64_t>> stepped;
  for (size_t w = 0; w < lights.Words().size(); ++w) {
    stepped.push_back(lights.PagesOf(text, console.files, w));
  }
  std::vector<std::vector<int64_t>> walked = lights.PagesOfEvery(text, console.files);
  return {lights.Words(), pages, stepped, walked, continuedLines, unholdable};
}

std::string Latin1Of(const std::string& utf8) {
  std::string out;
  for (size_t pos = 0; pos < utf8.size();) {
    const Decoded character = DecodeUtf8(utf8.data() + pos, utf8.size() - pos);
    pos += character.length;
    out.push_back(character.code <= 0xFF ? static_cast<char>(character.code) : '?');
  }
  return out;
}

// Words of the book that a "?" follows, as a list writes a "?" that stands
// for itself: the word with "\\?", the same with a "?" for its first letter,
// and the phrase of it and the word after it; put before the list's END.
std::string WithLiteralMarks(const std::string& list, const std::string& book, int count) {
  static const std::regex kAsked("([A-Za-z]{3,})\\? ([A-Za-z]+)");
  std::string words;
  int taken = 0;
  for (auto it = std::sregex_iterator(book.begin(), book.end(), kAsked);
       it != std::sregex_iterator() && taken < count; ++it, ++taken) {
    const std::string asked = (*it)[1].str();
    words += asked;
    words += "\\?\r\n?";
    words += asked.substr(1);
    words += "\\?\r\n";
    words += asked;
    words += "\\? ";
    words += (*it)[2].str();
    words += "\r\n";
  }
  const size_t end = list.rfind("END");
  return list.substr(0, end) + words + list.substr(end);
}

struct LitCase {
  const char* name;
  EncodingChoice encoding;
  bool matchCase;
  uint64_t seed;
};

class LitPagesTest : public ::testing::TestWithParam<LitCase> {};

TEST_P(LitPagesTest, TheLitPagesAreConcordsPageLists) {
  const LitCase& c = GetParam();
  const std::string ascii = book::MakeBook({.lines = 1500, .seed = c.seed, .crlf = true});
  std::string list = book::MakeWordList(
      ascii, {.count = 80, .seed = c.seed + 1, .questionWords = 4, .blankWords = 6});
  list = WithLiteralMarks(list, ascii, 4);
  ASSERT_NE(list.find("\\?"), std::string::npos);
  std::string text = ascii;
  if (c.encoding != EncodingChoice::kCp437) {
    text = book::ToUtf8(ascii, {.seed = c.seed});
    list = book::ToUtf8(list, {.seed = c.seed});
  }
  if (c.encoding == EncodingChoice::kLatin1) {
    text = Latin1Of(text);
    list = Latin1Of(list);
  }
  ConcordBook book(1, {});
  book.textPath = book.dir.Write("book.txt", text);
  ConcordSettings settings;
  settings.encoding = c.encoding;
  settings.plain = true;
  settings.matchCase = c.matchCase;
  const std::map<std::string, std::vector<int64_t>> listed =
      ConcordPages(book.RunWith(list, settings));
  const Lit lit = LitPages(book.textPath, c.encoding, list, c.matchCase);
  const std::vector<std::string>& words = lit.words;
  size_t pagesSeen = 0;
  int literalWordsFound = 0;
  int phrasesFound = 0;
  for (size_t w = 0; w < words.size(); ++w) {
    const auto found = listed.find(words[w]);
    ASSERT_NE(found, listed.end()) << "concord lists no line for " << words[w];
    EXPECT_EQ(lit.pages[w], found->second) << words[w];
    EXPECT_EQ(lit.stepped[w], found->second) << words[w];
    EXPECT_EQ(lit.walked[w], found->second) << words[w];
    pagesSeen += lit.pages[w].size();
    if (words[w].find("\\?") != std::string::npos && !lit.pages[w].empty()) ++literalWordsFound;
    if (HoldsInnerBlank(words[w]) && !lit.pages[w].empty()) ++phrasesFound;
  }
  // The words with "\\?" and the phrases are found somewhere too.
  EXPECT_GE(literalWordsFound, 8);
  EXPECT_GE(phrasesFound, 4);
  // The lists are no empty ones that agree by chance.
  EXPECT_GT(pagesSeen, words.size());
}

INSTANTIATE_TEST_SUITE_P(
    Books, LitPagesTest,
    ::testing::Values(LitCase{"Cp437", EncodingChoice::kCp437, false, 31},
                      LitCase{"Cp437MatchCase", EncodingChoice::kCp437, true, 32},
                      LitCase{"Utf8", EncodingChoice::kUtf8, false, 33},
                      LitCase{"Utf8MatchCase", EncodingChoice::kUtf8, true, 34},
                      LitCase{"Latin1", EncodingChoice::kLatin1, false, 35}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// The rules of a word list, one case each, in a small book: concord's page
// lists are as the rule says, and folio lights and steps through the same
// pages for the same list. Line n of the book is on page (n + 23) / 24;
// block 2 begins at line 241.
struct RuleCase {
  const char* what;
  EncodingChoice encoding;
  std::map<int, std::string> placed;
  std::string list;
  bool matchCase;
  std::string concord;  // --plain, --words
  // The lines on which the part of a phrase after a line end is lit.
  std::vector<int64_t> continuedLines = {};
};

TEST(WordListRules, FolioLightsTheWordsOnConcordsPages) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::vector<RuleCase> cases = {
      {"a byte-order mark, CR LF, END last",
       EncodingChoice::kCp437,
       {{30, "An apple."}},
       bom + "apple\r\nend\r\n",
       false,
       "apple: 2\n"},
      {"END before other words is a word",
       EncodingChoice::kCp437,
       {{30, "An apple."}, {50, "A pear at the end."}},
       "apple\nend\npear\n",
       false,
       "apple: 2\nend: 3\npear: 3\n"},
      {"END followed by blank lines ends the list",
       EncodingChoice::kCp437,
       {{30, "An apple."}},
       "apple\n\nEND\n\n  \n",
       false,
       "apple: 2\n"},
      {"lines ended by CR alone",
       EncodingChoice::kCp437,
       {{30, "An apple."}, {50, "A pear."}},
       "apple\rpear\r",
       false,
       "apple: 2\npear: 3\n"},
      {"a tab and a zero byte at the end are passed over",
       EncodingChoice::kCp437,
       {{30, "An apple."}},
       std::string("ap\tple\0\n", 8),
       false,
       "apple: 2\n"},
      {"\\? is a question mark, ? any character",
       EncodingChoice::kCp437,
       {{30, "Why? Because."}, {50, "Whyx not."}},
       "why\\?\nwhy?\n",
       false,
       "why\\?: 2\nwhy?: 2, 3\n"},
      {"\\? in a phrase",
       EncodingChoice::kCp437,
       {{30, "Why? Because."}, {50, "Why! Because."}},
       "why\\? because\n",
       false,
       "why\\? because: 2\n"},
      {"a UTF-8 list for a CP437 text",
       EncodingChoice::kCp437,
       {{30, "Un caf\x82."}},
       "caf\xC3\xA9\n",
       false,
       "caf\xC3\xA9: 2\n"},
      {"a UTF-8 list for a Latin-1 text",
       EncodingChoice::kLatin1,
       {{30, "Un caf\xE9."}},
       "CAF\xC3\x89\n",
       false,
       "CAF\xC3\x89: 2\n"},
      {"a character Latin-1 lacks",
       EncodingChoice::kLatin1,
       {{30, "Un caf\xE9 5."}},
       "caf\xC3\xA9\n\xE2\x82\xAC"
       "5\n",
       false,
       "caf\xC3\xA9: 2\n\xE2\x82\xAC"
       "5:\n"},
      {"--match-case",
       EncodingChoice::kCp437,
       {{30, "An apple."}, {50, "An Apple."}},
       "Apple\n",
       true,
       "Apple: 3\n"},
      {"a phrase across a line end",
       EncodingChoice::kCp437,
       {{40, "the red   "}, {41, "  fox ran"}, {60, "red fox"}},
       "red fox\n",
       false,
       "red fox: 2, 3\n",
       {41}},
      {"a phrase across a page end",
       EncodingChoice::kCp437,
       {{72, "a red"}, {73, "fox"}},
       "red fox\n",
       false,
       "red fox: 3\n",
       {73}},
      {"a phrase across a block end",
       EncodingChoice::kCp437,
       {{240, "a red"}, {241, "fox"}},
       "red fox\n",
       false,
       "red fox: 10\n",
       {241}},
      {"a phrase across a line end in UTF-8",
       EncodingChoice::kUtf8,
       {{40, "le caf\xC3\xA9"}, {41, "cr\xC3\xA8me"}},
       "CAF\xC3\x89 cr\xC3\xA8me\n",
       false,
       "CAF\xC3\x89 cr\xC3\xA8me: 2\n",
       {41}},
      {"no phrase where a word goes on",
       EncodingChoice::kCp437,
       {{40, "the red"}, {41, "foxes"}},
       "red fox\n",
       false,
       "red fox:\n"},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.what);
    ConcordBook book(300, c.placed);
    ConcordSettings settings{.encoding = c.encoding, .plain = true, .matchCase = c.matchCase};
    settings.wordsFile = book.dir.Write("list.txt", c.list);
    const std::string listed = book.RunWith("", settings);
    EXPECT_EQ(listed, c.concord);
    const Lit lit = LitPages(book.textPath, c.encoding, c.list, c.matchCase);
    // Concord's lines are in the list's order, as folio's words are.
    std::vector<std::vector<int64_t>> concordPages;
    std::istringstream lines(listed);
    for (std::string line; std::getline(lines, line);) {
      concordPages.push_back(ConcordPages(line + "\n").begin()->second);
    }
    EXPECT_EQ(lit.pages, concordPages);
    EXPECT_EQ(lit.stepped, concordPages);
    EXPECT_EQ(lit.walked, concordPages);
    EXPECT_EQ(lit.unholdable, !book.errorText.empty()) << book.errorText;
    std::vector<int64_t> continued;
    for (const std::vector<int64_t>& wordLines : lit.continuedLines) {
      continued.insert(continued.end(), wordLines.begin(), wordLines.end());
    }
    EXPECT_EQ(continued, c.continuedLines);
  }
}

}  // namespace
