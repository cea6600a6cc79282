// The life of Folio through RunFolio: the error exits at start-up, and the
// index file written by the save offer and read at the next start.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "pager_fixture.h"

namespace {

int32_t LittleEndian32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value |= uint32_t{static_cast<uint8_t>(bytes[at + i])} << (8 * i);
  return static_cast<int32_t>(value);
}

// 1,500 lines: 7 blocks, so the pass is followed by the offer to save.
constexpr int kSavedLines = 1500;

class RunFolioTest : public PagerTest {
 protected:
  // Runs Folio on the tail and returns the exit code it ends with.
  int RunWith(const std::string& tail, std::initializer_list<int> keys,
              const FolioSettings& given = {}) {
    terminal.keys.assign(keys.begin(), keys.end());
    terminal.shownAtKey.clear();
    terminal.presentedRow25.clear();
    // Every run starts with its first progress mark shown at once.
    console.lastProgressMs = 0;
    pager = std::make_unique<Pager>();
    errorText.clear();
    try {
      FolioSettings settings = given;
      settings.fileName = tail;
      RunFolio(*pager, console, settings);
    } catch (const ProgramExit& exit) {
      errorText = exit.errorText;
      return exit.code;
    }
    return 0;
  }
  // What the last run left for standard error.
  std::string errorText;
  std::string Output() const { return TempDir::Read(output); }
  bool Presented(const std::string& message) const {
    return std::ranges::any_of(terminal.presentedRow25,
                               [&](const std::string& row) { return row.starts_with(message); });
  }
  std::string Row(int shown, int row) const {
    return Trimmed(terminal.shownAtKey.at(static_cast<size_t>(shown)).RowText(row));
  }
};

TEST_F(RunFolioTest, NoArgumentPrintsTheUsageAndEndsWithCode1) {
  const std::vector<std::string> usage = {
      "Syntax  : Folio filename ",
      "",
      "          filename  = ASCII file to read. ",
      "                      any number of lines.",
      "                      128 char. per line max.",
  };
  // No name with standard input on the terminal (with it not, standard
  // input is the text). Standard output redirected: the usage goes to
  // standard error, LF.
  console.io.inIsTerminal = true;
  EXPECT_EQ(RunWith("", {}), 1);
  EXPECT_EQ(Output(), "");
  std::string lines;
  for (const std::string& line : usage) lines += line + "\n";
  EXPECT_EQ(errorText, lines);
  // Ended without waiting for a key, and with the type-ahead emptied.
  EXPECT_TRUE(terminal.shownAtKey.empty());
  EXPECT_GE(terminal.discards, 1);

  // Standard output on the terminal: the usage on the cleared screen.
  console.io.outIsTerminal = true;
  PrintAt(console.screen, "old", 20, 1, 7);
  EXPECT_EQ(RunWith("", {}), 1);
  EXPECT_EQ(Output(), "");
  EXPECT_EQ(errorText, "");
  for (size_t row = 0; row < usage.size(); ++row) {
    EXPECT_EQ(console.screen.RowText(static_cast<int>(row) + 1),
              usage[row] + std::string(kScreenColumns - usage[row].size(), ' '));
  }
  EXPECT_EQ(Trimmed(console.screen.RowText(20)), "");
}

TEST_F(RunFolioTest, MissingFileEndsWithCode1) {
  EXPECT_EQ(RunWith(dir.File("absent.txt"), {}), 1);
  EXPECT_EQ(Output(), "");
  EXPECT_EQ(errorText, dir.File("absent.txt") + ": No such file or directory\n");
  EXPECT_TRUE(terminal.shownAtKey.empty());
  console.io.outIsTerminal = true;
  EXPECT_EQ(RunWith(dir.File("absent.txt"), {}), 1);
  EXPECT_EQ(Trimmed(console.screen.RowText(1)), "ERROR! File not found.");
  EXPECT_EQ(errorText, dir.File("absent.txt") + ": No such file or directory\n");
}

