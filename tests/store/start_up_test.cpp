// The start-up both programs share, and the error exit.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "console/text_screen.h"
#include "store/paged_text.h"
#include "tests/store/store_fixture.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kUsage = {"Syntax  : Tool filename ", "", "  last line"};
const std::string kBlankScreenRow(kScreenColumns, ' ');

class StartUpTest : public StoreTest {
 protected:
  // Runs the start-up; returns the exit code, or -1 when it went through.
  int Run(const ProgramScreen& profile, const std::string& tail) {
    return ExitCodeOf([&] { inUse = StartUpAs(profile, tail, kUsage, &bookmark); });
  }
  std::string Row(int row) const { return console.screen.RowText(row); }
  static std::string Padded(const std::string& s) {
    return s + std::string(kScreenColumns - s.size(), ' ');
  }

  bool inUse = false;
  ViewPosition bookmark{0, 0, 0};
};

TEST_F(StartUpTest, ErrorExitWritesTheReasonAndEndsWithCode1) {
  struct Case {
    ErrorReason reason;
    std::string screenText;  // on standard output, when that is the terminal
    std::string errorText;   // on standard error
    bool clears;
  };
  const Case cases[] = {
      {ErrorReason::kUsage, "Syntax  : Tool filename \r\n\r\n  last line\r\n", "", true},
      {ErrorReason::kNotFound, "ERROR! File not found. \r\n",
       "tool: a.txt: No such file or directory\n", false},
      {ErrorReason::kEmptyFile, "ERROR! Empty file.\r\n", "tool: a.txt: Empty file\n", false},
      {ErrorReason::kReadError, "ERROR! Unexpected file error.\r\n",
       "tool: a.txt: Unexpected file error\n", false},
  };
  console.command = "tool";
  // Standard output on the terminal: the screen text there (a terminal
  // that could not be opened takes it as bytes), the named message after it
  // on standard error.
  console.terminal = nullptr;
  console.io.outIsTerminal = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.reason));
    ClearOutput();
    PrintAt(console.screen, "on screen", 3, 1, 7);
    const ProgramExit exit = ExitOf([&] { ErrorExit(console, c.reason, kUsage, "a.txt"); });
    EXPECT_EQ(exit.code, 1);
    EXPECT_EQ(Output(), c.screenText);
    EXPECT_EQ(exit.errorText, c.errorText);
    EXPECT_EQ(Row(3).substr(0, 9), c.clears ? "         " : "on screen");
  }
  // Standard output redirected: nothing there; standard error gets the
  // usage lines or the message, with LF.
  console.terminal = &terminal;
  console.io.outIsTerminal = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.reason));
    ClearOutput();
    PrintAt(console.screen, "on screen", 3, 1, 7);
    int discards = terminal.discards;
    const ProgramExit exit = ExitOf([&] { ErrorExit(console, c.reason, kUsage, "a.txt"); });
    EXPECT_EQ(exit.code, 1);
    EXPECT_EQ(Output(), "");
    EXPECT_EQ(exit.errorText, c.reason == ErrorReason::kUsage
                                  ? "Syntax  : Tool filename \n\n  last line\n"
                                  : c.errorText);
    EXPECT_EQ(Row(3).substr(0, 9), "on screen");
    EXPECT_GT(terminal.discards, discards);
  }
  // The cause given is the one named.
  const ProgramExit exit =
      ExitOf([&] { ErrorExit(console, ErrorReason::kNotFound, kUsage, "book", "Is a directory"); });
  EXPECT_EQ(exit.errorText, "tool: book: Is a directory\n");
}

