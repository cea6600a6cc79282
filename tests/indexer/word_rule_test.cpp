// The page lists an indexer relies on, case by case, as a reader sees the
// words: every occurrence in a line counts, letters and digits make words
// while punctuation and symbols end them, a phrase may be broken by a line
// end, a --words list ends only at its last END, a byte-order mark opening
// a list is dropped, a Latin-1 text is read as Latin-1, "\\?" is a "?"
// that stands for itself, and --match-case compares exactly. Each case runs from a file (the
// one-pass batch), through a pipe (word by word) and from --words, which must all agree.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "indexer/concord_book.h"

namespace {

struct RuleCase {
  const char* what;
  std::map<int, std::string> lines;  // line number (from 1): text; 24 lines a page
  std::string words;                 // the list, LF line ends
  std::string output;                // --plain
  bool matchCase = false;
};

std::vector<RuleCase> RuleCases() {
  return {
      {"a later occurrence stands alone",
       {{10, "the vimrc file, then vim itself"}, {40, "vimrc only"}},
       "vim\n",
       "vim: 1\n"},
      {"symbols end words",
       {{10, "[Vim] and `vim`"},
        {30, "{vim}"},
        {50, "~vim"},
        {80, "@vim"},
        {100, "|vimrc|"},
        {130, "vim_"},
        {160, "vim^"},
        {190, "\\vim"}},
       "vim\nvimrc\n",
       "vim: 1, 2, 3, 4, 6, 7, 8\nvimrc: 5\n"},
      {"digits are part of words",
       {{10, "vim9script"},
        {30, "vim82w32.zip"},
        {50, "in 12022"},
        {70, "version 18.2"},
        {90, "in 2022, vim 8.2"}},
       "vim\n2022\n8.2\n",
       "vim: 4\n2022: 4\n8.2: 4\n"},
      {"a phrase broken by a line end",
       {{10, "press i for Insert"},
        {11, "mode, and Esc to leave it"},
        {24, "written by Bram"},  // the last row of page 1
        {25, "  Moolenaar and others"},
        {60, "an Insert"},
        {61, "modest change"}},
       "Insert mode\nBram Moolenaar\n",
       "Insert mode: 1\nBram Moolenaar: 1\n"},
      {"a byte-order mark before the first word",
       {{10, "An apple fell."}},
       "\xEF\xBB\xBF"
       "apple\n",
       "apple: 1\n"},
      {"Latin-1 told from CP437",
       {{10,
         "Pell\xE9"
         "as and Pell\xE9"
         "e"},
        {40, "Pell, alone"}},
       "Pell\nPell\xC3\xA9"
       "e\n",
       "Pell: 2\nPell\xC3\xA9"
       "e: 1\n"},
      {"a question mark that stands for itself",
       {{10, "Is it so? Yes."},
        {40, "it is sox now"},
        {70, "why? not"},
        {100, "why"},
        {101, "? not"}},
       "so\\?\nso?\nwhy\\? not\n",
       "so\\?: 1\nso?: 1, 2\nwhy\\? not: 3\n"},
      {"exact case",
       {{10, "Vim and vimrc"}, {40, "the vim editor"}, {70, "VIM"}},
       "Vim\nvim\nVIM\nvIm\n",
       "Vim: 1\nvim: 2\nVIM: 3\nvIm:\n",
       true},
  };
}

TEST(WordRule, TheCasesOfAnIndexer) {
  for (const RuleCase& c : RuleCases()) {
    SCOPED_TRACE(c.what);
    ConcordBook book(200, c.lines);
    ConcordSettings settings{.plain = true};
    settings.matchCase = c.matchCase;
    EXPECT_EQ(book.RunWith(c.words, settings), c.output) << "from a file";
    EXPECT_EQ(book.RunThroughPipe(c.words, settings), c.output) << "through a pipe";
    settings.wordsFile = book.dir.Write("list.txt", c.words);
    EXPECT_EQ(book.RunWith("", settings), c.output) << "with --words";
  }
}

// Where --wrap breaks a line longer than a row into rows, a phrase runs on
// across the breaks as it does inside a row, and then across one line end
// at most; it counts on the page of its first character. Line 10 is on
// page 1; every line of the filler is one row.
TEST(WordRule, PhrasesRunOnAcrossTheRowsOfAWrappedLine) {
  const std::string cut(25, 'x');  // longer than a row of 20: cut
  const struct {
    const char* what;
    std::map<int, std::string> lines;
    std::string words;
    std::string output;
  } cases[] = {
      {"across two row breaks",
       // Rows "aaaa bbbb the quick ", "brown fox jumps over", "the lazy dog".
       {{10, "aaaa bbbb the quick brown fox jumps over the lazy dog"}},
       "quick brown fox jumps over the\nthe quick brown\nover the lazy dog\nfox over\n",
       "quick brown fox jumps over the: 1\nthe quick brown: 1\nover the lazy dog: 1\nfox over:\n"},
      {"a row break, then a line end",
       {{10, "one two three four five six"}, {11, "seven eight"}},
       "four five six seven\nfour five six seven eight\n",
       "four five six seven: 1\nfour five six seven eight: 1\n"},
      {"two line ends are too many",
       {{10, "alpha"}, {11, "beta"}, {12, "gamma"}, {40, "alpha beta"}, {41, "gamma"}},
       "alpha beta gamma\n",
       "alpha beta gamma: 2\n"},
      {"a question mark spans no break",
       {{10, "aaaa bbbb the quick brown fox"}},
       "quick?brown\nquick brow?\n",
       "quick?brown:\nquick brow?: 1\n"},
      {"a word cut by the row",
       {{10, "see " + cut + " now"}},
       "see " + cut + " now\n" + cut + " now\n",
       "see " + cut + " now: 1\n" + cut + " now: 1\n"},
      {"on the page of its first character",
       // Line 24 is the last row of page 1; its second row starts page 2.
       {{24, "aaaa bbbb the quick brown fox"}, {40, "brown fox"}},
       "quick brown fox\nbrown fox\n",
       "quick brown fox: 1\nbrown fox: 2\n"},
      {"in UTF-8, rows of characters",
       {{10,
         "aaaa bbbb the qu\xC3\xAD"
         "ck br\xC3\xB3wn fox jumps over the lazy dog"}},
       "QU\xC3\x8D"
       "CK BR\xC3\x93WN FOX JUMPS OVER THE\n",
       "QU\xC3\x8D"
       "CK BR\xC3\x93WN FOX JUMPS OVER THE: 1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ConcordBook book(100, c.lines);
    ConcordSettings settings{.plain = true};
    settings.wrap = 20;
    EXPECT_EQ(book.RunWith(c.words, settings), c.output) << "from a file";
    EXPECT_EQ(book.RunThroughPipe(c.words, settings), c.output) << "through a pipe";
  }
}

// END ends a --words list only as its last line that is not blank; typed
// or on standard input it ends the list where it stands, as before.
TEST(WordRule, EndInsideAWordsList) {
  ConcordBook book(200, {{10, "The end of it."}, {30, "An apple."}, {60, "a pear"}});
  const std::string words = "apple\nEND\npear\nend\n\n";
  ConcordSettings settings{.plain = true};
  EXPECT_EQ(book.RunWith(words, settings), "apple: 2\n");
  EXPECT_EQ(book.RunThroughPipe(words, settings), "apple: 2\n");
  settings.wordsFile = book.dir.Write("list.txt", words);
  EXPECT_EQ(book.RunWith("", settings), "apple: 2\nEND: 1\npear: 3\n");
}

}  // namespace