TEST_F(RunFolioTest, AFolderIsAFileNotFoundThatSaysWhatItIs) {
  console.io.outIsTerminal = true;
  EXPECT_EQ(RunWith(dir.path(), {}), 1);
  EXPECT_EQ(Trimmed(console.screen.RowText(1)), "ERROR! File not found.");
  EXPECT_EQ(errorText, dir.path() + ": Is a directory\n");
}

TEST_F(RunFolioTest, EmptyFileEndsWithCode1) {
  EXPECT_EQ(RunWith(dir.Write("empty.txt", ""), {}), 1);
  EXPECT_EQ(Output(), "");
  EXPECT_EQ(errorText, dir.File("empty.txt") + ": Empty file\n");
  console.io.outIsTerminal = true;
  EXPECT_EQ(RunWith(dir.Write("empty.txt", ""), {}), 1);
  EXPECT_EQ(Trimmed(console.screen.RowText(1)), "ERROR! Empty file.");
}

// Without a terminal Folio cannot run, but a named file that cannot be
// read is told first, with the message it would have with one; a name it
// can read, standard input and a pipe leave the missing terminal to be
// told.
TEST_F(RunFolioTest, WithoutATerminalAFileThatCannotBeReadIsNamedFirst) {
  console.terminal = nullptr;
  const std::string book = dir.Write("book.txt", NumberedLines(30));
  const std::string empty = dir.Write("empty.txt", "");
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::string pipeName = "/dev/fd/" + std::to_string(ends[0]);
  const struct {
    std::string name;
    int code;  // -1: nothing told
    std::string errorText;
  } cases[] = {
      {dir.File("missing"), 1, dir.File("missing") + ": No such file or directory\n"},
      {dir.path(), 1, dir.path() + ": Is a directory\n"},
      {empty, 1, empty + ": Empty file\n"},
      {book, -1, ""},
      {"-", -1, ""},
      {pipeName, -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FolioSettings settings;
    settings.fileName = c.name;
    int code = -1;
    std::string text;
    try {
      CheckBeforeTerminal(console, settings);
    } catch (const ProgramExit& exit) {
      code = exit.code;
      text = exit.errorText;
    }
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(text, c.errorText);
  }
  close(ends[0]);
  close(ends[1]);
}

// After Esc the screen holds the two closing lines, which stay on the
// terminal once Folio has ended.
TEST_F(RunFolioTest, TheEndOfAFileLeavesTheClosingNotice) {
  EXPECT_EQ(RunWith(dir.Write("book.txt", NumberedLines(30)), {'q'}), 0);
  EXPECT_EQ(Trimmed(console.screen.RowText(1)), "Folio: thank you for reading.");
  EXPECT_EQ(Trimmed(console.screen.RowText(12)), "         Come back to your book any time.");
  EXPECT_EQ(console.screen.At(12, 10).attribute, 140);
}

TEST_F(RunFolioTest, NameIsUsedExactlyAsTyped) {
  std::string file = dir.Write("Mixed.Case.txt", NumberedLines(kSavedLines));
  EXPECT_EQ(RunWith(file, {'y'}), 0);
  EXPECT_TRUE(std::filesystem::exists(dir.File("Mixed.Case.NDX")));
  EXPECT_EQ(RunWith(dir.File("mixed.case.txt"), {}), 1);
  EXPECT_EQ(errorText, dir.File("mixed.case.txt") + ": No such file or directory\n");
}

TEST_F(RunFolioTest, SavedIndexFileIsReadAtTheNextStartWithoutAPass) {
  std::string file = dir.Write("story.txt", NumberedLines(kSavedLines));
  std::string index = dir.File("story.NDX");

  // First start: the pass, then the offer, answered with Y.
  EXPECT_EQ(RunWith(file, {'Y'}), 0);
  EXPECT_TRUE(Presented("Building Page Index, Please wait ..."));
  EXPECT_EQ(Row(0, 25), "Save Index to disk for faster future loading (Y/N - only 42 bytes) ?");
  EXPECT_TRUE(pager->indexInUse);
  std::string saved = TempDir::Read(index);
  ASSERT_EQ(saved.size(), 42u);

  // Second start: the table is read, and no pass runs; the first key the
  // pager waits for is a command (a pass over 7 blocks ends in the offer).
  EXPECT_EQ(RunWith(file, {keys::kEnd}), 0);
  EXPECT_TRUE(Presented("Reading Page Index, Please wait ..."));
  EXPECT_FALSE(Presented("Building"));
  EXPECT_TRUE(pager->indexInUse);
  ASSERT_EQ(terminal.shownAtKey.size(), 2u);
  EXPECT_EQ(Row(0, 1), "L1");
  EXPECT_EQ(Row(0, 24), "L24");
  EXPECT_EQ(Row(0, 25).substr(0, 12), "\x18 \x19 \x1b \x1a PgUp");
  EXPECT_EQ(Row(1, 1), "L1489");
  EXPECT_EQ(Trimmed(terminal.shownAtKey[1].RowText(25).substr(74)), "63");
  EXPECT_EQ(TempDir::Read(index), saved);
}

// +N and +/TEXT open at their place on a text whose table comes from its
// index file as on one that had the pass, and each is a jump of the
// history: Enter alone goes back to where the jump left from.
TEST_F(RunFolioTest, ThePlaceToOpenAtWithAndWithoutTheIndexFile) {
  std::vector<std::string> lines = NumberedLineList(kSavedLines);
  lines[1299] = "the one treasure";  // page 55, row 4
  std::string file = dir.Write("story.txt", TextOfLines(lines));
  const struct {
    const char* name;
    int64_t page;
    std::string text;
    std::string top;
    int foundRow;  // highlighted, or 0
    std::string back;
  } cases[] = {
      {"page 40", 40, "", "L937", 0, "L1"},
      {"past the last page", 1000, "", "L1489", 0, "L1"},
      {"a text", 0, "treasure", "L1297", 4, "L1"},
      {"a page, then a text after it", 30, "TREASURE", "L1297", 4, "L697"},
      {"a text that is not there", 0, "nowhere", "L1", 0, "L1"},
  };
  for (bool withIndex : {false, true}) {
    // The save offer after the pass is declined, or taken once, and the
    // runs after that read the index file.
    if (withIndex) {
      ASSERT_EQ(RunWith(file, {'Y'}), 0);
    }
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.name << (withIndex ? ", index file" : ", pass"));
      FolioSettings settings;
      settings.startPage = c.page;
      settings.startText = c.text;
      if (withIndex) {
        EXPECT_EQ(RunWith(file, {keys::kEnter}, settings), 0);
      } else {
        EXPECT_EQ(RunWith(file, {'N', keys::kEnter}, settings), 0);
      }
      EXPECT_EQ(pager->indexInUse, withIndex);
      const size_t shown = terminal.shownAtKey.size();
      ASSERT_GE(shown, 2u);
      const TextScreen& opened = terminal.shownAtKey[shown - 2];
      EXPECT_EQ(Trimmed(opened.RowText(1)), c.top);
      if (c.foundRow > 0) {
        EXPECT_EQ(opened.At(c.foundRow, 1).attribute, 31);
        EXPECT_EQ(opened.At(c.foundRow, 9).light, Light::kFound);
      } else if (!c.text.empty()) {
        EXPECT_NE(std::string::npos, opened.RowGlyphs(25).find("Not found: " + c.text));
      }
      EXPECT_EQ(Row(static_cast<int>(shown) - 1, 1), c.back);
    }
  }
}