TEST_F(StartUpTest, FileChecksEndThroughTheErrorExit) {
  dir.Write("empty.txt", "");
  dir.Write("Story.TXT", "one line\r\n");
  dir.Write("plain", "no dot\r\n");
  struct Case {
    std::string tail;
    std::string screenText;
    std::string cause;  // empty for the usage
  };
  const Case cases[] = {
      {"", "Syntax  : Tool filename \r\n\r\n  last line\r\n", ""},
      {dir.File("missing.txt"), "ERROR! File not found. \r\n", "No such file or directory"},
      // Linux names are case-sensitive and used exactly as typed, blanks
      // after them included.
      {dir.File("STORY.TXT"), "ERROR! File not found. \r\n", "No such file or directory"},
      {dir.File("Story.TXT "), "ERROR! File not found. \r\n", "No such file or directory"},
      // A folder is not found as a file, as it always was; the cause says
      // what it is.
      {dir.path(), "ERROR! File not found. \r\n", "Is a directory"},
      {dir.File("plain/x.txt"), "ERROR! File not found. \r\n", "Not a directory"},
      {"/dev/null", "ERROR! File not found. \r\n", "Not a regular file"},
      {dir.File("empty.txt"), "ERROR! Empty file.\r\n", "Empty file"},
  };
  console.terminal = nullptr;
  console.io.outIsTerminal = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    ClearOutput();
    ProgramExit exit = ExitOf([&] { StartUpAs(kConcordScreen, c.tail, kUsage, nullptr); });
    EXPECT_EQ(exit.code, 1);
    EXPECT_EQ(Output(), c.screenText);
    EXPECT_EQ(exit.errorText, c.cause.empty() ? "" : c.tail + ": " + c.cause + "\n");
  }
  console.terminal = &terminal;
  console.io.outIsTerminal = false;
  EXPECT_EQ(Run(kFolioScreen, dir.File("Story.TXT")), -1);
  EXPECT_EQ(text->textFileName, dir.File("Story.TXT"));
  EXPECT_EQ(text->indexFileName, dir.File("Story.NDX"));
}

TEST_F(StartUpTest, AnUnreadableTextEndsWithUnexpectedFileError) {
  // A file that may not be read, and one in a folder that may not be looked
  // into: both are there, so both are unexpected file errors, not files
  // not found; the cause is the same.
  std::string name = dir.Write("locked.txt", NumberedLines(300).bytes);
  ASSERT_EQ(chmod(name.c_str(), 0), 0);
  std::filesystem::create_directory(dir.File("closed"));
  std::string hidden = dir.Write("closed/book.txt", NumberedLines(300).bytes);
  ASSERT_EQ(chmod(dir.File("closed").c_str(), 0), 0);
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  console.terminal = nullptr;
  console.io.outIsTerminal = true;
  std::string report;
  bool ran = RunUnprivileged(
      [&] {
        std::string result;
        for (const std::string& file : {name, hidden}) {
          const ProgramExit exit = ExitOf([&] { StartUpAs(kFolioScreen, file, kUsage, nullptr); });
          result += std::to_string(exit.code) + " " + exit.errorText;
        }
        return result;
      },
      report);
  chmod(name.c_str(), 0644);
  chmod(dir.File("closed").c_str(), 0755);
  if (!ran) GTEST_SKIP() << report;
  EXPECT_EQ(report, "1 " + name + ": Permission denied\n1 " + hidden + ": Permission denied\n");
  EXPECT_EQ(Output(), "ERROR! Unexpected file error.\r\nERROR! Unexpected file error.\r\n");
}

TEST_F(StartUpTest, FolioBuildsOffersAndLoadsBlock1) {
  MadeText made = NumberedLines(1500);
  std::string name = dir.Write("book.txt", made.bytes);
  terminal.keys = {'Y'};
  PrintAt(console.screen, "old screen", 10, 1, 7);
  EXPECT_EQ(Run(kFolioScreen, name), -1);
  EXPECT_TRUE(inUse);
  EXPECT_EQ(text->textLength, static_cast<int64_t>(made.bytes.size()));
  EXPECT_EQ(text->lastBlock, 7);
  EXPECT_EQ(text->blockTable[1], 0);
  EXPECT_EQ(TempDir::Read(dir.File("book.NDX")), IndexFileContent(*text, ViewPosition{1, 0, 0}));
  // The screen was cleared before the pass; the offer stood on row 25.
  EXPECT_EQ(Row(10), kBlankScreenRow);
  ASSERT_EQ(terminal.shownAtKey.size(), 1u);
  EXPECT_EQ(terminal.shownAtKey[0].RowText(25).substr(0, 10), "Save Index");
  EXPECT_EQ(std::string(text->lineBuffer.RowText(0, 0)), RowOf("line 1"));
  EXPECT_EQ(bookmark, (ViewPosition{0, 0, 0}));
}

