// The word loop driven as a batch run: a word list in a file as standard
// input, standard output into a file, compared byte for byte.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "indexer/concord_book.h"
#include "indexer/indexer.h"
#include "text/byte_search.h"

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

TEST_F(WordLoopTest, UsageAndFileErrorsGoToStandardErrorWithCodeOne) {
  // Standard output is a file: nothing of an error goes there.
  Console console;
  int exitCode = -1;
  book.textPath.clear();
  std::string usage;
  for (const std::string& line : ConcordUsage()) usage += line + "\n";
  EXPECT_EQ(book.Run("apple\r\nEND\r\n", console, exitCode), "");
  EXPECT_EQ(book.errorText, usage);
  EXPECT_EQ(exitCode, 1);
  ASSERT_EQ(ConcordUsage().size(), 8u);
  EXPECT_EQ(ConcordUsage()[0], "Syntax  : Concord filenme [<wordlist] [>output]");

  book.textPath = book.dir.File("missing.txt");
  EXPECT_EQ(book.Run("apple\r\n"), "<exit 1>");
  EXPECT_EQ(book.errorText, book.textPath + ": No such file or directory\n");
  book.textPath = book.dir.Write("empty.txt", "");
  EXPECT_EQ(book.Run("apple\r\n"), "<exit 1>");
  EXPECT_EQ(book.errorText, book.textPath + ": Empty file\n");
  book.textPath = book.dir.path();
  EXPECT_EQ(book.Run("apple\r\n"), "<exit 1>");
  EXPECT_EQ(book.errorText, book.textPath + ": Is a directory\n");
}

TEST_F(WordLoopTest, PlainGivesOneLineAWordWithLineFeeds) {
  const ConcordSettings plain{.plain = true};
  EXPECT_EQ(book.RunWith("apple\r\nPear\r\nEND\r\n", plain), "apple: 2, 11\nPear:\n");
  // The word as read, its blanks trimmed; blank lines skipped; no END.
  EXPECT_EQ(book.RunWith("  apple \n\n   \nPear", plain), "apple: 2, 11\nPear:\n");
  EXPECT_EQ(book.RunWith("end\r\napple\r\n", plain), "");
  EXPECT_EQ(book.RunWith("", plain), "");
  // Through a pipe the words come one by one, with the same lines.
  Console console;
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const std::string words = "apple\n\nPear\nEND\n";
  ASSERT_EQ(write(pipeEnds[1], words.data(), words.size()), static_cast<ssize_t>(words.size()));
  close(pipeEnds[1]);
  auto indexer = std::make_unique<Indexer>();
  indexer->style.plain = true;
  indexer->style.skipBlankWords = true;
  const std::string out = book.dir.File("pipe.out");
  console.io.inFd = pipeEnds[0];
  console.io.outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  StartUpOnFile(*indexer, console, book.textPath);
  {
    Watchdog watchdog;
    WordLoop(*indexer, console);
  }
  close(console.io.inFd);
  close(console.io.outFd);
  EXPECT_EQ(TempDir::Read(out), "apple: 2, 11\nPear:\n");
}

TEST_F(WordLoopTest, WordsFromAFileLeaveStandardInputAlone) {
  const std::string list = book.dir.Write("list.txt", "apple\r\n\r\nPear\n\napple\n");
  ConcordSettings settings{.wordsFile = list};
  // Standard input holds other words, which are not read.
  EXPECT_EQ(book.RunWith("Pear\r\nEND\r\n", settings), "\r\napple, 2, 11\r\nPear\r\napple, 2, 11");
  settings.plain = true;
  EXPECT_EQ(book.RunWith("", settings), "apple: 2, 11\nPear:\napple: 2, 11\n");
  // END is optional, and ends the list only as its last line that is not
  // blank: elsewhere it is a word like any other.
  settings.plain = false;
  const std::pair<std::string, std::string> ends[] = {
      {"apple\nEND\nPear\n", "\r\napple, 2, 11\r\nEND\r\nPear"},
      {"apple\nend\nEnd\n", "\r\napple, 2, 11\r\nend\r\nEnd"},
      {"apple\nEND\n \n\n\t\r\n", "\r\napple, 2, 11\r\nEND"},
      {"apple\nEND", "\r\napple, 2, 11\r\nEND"},
      {"END\napple\n", "\r\nEND\r\napple, 2, 11"},
  };
  for (const auto& [words, output] : ends) {
    book.dir.Write("list.txt", words);
    EXPECT_EQ(book.RunWith("", settings), output) << words;
  }
  // A words file that is not there is an error that names it.
  settings.wordsFile = book.dir.File("nowhere.txt");
  EXPECT_EQ(book.RunWith("apple\r\n", settings), "<exit 1>");
  EXPECT_EQ(book.errorText, settings.wordsFile + ": No such file or directory\n");
  settings.wordsFile = book.dir.path();
  EXPECT_EQ(book.RunWith("apple\r\n", settings), "<exit 1>");
  EXPECT_EQ(book.errorText, settings.wordsFile + ": Is a directory\n");
}