// An index file whose block 5 begins a line early passes every check of
// the read: the table is found out when the reader comes to block 4 (of
// 239 lines), rebuilt at once with the save offered again, and the pages
// are the text's own.
TEST_F(RunFolioTest, ATableFoundOutUnderTheReaderIsRebuiltAndOfferedAgain) {
  std::string file = dir.Write("story.txt", NumberedLines(kSavedLines));
  std::string index = dir.File("story.NDX");
  EXPECT_EQ(RunWith(file, {'Y'}), 0);
  const std::string saved = TempDir::Read(index);
  std::string crafted = saved;
  // Entry 5 (bytes 14 + 4 x 3): where line 960 begins, a line early.
  const int32_t early =
      LittleEndian32(saved, 14 + 4 * 3) - static_cast<int32_t>(std::string("L960\r\n").size());
  for (size_t i = 0; i < 4; ++i)
    crafted[14 + 4 * 3 + i] = static_cast<char>((early >> (8 * i)) & 0xFF);
  dir.Write("story.NDX", crafted);

  // Page 31 is the first of block 4; the offer after the rebuild is
  // answered with Y, and the screen then shows the text's own page 31.
  EXPECT_EQ(RunWith(file, {'3', '1', '\r', 'Y'}), 0);
  EXPECT_TRUE(terminal.keys.empty());
  EXPECT_TRUE(pager->indexInUse);
  EXPECT_EQ(TempDir::Read(index), saved);
  const TextScreen& last = terminal.shownAtKey.back();
  EXPECT_EQ(Trimmed(last.RowText(1)), "L721");
  EXPECT_EQ(Trimmed(last.RowText(24)), "L744");
}