TEST_F(StartUpTest, FolioDecliningTheOfferHasNoIndexInUse) {
  std::string name = dir.Write("book.txt", NumberedLines(1500).bytes);
  terminal.keys = {'n'};
  EXPECT_EQ(Run(kFolioScreen, name), -1);
  EXPECT_FALSE(inUse);
  EXPECT_FALSE(fs::exists(dir.File("book.NDX")));
}

TEST_F(StartUpTest, ConcordBuildsWithoutOffer) {
  std::string name = dir.Write("book.txt", NumberedLines(1500).bytes);
  EXPECT_EQ(Run(kConcordScreen, name), -1);
  EXPECT_FALSE(inUse);
  EXPECT_TRUE(terminal.shownAtKey.empty());
  EXPECT_FALSE(fs::exists(dir.File("book.NDX")));
  EXPECT_EQ(Row(25).substr(0, 37), "Building Page Index, Please wait ... ");
  EXPECT_EQ(std::string(text->lineBuffer.RowText(0, 0)), RowOf("line 1"));
}

TEST_F(StartUpTest, AValidIndexIsReadNotBuilt) {
  // An index newer than its text, of the text's length, with every block
  // beginning after a line end and the first block holding its lines, is
  // used as it stands.
  MadeText made = NumberedLines(1500);
  UseText(made.bytes, "book.txt");
  const std::string name = text->textFileName;
  Build();
  const auto built = text->blockTable;
  dir.Write("book.NDX", IndexFileContent(*text, ViewPosition{4, 5, 6}));
  for (const ProgramScreen* profile : {&kFolioScreen, &kConcordScreen}) {
    text = std::make_unique<PagedText>();
    ClearScreen(console.screen);
    bookmark = ViewPosition{0, 0, 0};
    EXPECT_EQ(Run(*profile, name), -1);
    EXPECT_TRUE(inUse);
    EXPECT_EQ(text->blockTable, built);
    EXPECT_EQ(text->lastBlock, 7);
    EXPECT_EQ(bookmark, (ViewPosition{4, 5, 6}));
    EXPECT_EQ(Row(25), Padded("Reading Page Index, Please wait ..."));
    EXPECT_EQ(Row(24), kBlankScreenRow);
    EXPECT_TRUE(terminal.shownAtKey.empty());
  }
}

