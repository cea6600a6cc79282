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