TEST_F(RunFolioTest, IndexFileOfATextThatChangedLengthIsRebuilt) {
  std::string file = dir.Write("story.txt", NumberedLines(kSavedLines));
  std::string index = dir.File("story.NDX");
  ASSERT_EQ(RunWith(file, {'Y'}), 0);

  // 1,790 lines: 8 blocks, the last page page 4 of block 8.
  std::string longer = NumberedLines(kSavedLines + 290);
  dir.Write("story.txt", longer);
  EXPECT_EQ(RunWith(file, {'Y', keys::kEnd}), 0);
  // The offer came after the rejected file was reported on row 24.
  EXPECT_EQ(Row(0, 24), "Invalid Page Index File ...");
  EXPECT_EQ(Row(0, 25), "Save Index to disk for faster future loading (Y/N - only 46 bytes) ?");
  // The rebuilt table is the one in use, and the one saved.
  EXPECT_EQ(Row(2, 1), "L1777");
  std::string saved = TempDir::Read(index);
  ASSERT_EQ(saved.size(), 46u);
  EXPECT_EQ(LittleEndian32(saved, 0), -static_cast<int32_t>(longer.size()));
}

TEST_F(RunFolioTest, OfferDeclinedLeavesNoIndexFileAndNoneInUse) {
  std::string file = dir.Write("story.txt", NumberedLines(kSavedLines));
  EXPECT_EQ(RunWith(file, {keys::kEnter, 'm'}), 0);
  EXPECT_FALSE(pager->indexInUse);
  EXPECT_FALSE(std::filesystem::exists(dir.File("story.NDX")));
  // Enter answered the offer and did not reach the pager.
  EXPECT_EQ(terminal.shownAtKey.size(), 3u);
}

}  // namespace

