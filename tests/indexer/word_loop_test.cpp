// The word loop driven as a batch run: a word list in a file as standard
// input, standard output into a file, compared byte for byte.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "indexer/concord_book.h"
#include "indexer/indexer.h"

namespace {

using namespace std::string_literals;

TEST(NormaliseWord, UpperCasesAndTrimsBlanksAndZeroBytes) {
  struct Case {
    std::string word;
    std::string normalised;
  };
  const std::vector<Case> cases = {
      {"apple", "APPLE"},
      {"  end  ", "END"},
      {"eNd", "END"},
      {"red fox", "RED FOX"},
      {" red  fox ", "RED  FOX"},
      {"   ", ""},
      {"", ""},
      {"\0 ab\0 "s, "AB"},
      {" a\0b "s, "A\0B"s},
      {"\tcat\t", "\tCAT\t"},    // only blanks and zero bytes are trimmed
      {"caf\xe9!", "CAF\xe9!"},  // only a to z change case
      {"?", "?"},
      {"a-z_{|}~", "A-Z_{|}~"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NormaliseWord(c.word), c.normalised) << "word \"" << c.word << "\"";
  }
}

// A book of 260 lines: blocks 1 and 2, apple on pages 2 and 11.
class WordLoopTest : public ::testing::Test {
 protected:
  ConcordBook book{260, {{30, "An apple fell."}, {250, "Apple pie (apple)."}}};
};

TEST_F(WordLoopTest, WorkedExampleGivesEchoAndPageListPerLine) {
  EXPECT_EQ(book.Run("apple\r\nPear\r\nEND\r\n"), "\r\napple, 2, 11\r\nPear\r\nEND");
}

// How the bytes of a word list end words: CR, an LF alone, or the end of
// the input; every other control code is neither echoed nor kept.
TEST_F(WordLoopTest, LineEndsControlCodesAndTheEndOfTheInput) {
  struct Case {
    const char* what;
    std::string input;
    std::string output;
  };
  const std::vector<Case> cases = {
      {"CR alone", "apple\rPear\rEND\r", "\r\napple, 2, 11\r\nPear\r\nEND"},
      {"LF alone", "apple\nPear\nEND\n", "\r\napple, 2, 11\r\nPear\r\nEND"},
      {"CR CR LF: the second CR ends an empty word", "apple\r\r\nEND\r\n",
       "\r\napple, 2, 11\r\n\r\nEND"},
      {"LF LF: an empty line", "apple\n\nEND\n", "\r\napple, 2, 11\r\n\r\nEND"},
      {"LF CR: two line ends", "apple\n\rEND", "\r\napple, 2, 11\r\n\r\nEND"},
      {"an LF not directly after the CR ends a word", "apple\r\t\nEND",
       "\r\napple, 2, 11\r\n\r\nEND"},
      {"control codes are dropped",
       "a\bp\tp\x1bl\x01"
       "e\0\x1a\r\nEND"s,
       "\r\napple, 2, 11\r\nEND"},
      {"codes 127 and above are echoed and kept", "apple\x7f\r\n\x80\xff\r\nEND",
       "\r\napple\x7f\r\n\x80\xff\r\nEND"},
      {"end of the input completes the word", "Pear\r\napple", "\r\nPear\r\napple, 2, 11"},
      {"end of the input after a line end", "apple\r\n", "\r\napple, 2, 11\r\n"},
      {"END without a line end", "apple\r\n  END", "\r\napple, 2, 11\r\n  END"},
      {"no input at all", "", "\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(book.Run(c.input), c.output) << c.what;
  }
}

TEST_F(WordLoopTest, EndInAnyCaseEndsTheRunButLongerWordsAreSearched) {
  EXPECT_EQ(book.Run("ENDING\r\nTHE END\r\n  eNd \r\napple\r\n"),
            "\r\nENDING\r\nTHE END\r\n  eNd ");
  EXPECT_EQ(book.Run("End\r\napple\r\n"), "\r\nEnd");
}

TEST_F(WordLoopTest, BlanksAroundAWordAreEchoedButNotSearched) {
  EXPECT_EQ(book.Run("  apple  \r\n   \r\n\r\nEND\r\n"), "\r\n  apple  , 2, 11\r\n   \r\n\r\nEND");
}

TEST_F(WordLoopTest, ClosingScreenHoldsOnlyTheTwoNoticeLines) {
  Console console;
  int exitCode = -1;
  book.Run("apple\r\nEND\r\n", console, exitCode);
  EXPECT_EQ(exitCode, 0);
  const std::string blankRow(kScreenColumns, ' ');
  for (int row = 1; row <= kScreenRows; ++row) {
    EXPECT_EQ(console.screen.RowAttributes(row), std::string(kScreenColumns, '\x07')) << row;
    if (row == 3 || row == 4) {
      EXPECT_NE(console.screen.RowText(row)[0], ' ') << "notice line on row " << row;
    } else {
      EXPECT_EQ(console.screen.RowText(row), blankRow) << "row " << row;
    }
  }
}

TEST_F(WordLoopTest, UsageAndFileErrorsGoToStandardOutputWithCodeOne) {
  Console console;
  int exitCode = -1;
  book.textPath.clear();
  std::string usage;
  for (const std::string& line : ConcordUsage()) usage += line + "\r\n";
  EXPECT_EQ(book.Run("apple\r\nEND\r\n", console, exitCode), usage);
  EXPECT_EQ(exitCode, 1);
  ASSERT_EQ(ConcordUsage().size(), 8u);
  EXPECT_EQ(ConcordUsage()[0], "Syntax  : Concord filenme [<wordlist] [>output]");

  book.textPath = book.dir.File("missing.txt");
  EXPECT_EQ(book.Run("apple\r\n"), "ERROR! File not found. \r\n<exit 1>");
  book.textPath = book.dir.Write("empty.txt", "");
  EXPECT_EQ(book.Run("apple\r\n"), "ERROR! Empty file.\r\n<exit 1>");
}

// The word field of row 1: blanked from column 41 to 78 at every prompt,
// then the word as read once it is complete.
TEST_F(WordLoopTest, WordFieldShowsTheWordAsReadAfterItIsComplete) {
  Console console;
  auto indexer = std::make_unique<Indexer>();
  const std::string longWord(50, 'w');
  book.Redirect(longWord + "\r\n  xy ", console);
  StartUp(indexer->text, console, kConcordStore, book.textPath, ConcordUsage(), nullptr);
  ClearScreen(console.screen);
  {
    Watchdog watchdog;
    WordLoop(*indexer, console);
  }
  book.CloseOutput(console);

  const std::string row1 = console.screen.RowText(1);
  EXPECT_EQ(row1.substr(0, 40), "Enter word to index, type END to Quit ? ");
  EXPECT_EQ(row1.substr(40, 19), "  xy " + std::string(14, ' '));
  EXPECT_EQ(row1.substr(59, 15), "Scanning . . . ");
  // The long word ran on past column 80; the blanking reaches column 78
  // only, so what it left from column 79 on stays.
  EXPECT_EQ(row1.substr(78, 2), "ww");
  EXPECT_EQ(console.screen.RowText(2).substr(0, 11), "wwwwwwwwww ");
  EXPECT_EQ(indexer->indexWord, "XY");
}

}  // namespace
