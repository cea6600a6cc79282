#pragma once
// What the store tests share: texts made line by line with the offset of
// every line noted while they are made, a console on a scripted terminal
// with standard output going to a file, and a way to run a piece of a test
// as an unprivileged user, where a folder or file without permissions
// really refuses access.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/error_exit.h"
#include "indexer/store_screen.h"
#include "pager/store_screen.h"
#include "store/paged_text.h"
#include "support/scripted_terminal.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

// Which program's screen shows the store's work, and so how a failure of
// the store ends the run: Folio's (the spinner of the table pass in column
// 39, the cursor on the marks, the save offered, a read error on the
// cleared screen) or Concord's (column 38, a read error on standard output
// where that is the terminal).
struct ProgramScreen {
  bool pager;
  int tableSpinnerColumn;
};
inline constexpr ProgramScreen kFolioScreen{true, 39};
inline constexpr ProgramScreen kConcordScreen{false, 38};

// A text and the offset at which each of its lines begins.
struct MadeText {
  std::string bytes;
  std::vector<int64_t> lineStarts;

  // Where line (1-based) begins; the end of the text for a line past the
  // last one.
  int64_t StartOf(int line) const {
    return line <= static_cast<int>(lineStarts.size()) ? lineStarts[line - 1]
                                                       : static_cast<int64_t>(bytes.size());
  }
  void Add(const std::string& line, const std::string& ending) {
    lineStarts.push_back(static_cast<int64_t>(bytes.size()));
    bytes += line;
    bytes += ending;
  }
};

// "line 1", "line 2", ... each followed by the endings in turn.
inline MadeText NumberedLines(int count, std::vector<std::string> endings = {"\r\n"}) {
  MadeText made;
  for (int i = 1; i <= count; ++i) {
    made.Add("line " + std::to_string(i), endings[static_cast<size_t>(i - 1) % endings.size()]);
  }
  return made;
}

// The 128 bytes a row holds for a stored line.
inline std::string RowOf(std::string_view line) {
  std::string row(line.substr(0, kRowLength));
  row.resize(kRowLength, ' ');
  return row;
}

// Runs body with ProgramExit caught; returns its code, or -1 when body
// returned normally.
inline int ExitCodeOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const ProgramExit& exit) {
    return exit.code;
  }
  return -1;
}

// Runs body with ProgramExit caught and returns it; code -1 when body
// returned normally.
inline ProgramExit ExitOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const ProgramExit& exit) {
    return exit;
  }
  return ProgramExit{-1};
}

// The lowest free file handle: a handle left open by the code under test
// shows as a change of this number.
inline int LowestFreeHandle() {
  int probe = open("/dev/null", O_RDONLY);
  close(probe);
  return probe;
}

class StoreTest : public ::testing::Test {
 protected:
  // How old the texts are made: older than any index file a test writes.
  static constexpr int kTextAge = 60;

  StoreTest() {
    console.terminal = &terminal;
    Show(kFolioScreen);
    outputFile = dir.File("stdout");
    console.io.outFd = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  ~StoreTest() override { close(console.io.outFd); }

  // Writes the text file, a minute old, and opens and names it in the
  // paged text, as start-up does.
  void UseText(const std::string& bytes, const std::string& name = "story.txt") {
    text->textFileName = dir.Write(name, bytes);
    TempDir::Age(text->textFileName, kTextAge);
    ASSERT_TRUE(OpenText(*text, console.files));
    text->textLength = static_cast<int64_t>(bytes.size());
    text->indexFileName = IndexFileName(text->textFileName);
    text->blockTable[1] = 0;
  }
  // Shows the store's work on the screen of that program from now on.
  void Show(const ProgramScreen& screen) {
    text->events = screen.pager ? static_cast<StoreEvents*>(&folioScreen) : &concordScreen;
  }
  // Runs body with the store's work on the program's screen, and a failure
  // of the store ending the run as that program ends it.
  void AsProgram(const ProgramScreen& screen, const std::function<void()>& body,
                 const std::vector<std::string>& usageLines = {}) {
    Show(screen);
    try {
      body();
    } catch (const StartUpFailure& failure) {
      ErrorExit(console, failure.reason, usageLines, failure.fileName, failure.cause);
    } catch (const TextReadFailure& failure) {
      ReadErrorExit(console,
                    screen.pager ? ReadErrorPlace::kClearedScreen : ReadErrorPlace::kTerminalOutput,
                    text->textFileName, failure.cause);
    }
  }
  bool BuildTable(const ProgramScreen& screen = kFolioScreen) {
    bool built = false;
    AsProgram(screen, [&] { built = BuildBlockTable(*text, console.files); });
    return built;
  }
  void Build(const ProgramScreen& screen = kFolioScreen) { ASSERT_TRUE(BuildTable(screen)); }
  void Load(const ProgramScreen& screen, int k) {
    AsProgram(screen, [&] { LoadBlock(*text, console.files, k); });
  }
  // Start-up as the program runs it (Folio offers the save).
  bool StartUpAs(const ProgramScreen& screen, const std::string& name,
                 const std::vector<std::string>& usageLines, ViewPosition* bookmark) {
    bool inUse = false;
    AsProgram(
        screen, [&] { inUse = StartUp(*text, console.files, name, bookmark, screen.pager); },
        usageLines);
    return inUse;
  }
  // What the store wrote to standard output.
  std::string Output() const { return TempDir::Read(outputFile); }
  void ClearOutput() const {
    ASSERT_EQ(ftruncate(console.io.outFd, 0), 0);
    lseek(console.io.outFd, 0, SEEK_SET);
  }

  TempDir dir;
  ScriptedTerminal terminal;
  Console console;
  FolioStoreScreen folioScreen{console};
  ConcordStoreScreen concordScreen{console};
  std::unique_ptr<PagedText> text = std::make_unique<PagedText>();
  std::string outputFile;
};
