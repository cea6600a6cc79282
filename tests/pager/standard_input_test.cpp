// Folio on standard input: the copy in the temporary folder, the first
// screen, the status line and help that name "(standard input)", no index
// file, the copy gone at the end; and the table and the screen as the text
// goes on arriving.

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pager_fixture.h"

namespace {

class StandardInputTest : public PagerTest {
 protected:
  StandardInputTest() {
    const char* old = std::getenv("TMPDIR");
    hadTmpdir = old != nullptr;
    if (old != nullptr) savedTmpdir = old;
    std::filesystem::create_directory(temporary);
    setenv("TMPDIR", temporary.c_str(), 1);
  }
  ~StandardInputTest() override {
    if (hadTmpdir) {
      setenv("TMPDIR", savedTmpdir.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  // Runs Folio with the bytes on its standard input, a pipe whose writer
  // has closed, and returns the exit code.
  int RunOnInput(const std::string& bytes, std::initializer_list<int> keys,
                 const std::string& name = "-") {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    EXPECT_EQ(write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(ends[1]);
    console.io.inFd = ends[0];
    console.io.inIsTerminal = false;
    terminal.keys.assign(keys.begin(), keys.end());
    terminal.shownAtKey.clear();
    pager = std::make_unique<Pager>();
    errorText.clear();
    int code = 0;
    try {
      FolioSettings settings;
      settings.fileName = name;
      RunFolio(*pager, console, settings);
    } catch (const ProgramExit& exit) {
      errorText = exit.errorText;
      code = exit.code;
    }
    close(ends[0]);
    return code;
  }
  static size_t FilesIn(const std::string& folder) {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
  }
  // A row as the terminal shows it: the text of a pipe is read as UTF-8.
  std::string Row(int shown, int row) const {
    return Trimmed(terminal.shownAtKey.at(static_cast<size_t>(shown)).RowGlyphs(row));
  }

  std::string temporary = dir.File("tmp");
  std::string savedTmpdir;
  bool hadTmpdir = false;
  std::string errorText;
};

TEST_F(StandardInputTest, TheTextFromAPipeIsPagedFromACopyThatIsGoneAtTheEnd) {
  std::string lines;
  for (int i = 1; i <= 2000; ++i) lines += "\x1b[33mline " + std::to_string(i) + "\x1b[m\n";
  EXPECT_EQ(RunOnInput(lines, {keys::kEnd, 'm', 'h', 'x'}), 0);
  // The first screen: plain lines, the status line naming the text.
  EXPECT_EQ(Row(0, 1), "line 1");
  EXPECT_EQ(Row(0, 24), "line 24");
  const std::string status = terminal.shownAtKey[0].RowText(25);
  EXPECT_EQ(Trimmed(status.substr(0, 74)),
            "\x18 \x19 \x1b \x1a PgUp, PgDn, Home, End, [S]can, F1=Help, q=End  (standard input)");
  EXPECT_EQ(Row(0, 25).rfind("↑ ↓ ← → PgUp", 0), 0u);
  EXPECT_EQ(Trimmed(status.substr(74)), "1");
  // End goes to the last of the 2,000 lines, page 84.
  EXPECT_EQ(Row(1, 1), "line 1993");
  EXPECT_EQ(Trimmed(terminal.shownAtKey[1].RowText(25).substr(74)), "84");
  // The bookmark is kept for the session only.
  EXPECT_EQ(pager->history.bookmark, (ViewPosition{9, 3, 0}));
  EXPECT_FALSE(pager->indexInUse);
  // The help names the text, with no index file.
  const TextScreen& help = terminal.shownAtKey[3];
  EXPECT_EQ(Trimmed(help.RowGlyphs(19)), " Text       (standard input)");
  EXPECT_EQ(Trimmed(help.RowGlyphs(21)), " Lines      2,000");
  EXPECT_EQ(Trimmed(help.RowGlyphs(23)), " Index file none");
  // Nothing is left in the temporary folder, nor beside anything else.
  EXPECT_EQ(FilesIn(temporary), 0u);
  EXPECT_EQ(console.arrivingText, nullptr);
}

TEST_F(StandardInputTest, NoNameWithStandardInputNotATerminalIsStandardInputToo) {
  EXPECT_EQ(RunOnInput("only line\n", {}, ""), 0);
  EXPECT_EQ(Row(0, 1), "only line");
  EXPECT_EQ(FilesIn(temporary), 0u);
}

// An input that brings nothing (git log --author=nobody | folio) ends
// Folio at once, quietly and with code 0, before the terminal is touched:
// a pipe closed without a byte, and an empty file as standard input.
TEST_F(StandardInputTest, AnInputThatBringsNothingEndsQuietly) {
  EXPECT_EQ(RunOnInput("", {'x'}), 0);
  EXPECT_EQ(errorText, "");
  EXPECT_EQ(terminal.presents, 0);
  EXPECT_EQ(terminal.keys.size(), 1u);
  EXPECT_EQ(ScreenAsText(console.screen, true), "");
  EXPECT_EQ(FilesIn(temporary), 0u);

  const std::string empty = dir.Write("empty.txt", "");
  console.io.inFd = open(empty.c_str(), O_RDONLY);
  ASSERT_GE(console.io.inFd, 0);
  pager = std::make_unique<Pager>();
  FolioSettings settings;
  settings.fileName = "-";
  int code = -1;
  try {
    RunFolio(*pager, console, settings);
  } catch (const ProgramExit& exit) {
    code = exit.code;
    EXPECT_EQ(exit.errorText, "");
  }
  close(console.io.inFd);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(terminal.presents, 0);
  EXPECT_EQ(FilesIn(temporary), 0u);
}

// A text read through a pipe is given back without the closing notice: it
// was most often a moment's reading for man or git.
TEST_F(StandardInputTest, TheEndLeavesTheScreenBlank) {
  EXPECT_EQ(RunOnInput("one line\n", {'q'}), 0);
  EXPECT_EQ(Row(0, 1), "one line");
  EXPECT_EQ(ScreenAsText(console.screen, true), "");
}

TEST_F(StandardInputTest, WhatCannotBeReadEndsWithCode1) {
  // No temporary folder to keep it in.
  setenv("TMPDIR", dir.File("missing").c_str(), 1);
  EXPECT_EQ(RunOnInput("text\n", {}), 1);
  EXPECT_EQ(errorText, "standard input cannot be kept: " + dir.File("missing") +
                           ": No such file or directory\n");
  // A terminal is where the keys come from, not a text.
  setenv("TMPDIR", temporary.c_str(), 1);
  console.io.inIsTerminal = true;
  terminal.keys.clear();
  pager = std::make_unique<Pager>();
  FolioSettings settings;
  settings.fileName = "-";
  const ProgramExit exit = [&] {
    try {
      RunFolio(*pager, console, settings);
    } catch (const ProgramExit& e) {
      return e;
    }
    return ProgramExit{0};
  }();
  EXPECT_EQ(exit.code, 1);
  EXPECT_EQ(exit.errorText, "standard input is a terminal: name a file to read\n");
}

// A pipe named on the command line, as a process substitution names it
// (folio <(git log)): read as standard input is, through a copy, and named
// by its name on the status line and in the help.
TEST_F(StandardInputTest, APipeNamedOnTheCommandLineIsReadAsStandardInputIs) {
  std::string lines;
  for (int i = 1; i <= 100; ++i) lines += "\x1b[1mline " + std::to_string(i) + "\x1b[m\n";
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  close(ends[1]);
  const std::string name = "/dev/fd/" + std::to_string(ends[0]);
  ASSERT_TRUE(NamesPipe(name));
  // Standard input is the terminal, which the keys come from.
  console.io.inIsTerminal = true;
  terminal.keys = {keys::kEnd, 'h', 'x'};
  terminal.shownAtKey.clear();
  pager = std::make_unique<Pager>();
  FolioSettings settings;
  settings.fileName = name;
  RunFolio(*pager, console, settings);
  close(ends[0]);
  EXPECT_EQ(Row(0, 1), "line 1");
  const std::string status = terminal.shownAtKey[0].RowText(25);
  EXPECT_EQ(Trimmed(status.substr(0, 74)),
            "\x18 \x19 \x1b \x1a PgUp, PgDn, Home, End, [S]can, F1=Help, q=End  " + name);
  EXPECT_EQ(Row(1, 1), "line 97");
  EXPECT_EQ(Trimmed(terminal.shownAtKey[2].RowGlyphs(19)), " Text       " + name);
  EXPECT_EQ(Trimmed(terminal.shownAtKey[2].RowGlyphs(23)), " Index file none");
  EXPECT_FALSE(pager->indexInUse);
  EXPECT_EQ(FilesIn(temporary), 0u);
  EXPECT_EQ(ScreenAsText(console.screen, true), "");

  // One that brings nothing ends quietly, as standard input does.
  ASSERT_EQ(pipe(ends), 0);
  close(ends[1]);
  settings.fileName = "/dev/fd/" + std::to_string(ends[0]);
  const int presents = terminal.presents;
  int code = -1;
  try {
    RunFolio(*pager, console, settings);
  } catch (const ProgramExit& exit) {
    code = exit.code;
    EXPECT_EQ(exit.errorText, "");
  }
  close(ends[0]);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(terminal.presents, presents);
}

// A pipe's name too long for the status line keeps its end, up to the
// blank before the page number; every byte of one above ASCII shows as
// "?" on that line, which is code page 437.
TEST(StatusText, ANamedPipeIsNamedWithinTheLine) {
  const std::string keysPart =
      "\x18 \x19 \x1b \x1a PgUp, PgDn, Home, End, [S]can, F1=Help, q=End  ";
  EXPECT_EQ(Trimmed(BuildStatusText(true)), keysPart + "(standard input)");
  EXPECT_EQ(Trimmed(BuildStatusText(true, "/dev/fd/63")), keysPart + "/dev/fd/63");
  EXPECT_EQ(Trimmed(BuildStatusText(true, "caf\xC3\xA9")), keysPart + "caf??");
  const std::string status =
      BuildStatusText(true, "/a/very/long/folder/name/for/the/pipe/named.fifo");
  EXPECT_EQ(status.size(), 79u);
  EXPECT_EQ(status.substr(0, 73), keysPart + "...pipe/named.fifo");
  EXPECT_EQ(status.substr(73), "      ");
}

// The text goes on arriving while Folio waits: the table grows, and the
// rows shown grow with it.
class ArrivingTextTest : public PagerTest {
 protected:
  // A copy that the test makes grow: at once, or when the wait for the next
  // key takes in what has arrived.
  class Copy : public ArrivingText {
   public:
    explicit Copy(std::string path) : path_(std::move(path)) {}
    int WatchedHandle() const override { return -1; }
    bool TakeArrived() override {
      if (coming_.empty()) return false;
      Append(coming_);
      coming_.clear();
      return true;
    }
    void Arrive(const std::string& bytes) { coming_ += bytes; }
    int64_t Length() const override { return length_; }
    bool Ended() const override { return stopped_; }
    void StopReading() override { stopped_ = true; }
    const std::string& failure() const override { return failure_; }
    void Append(const std::string& bytes) {
      std::ofstream(path_, std::ios::binary | std::ios::app) << bytes;
      length_ += static_cast<int64_t>(bytes.size());
    }
    bool stopped() const { return stopped_; }

   private:
    std::string path_;
    std::string coming_;
    int64_t length_ = 0;
    bool stopped_ = false;
    std::string failure_;
  };

  void StartGrowing(int lines) {
    copy.Append(NumberedLines(lines));
    pager->statusText = BuildStatusText(true);
    pager->arriving = &copy;
    console.arrivingText = &copy;
    StartUpGrowing(pager->text, console.files, HeldFile(console.files.OpenFile(copyPath)), copyPath,
                   copy.Length());
  }

  // A row as the terminal showed it at a wait (plain ASCII from a pipe is
  // read as UTF-8).
  std::string Glyphs(int shown, int row) const {
    return Trimmed(terminal.shownAtKey.at(static_cast<size_t>(shown)).RowGlyphs(row));
  }

  std::string copyPath = dir.Write("copy", "");
  Copy copy{copyPath};
};

TEST_F(ArrivingTextTest, TheScreenShowsTheLinesAsTheyArrive) {
  StartGrowing(30);
  ASSERT_EQ(pager->text.lastBlock, 1);
  ASSERT_EQ(pager->text.lastPage, 1);
  Place({1, 1, 0});
  copy.Arrive(NumberedLines(300).substr(NumberedLines(30).size()));
  // The wait ends with the text that arrived; the screen shows it, and
  // End then goes to the new last page.
  Run({keys::kTextArrived, keys::kEnd});
  EXPECT_EQ(Glyphs(0, 6), "L30");
  EXPECT_EQ(Glyphs(0, 7), "");
  EXPECT_EQ(Glyphs(1, 7), "L31");
  EXPECT_EQ(Glyphs(1, 24), "L48");
  EXPECT_EQ(pager->text.lastBlock, 2);
  EXPECT_EQ(View(), (ViewPosition{2, 2, 0}));
  EXPECT_EQ(Glyphs(2, 1), "L289");
}

TEST_F(ArrivingTextTest, WhatArrivedDuringAPromptIsTakenInAfterIt) {
  StartGrowing(10);
  copy.Arrive(NumberedLines(700).substr(NumberedLines(10).size()));
  // It arrives while the prompt waits, and nothing tells the loop; the
  // loop takes it in before its next repaint.
  Run({'9', keys::kEsc, keys::kEnd});
  EXPECT_EQ(pager->text.lastBlock, 3);
  EXPECT_EQ(View(), (ViewPosition{3, 9, 0}));
  EXPECT_EQ(Glyphs(3, 1), "L697");
}

TEST_F(ArrivingTextTest, AFindKeepsItsHighlightWhileTheTextArrives) {
  StartGrowing(30);
  copy.Arrive(NumberedLines(40).substr(NumberedLines(30).size()));
  Run({'S', 'L', '2', '0', keys::kEnter, keys::kTextArrived, 'x'});
  // At the wait after the find and after the arrival, the find is still
  // shown; the key after it clears it.
  EXPECT_EQ(terminal.shownAtKey[5].At(20, 1).attribute, 31);
  EXPECT_EQ(terminal.shownAtKey[6].At(20, 1).attribute, 31);
  EXPECT_EQ(Shown().At(20, 1).attribute, 23);
}

TEST_F(ArrivingTextTest, PastBlock735TheReadingGoesOn) {
  StartGrowing(10);
  copy.Arrive(std::string(size_t{2} * kMaxLines, '\n'));
  Run({keys::kTextArrived});
  EXPECT_EQ(pager->text.lastBlock, 2 * kMaxBlocks + 1);
  EXPECT_FALSE(copy.stopped());
}

}  // namespace