namespace {

// --mouse, --tabs=N and --binary, read into the settings; a value that cannot be a
// tab stop is refused with the reason.
TEST(FolioSettings, MouseTabsAndBinary) {
  const struct {
    std::vector<const char*> arguments;
    bool valid;
    bool mouse;
    int tabs;
    std::string error;
  } cases[] = {
      {{"book.txt"}, true, false, -1, ""},
      {{"--mouse", "book.txt"}, true, true, -1, ""},
      {{"--tabs=4", "book.txt"}, true, false, 4, ""},
      {{"--tabs", "0", "book.txt"}, true, false, 0, ""},
      {{"--tabs=128", "book.txt"}, true, false, 128, ""},
      {{"--tabs=129", "book.txt"},
       false,
       false,
       0,
       "invalid tab stop '129': a number from 0 to 128"},
      {{"--tabs=x", "book.txt"}, false, false, 0, "invalid tab stop 'x': a number from 0 to 128"},
      {{"--tabs=-1", "book.txt"}, false, false, 0, "invalid tab stop '-1': a number from 0 to 128"},
      {{"--tabs=", "book.txt"}, false, false, 0, "invalid tab stop '': a number from 0 to 128"},
      {{"--binary", "book.txt"}, true, false, -1, ""},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv = {"folio"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    CommandLine line;
    std::string error;
    ASSERT_TRUE(
        ParseCommandLine(static_cast<int>(argv.size()), argv.data(), FolioOptions(), line, error))
        << error;
    FolioSettings settings;
    EXPECT_EQ(ReadFolioSettings(line, settings, error), c.valid) << c.arguments[0];
    if (c.valid) {
      EXPECT_EQ(settings.fileName, "book.txt");
      EXPECT_EQ(settings.mouse, c.mouse);
      EXPECT_EQ(settings.tabs, c.tabs);
      EXPECT_EQ(settings.binary, c.arguments[0] == std::string("--binary"));
    } else {
      EXPECT_EQ(error, c.error);
    }
  }
}

// Tabs show as blanks to the next multiple of 8 in every encoding, unless
// --tabs says otherwise; 0 is the PC's glyph.
TEST_F(RunFolioTest, TabStopsEveryEightOrFromTabs) {
  const struct {
    const char* name;
    std::string line;
    int tabs;
    std::string shown;  // row 1, as the terminal shows it
  } cases[] = {
      {"cp437 stops every 8", "a\tb\x82\tc", -1, "a       bé      c"},
      {"cp437 with --tabs=0", "a\tb\x82\tc", 0, "a○bé○c"},
      {"cp437 with --tabs=4", "a\tb\x82\tc", 4, "a   bé  c"},
      {"utf-8 stops every 8", "a\tb \xC3\xA9", -1, "a       b é"},
      {"utf-8 with --tabs=3", "a\tb", 3, "a  b"},
      {"utf-8 with --tabs=0", "a\tb \xC3\xA9", 0, "a○b é"},
  };
  for (const auto& c : cases) {
    const std::string file = dir.Write("tabs.txt", c.line + "\r\n");
    terminal.keys.clear();
    terminal.shownAtKey.clear();
    pager = std::make_unique<Pager>();
    FolioSettings settings;
    settings.fileName = file;
    settings.tabs = c.tabs;
    RunFolio(*pager, console, settings);
    EXPECT_EQ(Trimmed(terminal.shownAtKey.at(0).RowGlyphs(1)), c.shown) << c.name;
  }
}

}  // namespace

// +N and +/TEXT before the file's name, and --page=N, say where folio
// opens; the file's name is what follows them. A number past every book
// is kept as the largest, which opens the last page.
TEST(FolioSettings, ThePlaceToOpenAt) {
  const struct {
    std::vector<const char*> arguments;
    bool valid;
    int64_t page;
    std::string text;
    std::string fileName;
    std::string error;
  } cases[] = {
      {{"+5", "book.txt"}, true, 5, "", "book.txt", ""},
      {{"--page=12", "book.txt"}, true, 12, "", "book.txt", ""},
      {{"--page", "3", "my", "book.txt"}, true, 3, "", "my book.txt", ""},
      {{"+/netrw", "book.txt"}, true, 0, "netrw", "book.txt", ""},
      {{"+/two words", "book.txt"}, true, 0, "two words", "book.txt", ""},
      {{"+99999999999999999999", "book.txt"}, true, INT64_MAX, "", "book.txt", ""},
      {{"book.txt", "+5"}, true, 0, "", "book.txt +5", ""},
      {{"+5"}, true, 5, "", "", ""},
      {{"+", "book.txt"}, true, 0, "", "+ book.txt", ""},
      {{"+0", "book.txt"}, false, 0, "", "", "invalid page '0': a page number from 1"},
      {{"+5x", "book.txt"}, false, 0, "", "", "invalid page '5x': a page number from 1"},
      {{"--page=", "book.txt"}, false, 0, "", "", "invalid page '': a page number from 1"},
      {{"+/", "book.txt"}, false, 0, "", "", "+/ needs the text to open at"},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv = {"folio"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    CommandLine line;
    std::string error;
    ASSERT_TRUE(
        ParseCommandLine(static_cast<int>(argv.size()), argv.data(), FolioOptions(), line, error))
        << error;
    FolioSettings settings;
    EXPECT_EQ(ReadFolioSettings(line, settings, error), c.valid) << c.arguments[0];
    if (c.valid) {
      EXPECT_EQ(settings.startPage, c.page) << c.arguments[0];
      EXPECT_EQ(settings.startText, c.text) << c.arguments[0];
      EXPECT_EQ(settings.fileName, c.fileName) << c.arguments[0];
    } else {
      EXPECT_EQ(error, c.error) << c.arguments[0];
    }
  }
}