// A zero byte of a word list stays in the word (only the blanks and zero
// bytes at its ends go), so a word with one inside matches only a text
// that has it there too; it is not echoed, as no control code is. The same
// from a file, read a group at a time, and through a pipe.
TEST(WordLoopZeroBytes, AZeroByteInsideAWordIsKept) {
  using namespace std::string_literals;
  ConcordBook book{260, {{30, "An apple fell."}, {100, "Qnul\0inside"s}, {250, "Apple pie."}}};
  struct Case {
    std::string word;
    std::string output;  // the word's line
  };
  const std::vector<Case> cases = {
      {"app\0le"s, "apple"},
      {"\0apple\0"s, "apple, 2, 11"},
      {" \0 apple \0"s, "  apple , 2, 11"},
      {"Qnul\0inside"s, "Qnulinside, 5"},
      {"Qnulinside", "Qnulinside"},
      {"\0\0"s, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const std::string words = c.word + "\r\napple\r\nEND\r\n";
    const std::string expected = "\r\n" + c.output + "\r\napple, 2, 11\r\nEND";
    EXPECT_EQ(book.Run(words), expected);
    EXPECT_EQ(book.RunThroughPipe(words), expected);
  }
}

// Words longer than what is kept of them: the echo is written whole, and
// the list is that of the word (none for a word longer than any row), as
// from a file read a group at a time, through a pipe, with --plain and
// with --words; a word that goes on past the bound is said once on
// standard error, naming the word list.
TEST(WordLoopLongWords, AWordIsKeptOnlyAsFarAsItCanBeFound) {
  using namespace std::string_literals;
  ConcordBook book{260, {{30, "An apple fell."}, {250, "Apple pie."}}};
  const std::string many(kWordKeptBytes + 10, ' ');
  struct Case {
    const char* what;
    std::string word;
    std::string list;  // its entries
    bool told;         // the note on standard error
  };
  const std::vector<Case> cases = {
      {"longer than is kept", std::string(kWordKeptBytes + 10, 'q'), "", true},
      {"exactly as long as is kept", std::string(kWordKeptBytes, 'q'), "", false},
      {"blanks before", many + "apple", ", 2, 11", false},
      {"blanks after", "apple" + many, ", 2, 11", false},
      {"zero bytes after", "apple" + std::string(kWordKeptBytes + 10, '\0'), ", 2, 11", false},
      {"blanks inside", "ap" + many + "ple", "", true},
      {"blanks only", many, "", false},
      {"END after blanks", many + "END", "", false},
  };
  auto echo = [](const std::string& word) {
    std::string shown;
    for (char c : word) {
      if (c != '\0') shown.push_back(c);
    }
    return shown;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string words = c.word + "\r\napple\r\nEND\r\n";
    const bool end = c.word.find("END") != std::string::npos;
    const bool blank = c.word.find_first_not_of(std::string(" \0", 2)) == std::string::npos;
    const std::string rest = end ? "" : "\r\napple, 2, 11\r\nEND";
    const std::string echoed = echo(c.word);
    std::string output = "\r\n";
    output.append(echoed).append(c.list).append(rest);
    const std::string_view trimmed = TrimBlanks(echoed);
    // --plain has "WORD: 2, 11": no comma before the first page.
    const std::string plainList = c.list.empty() ? "" : c.list.substr(1);
    const std::string plain =
        end ? "" : (blank ? "" : std::string(trimmed) + ":" + plainList + "\n") + "apple: 2, 11\n";
    const std::string list = book.dir.Write("list.txt", words);
    // --words skips blank lines, and takes an END with more words after
    // it as a word.
    const std::string fromWordsFile = blank ? "\r\napple, 2, 11\r\nEND"
                                      : end ? "\r\n" + echoed + "\r\napple, 2, 11\r\nEND"
                                            : output;
    const std::string note = "A word of more than " + std::to_string(kWordKeptBytes) +
                             " bytes was read only in part; no page can hold it\n";
    // Standard error is taken right after each run (the elements of a
    // braced list are made in order).
    struct Run {
      const char* how;
      std::string output;
      std::string said;
      std::string expected;
      std::string listName;
    };
    const std::string input = "(standard input)";
    const std::vector<Run> runs = {
        {"from a file", book.Run(words), book.errorText, output, input},
        {"through a pipe", book.RunThroughPipe(words), book.errorText, output, input},
        {"--plain from a file", book.RunWith(words, {.plain = true}), book.errorText, plain, input},
        {"--plain through a pipe", book.RunThroughPipe(words, {.plain = true}), book.errorText,
         plain, input},
        {"--words", book.RunWith("", {.wordsFile = list}), book.errorText, fromWordsFile, list},
    };
    for (const Run& run : runs) {
      SCOPED_TRACE(run.how);
      EXPECT_TRUE(run.output == run.expected)
          << run.output.size() << " bytes against " << run.expected.size();
      EXPECT_EQ(run.said, c.told ? run.listName + ": " + note : "");
    }
  }
  // Two such words are said once.
  const std::string longWord(kWordKeptBytes + 1, 'q');
  book.Run(longWord + "\r\n" + longWord + "\r\nEND\r\n");
  EXPECT_EQ(book.errorText, "(standard input): A word of more than " +
                                std::to_string(kWordKeptBytes) +
                                " bytes was read only in part; no page can hold it\n");
}

// The word field of row 1: blanked from column 41 to 78 at every prompt,
// then the word as read once it is complete.
TEST_F(WordLoopTest, WordFieldShowsTheWordAsReadAfterItIsComplete) {
  Console console;
  auto indexer = std::make_unique<Indexer>();
  const std::string longWord(50, 'w');
  book.Redirect(longWord + "\r\n  xy ", console);
  StartUpOnFile(*indexer, console, book.textPath);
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

// What a list says beyond its words: a byte-order mark that opens it is
// dropped, and a list in UTF-8 is read as UTF-8 whatever the text's
// encoding, its words converted to the text's; a word that the encoding
// cannot hold is found nowhere and said once. The same from a file, from
// --words and through a pipe, in every encoding.
TEST(WordListEncoding, AByteOrderMarkIsDroppedAndAUtf8ListIsConverted) {
  struct Case {
    const char* what;
    EncodingChoice encoding;
    std::string text;  // line 30, on page 2
    std::string words;
    std::string output;  // --plain
    bool told;
  };
  const std::string bom = "\xEF\xBB\xBF";
  const std::vector<Case> cases = {
      {"a mark before an ASCII word", EncodingChoice::kCp437, "An apple.", bom + "apple\n",
       "apple: 2\n", false},
      {"a mark before a UTF-8 word, CP437", EncodingChoice::kCp437, "Un caf\x82.",
       bom + "caf\xC3\xA9\n", "caf\xC3\xA9: 2\n", false},
      {"UTF-8 for Latin-1", EncodingChoice::kLatin1, "Un caf\xE9.", "caf\xC3\xA9\n",
       "caf\xC3\xA9: 2\n", false},
      {"UTF-8 in another case for Latin-1", EncodingChoice::kLatin1, "Un caf\xE9.", "CAF\xC3\x89\n",
       "CAF\xC3\x89: 2\n", false},
      {"UTF-8 for UTF-8", EncodingChoice::kUtf8, "Un caf\xC3\xA9.", bom + "caf\xC3\xA9\n",
       "caf\xC3\xA9: 2\n", false},
      {"Latin-1 for Latin-1", EncodingChoice::kLatin1, "Un caf\xE9.", "caf\xE9\n", "caf\xE9: 2\n",
       false},
      {"a CP437 list for CP437", EncodingChoice::kCp437, "Un caf\x82.", "caf\x82\n", "caf\x82: 2\n",
       false},
      {"a character Latin-1 lacks", EncodingChoice::kLatin1, "Un caf\xE9.",
       "caf\xC3\xA9\n\xCE\xA9"
       "5\n\xCE\xA9"
       "6\n",
       "caf\xC3\xA9: 2\n\xCE\xA9"
       "5:\n\xCE\xA9"
       "6:\n",
       true},
      // Latin-1 texts are read as Windows-1252, which has these.
      {"UTF-8 for Windows-1252's letters", EncodingChoice::kLatin1,
       "\x8Akoda \x9C"
       "uvre 5\x80.",
       "\xC5\xA1KODA\n\xC5\x92UVRE\n5\xE2\x82\xAC\n",
       "\xC5\xA1KODA: 2\n\xC5\x92UVRE: 2\n5\xE2\x82\xAC: 2\n", false},
      {"a character CP437 lacks", EncodingChoice::kCp437, "Un caf\x82.", "\xC5\x93uf\n",
       "\xC5\x93uf:\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConcordBook book(100, {{30, c.text}});
    const std::string list = book.dir.Write("list.txt", c.words);
    const ConcordSettings settings{.encoding = c.encoding, .plain = true};
    ConcordSettings fromFile = settings;
    fromFile.wordsFile = list;
    const std::string note =
        c.told ? list + ": A word holds a character that the text's encoding (" +
                     std::string(c.encoding == EncodingChoice::kLatin1 ? "latin1" : "cp437") +
                     ") does not have; no page can hold it\n"
               : "";
    EXPECT_EQ(book.RunWith("", fromFile), c.output);
    EXPECT_EQ(book.errorText, note);
    const std::string fromInput = c.told ? "(standard input)" + note.substr(list.size()) : "";
    EXPECT_EQ(book.RunWith(c.words, settings), c.output);
    EXPECT_EQ(book.errorText, fromInput);
    EXPECT_EQ(book.RunThroughPipe(c.words, settings), c.output);
    EXPECT_EQ(book.errorText, fromInput);
  }
}

}  // namespace