// Tables that an index file may hold for a text of the same length whose
// blocks start at line ends, but not 240 lines apart: the text bears them
// out nowhere, so they are rebuilt as soon as a block shows it, and the
// pages, the finds and the save offer are those without the index file.
TEST_F(StartUpTest, ATableThatTheTextDoesNotBearOutIsRebuilt) {
  const MadeText made = NumberedLines(1500);
  const struct {
    const char* name;
    std::function<void(PagedText& table)> craft;
    int line;  // a line that the crafted table shows on no page, or elsewhere
  } cases[] = {
      {"a block of 330 lines", [&](PagedText& table) { table.blockTable[2] = made.StartOf(331); },
       300},
      {"every block a line late",
       [&](PagedText& table) {
         for (int k = 2; k <= table.lastBlock; ++k) {
           table.blockTable[k] = made.StartOf((k - 1) * kLinesPerBlock + 2);
         }
       },
       1499},
      {"everything in one block",
       [&](PagedText& table) {
         table.lastBlock = 1;
         table.lastPage = kLastPageGroup;
         table.blockTable[2] = table.textLength;
       },
       1499},
      {"one block late in the book a line short",
       [&](PagedText& table) { table.blockTable[5] = made.StartOf(4 * kLinesPerBlock); }, 959},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    text = std::make_unique<PagedText>();
    UseText(made.bytes, "book.txt");
    Build();
    const auto built = text->blockTable;
    const int lastPage = text->lastPage;
    c.craft(*text);
    dir.Write("book.NDX", IndexFileContent(*text, ViewPosition{}));
    const std::string name = text->textFileName;

    text = std::make_unique<PagedText>();
    ClearScreen(console.screen);
    terminal.keys = {'N'};
    EXPECT_EQ(Run(kFolioScreen, name), -1);
    // Every block loaded is counted: the scan loads the block where the
    // line lies, and finds it on its own page.
    ViewPosition view{1, 0, 0};
    int highlightRow = 0;
    int leftColumn = 1;
    const std::string line = "line " + std::to_string(c.line);
    AsProgram(kFolioScreen, [&] {
      EXPECT_TRUE(ScanForward(*text, console.files, line, false, view, highlightRow, leftColumn));
    });
    const int at = c.line - 1;
    EXPECT_EQ(view,
              (ViewPosition{at / kLinesPerBlock + 1, at % kLinesPerBlock / kLinesPerPage, 0}));
    EXPECT_EQ(highlightRow, at % kLinesPerPage + 1);
    EXPECT_EQ(text->blockTable, built);
    EXPECT_EQ(text->lastBlock, 7);
    EXPECT_EQ(text->lastPage, lastPage);
    EXPECT_EQ(text->tableRebuilds, 1);
    EXPECT_LT(text->indexFile.get(), 0);
    // Told as for any invalid index, with the table pass's message after.
    EXPECT_NE(terminal.lastShown.RowText(24).find("Invalid Page Index File ..."),
              std::string::npos);
  }
}

TEST_F(StartUpTest, AnInvalidIndexIsReportedAndBuiltAgain) {
  MadeText made = NumberedLines(1500);
  std::string name = dir.Write("book.txt", made.bytes);
  const std::string rejected = std::string(20, 'r');
  for (const ProgramScreen* profile : {&kConcordScreen, &kFolioScreen}) {
    SCOPED_TRACE(profile->pager ? "Folio" : "Concord");
    dir.Write("book.NDX", rejected);
    text = std::make_unique<PagedText>();
    terminal.keys = {'Y'};
    terminal.shownAtKey.clear();
    EXPECT_EQ(Run(*profile, name), -1);
    EXPECT_EQ(text->lastBlock, 7);
    EXPECT_EQ(bookmark, (ViewPosition{0, 0, 0}));
    if (profile->pager) {
      // The offer replaces the rejected file; the message still stands.
      ASSERT_EQ(terminal.shownAtKey.size(), 1u);
      EXPECT_EQ(terminal.shownAtKey[0].RowText(24), Padded("Invalid Page Index File ..."));
      EXPECT_TRUE(inUse);
      EXPECT_EQ(TempDir::Read(dir.File("book.NDX")), IndexFileContent(*text, ViewPosition{}));
    } else {
      EXPECT_EQ(Row(24), Padded("Invalid Page Index File ..."));
      EXPECT_EQ(console.screen.At(24, 1).attribute, 7);
      EXPECT_FALSE(inUse);
      EXPECT_EQ(TempDir::Read(dir.File("book.NDX")), rejected);
    }
  }
}

TEST_F(StartUpTest, AThirteenByteIndexIsAbsentAFourteenByteOneInvalid) {
  std::string name = dir.Write("book.txt", NumberedLines(300).bytes);
  dir.Write("book.NDX", std::string(13, 'x'));
  EXPECT_EQ(Run(kConcordScreen, name), -1);
  EXPECT_EQ(Row(24), kBlankScreenRow);
  EXPECT_EQ(Row(25).substr(0, 8), "Building");

  dir.Write("book.NDX", std::string(14, 'x'));
  text = std::make_unique<PagedText>();
  EXPECT_EQ(Run(kConcordScreen, name), -1);
  EXPECT_EQ(Row(24), Padded("Invalid Page Index File ..."));
}

}  // namespace
