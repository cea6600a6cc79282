#pragma once
// A pager on a real text file in a temporary folder, with a scripted
// terminal. Texts are built from numbered lines ("L1", "L2", ...), so every
// row on the screen tells which line of the file it shows.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "console/key_decoder.h"
#include "pager/pager.h"
#include "support/scripted_terminal.h"
#include "support/temp_dir.h"

// The text of line i in a numbered text.
inline std::string LineText(int line) {
  return "L" + std::to_string(line);
}

// count lines "L1".."Lcount", each ended by CR LF.
inline std::string NumberedLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += LineText(i) + "\r\n";
  return text;
}

// A text whose line i holds lines[i - 1].
inline std::string TextOfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

inline std::vector<std::string> NumberedLineList(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back(LineText(i));
  return lines;
}

inline std::string Trimmed(const std::string& row) {
  size_t last = row.find_last_not_of(std::string_view(" \0", 2));
  return last == std::string::npos ? std::string() : row.substr(0, last + 1);
}

// Whether every cell of a screen row is underlined, as the last line of a
// page is when the line after it is shown too; a row with none of its
// cells underlined gives false as well, and a row partly underlined fails.
inline bool RowUnderlined(const TextScreen& screen, int row) {
  int underlined = 0;
  for (int column = 1; column <= screen.columns; ++column) {
    if (screen.At(row, column).underline) ++underlined;
  }
  EXPECT_TRUE(underlined == 0 || underlined == screen.columns) << "row " << row << " partly";
  return underlined == screen.columns;
}

// A scripted terminal that also keeps row 25 of every screen pushed out for
// a progress mark, such as the messages of the start-up, and counts the
// times the pager asked for every cell to be drawn anew.
class RecordingTerminal : public ScriptedTerminal {
 public:
  void Present(const TextScreen& screen) override {
    ScriptedTerminal::Present(screen);
    presentedRow25.push_back(Trimmed(screen.RowText(25)));
  }
  void RedrawWhole() override { ++wholeRedraws; }
  std::vector<std::string> presentedRow25;
  int wholeRedraws = 0;
};

class PagerTest : public ::testing::Test {
 protected:
  PagerTest() : pager(std::make_unique<Pager>()) {
    console.terminal = &terminal;
    // What ErrorExit writes goes to a file of the test, not to the report.
    output = dir.File("stdout");
    console.io.outFd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  ~PagerTest() override { close(console.io.outFd); }

  // Writes the text and starts the pager on it as RunFolio does, up to the
  // command loop. Keys for the save offer go first in the script.
  void Start(const std::string& bytes, std::initializer_list<int> offerKeys = {},
             const std::string& name = "book.txt") {
    path = dir.Write(name, bytes);
    StartOn(path, offerKeys);
  }
  void StartOn(const std::string& file, std::initializer_list<int> offerKeys = {}) {
    terminal.keys.assign(offerKeys.begin(), offerKeys.end());
    pager->statusText = BuildStatusText();
    pager->textName = file;
    pager->indexInUse = StartUpOnFile(*pager, console, file);
  }

  // Puts the view somewhere, with its block loaded.
  void Place(ViewPosition view, int leftColumn = 1) {
    pager->view = view;
    pager->leftColumn = leftColumn;
    EndingOnStoreFailure(*pager, console,
                         [&] { LoadBlock(pager->text, console.files, view.block); });
  }

  // Runs the command loop on the keys; the script's end answers Esc.
  void Run(std::initializer_list<int> keys) {
    terminal.keys.assign(keys.begin(), keys.end());
    terminal.shownAtKey.clear();
    CommandLoop(*pager, console);
  }
  void RunKeys(const std::vector<int>& keys) {
    terminal.keys.assign(keys.begin(), keys.end());
    terminal.shownAtKey.clear();
    CommandLoop(*pager, console);
  }

  // The screen as it stood when the loop waited for its last key (the Esc
  // that ended it): the result of every key before it.
  const TextScreen& Shown() const { return terminal.shownAtKey.back(); }
  std::string ShownRow(int row) const { return Trimmed(Shown().RowText(row)); }
  // The page number at row 25 from column 75.
  std::string ShownPageNumber() const { return Trimmed(Shown().RowText(25).substr(74)); }

  ViewPosition& View() { return pager->view; }
  // The k-th most recent position recorded, from 1.
  const ViewPosition& Recorded(int k) const {
    return pager->history.stack.at(static_cast<size_t>(k - 1));
  }

  TempDir dir;
  RecordingTerminal terminal;
  Console console;
  std::unique_ptr<Pager> pager;
  std::string path;
  std::string output;
};

inline std::ostream& operator<<(std::ostream& out, const ViewPosition& view) {
  return out << "(block " << view.block << ", page group " << view.pageGroup << ", row " << view.row
             << ")";
}
