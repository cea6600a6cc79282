// The command loop of Folio and the verbs that its keys call (the key list
// in pager/key_list.cpp binds them). Each verb only changes the position
// values, loading a block whenever the block changes; the next repaint
// shows the result. A verb at an edge of the book does nothing.

#include <algorithm>

#include "console/key_decoder.h"
#include "pager/pager.h"
#include "pager/table_counting.h"

namespace {

constexpr int kLastRow = kLinesPerPage - 1;         // 23
constexpr int kLastBlockPage = kPagesPerBlock - 1;  // 9
constexpr int kAlignLimit = 15;                     // rows scrolled off that Align still takes back
constexpr int kBlinkTicks = 4;
constexpr int kWheelLines = 3;  // the lines of one notch of the mouse wheel

void Load(Pager& pager, Console& console) {
  LoadBlock(pager.text, console.files, pager.view.block);
}

bool InLastBlock(const Pager& pager) {
  return pager.view.block >= pager.text.lastBlock;
}

// A bookmark names a place that the commands could reach: a block of the
// book, a page group, and a row with the whole window inside the buffer.
bool ReachablePosition(const Pager& pager, const ViewPosition& position) {
  return position.block >= 1 && position.block <= pager.text.lastBlock && position.pageGroup >= 0 &&
         position.pageGroup <= kLastPageGroup && position.row >= 0 && position.row <= kLastRow &&
         (position.pageGroup < kLastPageGroup || position.row == 0);
}

// R repeats forward; n in the direction of the last scan prompt, N in the
// other. Nothing is recorded in the history.
void RepeatScan(Pager& pager, Console& console, bool backward) {
  if (pager.scanText.empty()) return;
  RunScan(pager, console, backward);
}

}  // namespace

void LineUp(Pager& pager, Console& console) {
  ViewPosition& view = pager.view;
  if (view.row > 0) {
    --view.row;
  } else if (view.pageGroup > 0) {
    --view.pageGroup;
    view.row = kLastRow;
  } else if (view.block > 1) {
    --view.block;
    Load(pager, console);
    view.pageGroup = kLastBlockPage;
    view.row = kLastRow;
  }
}

void LineDown(Pager& pager, Console& console) {
  ViewPosition& view = pager.view;
  if (view.row < kLastRow && view.pageGroup < kLastPageGroup) {
    ++view.row;
  } else if (view.pageGroup < kLastPageGroup) {
    if (!InLastBlock(pager) || view.pageGroup < pager.text.lastPage) {
      ++view.pageGroup;
      view.row = 0;
    }
  } else if (!InLastBlock(pager)) {
    // Page group 10 is the next block's first page: the same text one line
    // further on, now seen from that block.
    ++view.block;
    Load(pager, console);
    view.pageGroup = 0;
    view.row = 1;
  }
}

void PageUp(Pager& pager, Console& console) {
  ViewPosition& view = pager.view;
  if (view.pageGroup > 0) {
    --view.pageGroup;
  } else if (view.block > 1) {
    --view.block;
    Load(pager, console);
    view.pageGroup = kLastBlockPage;
  } else {
    view.row = 0;
  }
}

// The next page with the row offset kept; shared by PgDn and Align.
void NextPage(Pager& pager, Console& console) {
  ViewPosition& view = pager.view;
  if (view.pageGroup < kLastBlockPage && !InLastBlock(pager)) {
    ++view.pageGroup;
  } else if (!InLastBlock(pager)) {
    ++view.block;
    Load(pager, console);
    view.pageGroup = 0;
  } else {
    view.pageGroup = std::min(view.pageGroup + 1, pager.text.lastPage);
    // A page group 10 of the last block, whose last row is the end of the
    // buffer, comes only from a foreign index file: the window may start
    // there only at row 0.
    if (view.pageGroup == kLastPageGroup) view.row = 0;
  }
}

void BlockUp(Pager& pager, Console& console) {
  if (pager.view.block > 1) {
    --pager.view.block;
    Load(pager, console);
  }
}

void BlockDown(Pager& pager, Console& console) {
  if (!InLastBlock(pager)) {
    ++pager.view.block;
    Load(pager, console);
  }
}

void Home(Pager& pager, Console& console) {
  if (pager.leftColumn > 1) {
    pager.leftColumn = 1;
    return;
  }
  ViewPosition& view = pager.view;
  if (view.block > 1 || view.pageGroup > 0) RecordPosition(pager.history, view);
  view = ViewPosition{1, 0, 0};
  Load(pager, console);
}

void LastPage(Pager& pager, Console& console) {
  ViewPosition& view = pager.view;
  if (view.block < pager.text.lastBlock || view.pageGroup < pager.text.lastPage) {
    RecordPosition(pager.history, view);
  }
  view.block = pager.text.lastBlock;
  Load(pager, console);
  view.row = 0;
  view.pageGroup = pager.text.lastPage;
}

void ColumnsLeft(Pager& pager, Console& /*console*/) {
  if (pager.leftColumn > kColumnStep) pager.leftColumn -= kColumnStep;
}

void ColumnsRight(Pager& pager, Console& /*console*/) {
  if (pager.leftColumn <= kMaxLeftColumn - kColumnStep) pager.leftColumn += kColumnStep;
}

void ToggleLighting(Pager& pager, Console& /*console*/) {
  pager.lighting.on = !pager.lighting.on;
}

// Snaps back to the top of the page when at most 15 of its rows have
// scrolled off, and forward to the top of the next page otherwise.
void Align(Pager& pager, Console& console) {
  if (pager.view.row > kAlignLimit) NextPage(pager, console);
  pager.view.row = 0;
  pager.leftColumn = 1;
}

void SetBookmark(Pager& pager, Console& console) {
  pager.history.bookmark = pager.view;
  // The index file holds a place of the plain layout; beside the text,
  // one of the wrapped rows is kept behind its table, with the line that
  // holds it as the file's bookmark.
  if (pager.indexInUse && pager.text.wrapWidth == 0) {
    SaveBookmark(pager.text, console.files, pager.view);
  } else if (pager.indexInUse) {
    SaveWrappedBookmark(pager.text, console.files, pager.text.wrapWidth,
                        OffsetOfRow(pager.text, console.files, pager.view));
  }
  // The page number blinks twice as the sign that the mark is set.
  const int digits = static_cast<int>(pager.pageNumberText.size());
  const int column = PageNumberColumnFor(digits);
  for (int blink = 0; blink < 2; ++blink) {
    PrintAt(console.screen, std::string(std::max(4, digits), ' '), StatusRow(console), column,
            kPageNumberAttribute);
    WaitTicks(console, kBlinkTicks);
    PrintAt(console.screen, pager.pageNumberText, StatusRow(console), column, kPageNumberAttribute);
    WaitTicks(console, kBlinkTicks);
  }
}

void GoToBookmark(Pager& pager, Console& console) {
  const ViewPosition& bookmark = pager.history.bookmark;
  // A bookmark outside the book can only come from a foreign index file; it
  // counts as no bookmark at all.
  if (bookmark.block <= 0 || !ReachablePosition(pager, bookmark)) return;
  pager.view = bookmark;
  Load(pager, console);
}

void GoToLastPlace(Pager& pager, Console& console) {
  if (!pager.lastPlace || !ReachablePosition(pager, *pager.lastPlace)) return;
  pager.view = *pager.lastPlace;
  Load(pager, console);
}

void RepeatScanForward(Pager& pager, Console& console) {
  RepeatScan(pager, console, /*backward=*/false);
}

// With a word list, n and N go through its pages until a scan is made;
// after the scan they repeat it, as without a list.
void RepeatScanSameWay(Pager& pager, Console& console) {
  if (StepThroughWordList(pager, console, false)) return;
  RepeatScan(pager, console, pager.scanBackward);
}

void RepeatScanOtherWay(Pager& pager, Console& console) {
  if (StepThroughWordList(pager, console, true)) return;
  RepeatScan(pager, console, !pager.scanBackward);
}

// Space, f: a page on, as PgDn, when the screen shows a page; else the
// lines it shows (23 on a terminal of 24 rows, more on a larger one), line
// by line.
void ScreenForward(Pager& pager, Console& console) {
  const int lines = ScreenfulLines(console);
  if (lines == kLinesPerPage) {
    NextPage(pager, console);
    return;
  }
  for (int i = 0; i < lines; ++i) LineDown(pager, console);
}

// b: the mirror of Space.
void ScreenBack(Pager& pager, Console& console) {
  const int lines = ScreenfulLines(console);
  if (lines == kLinesPerPage) {
    PageUp(pager, console);
    return;
  }
  for (int i = 0; i < lines; ++i) LineUp(pager, console);
}

// Ctrl+D: half a screenful on, line by line as Down moves, so it stops
// where Down stops.
void HalfScreenForward(Pager& pager, Console& console) {
  const int lines = ScreenfulLines(console) / 2;
  for (int i = 0; i < lines; ++i) LineDown(pager, console);
}

// Ctrl+U: the mirror of Ctrl+D.
void HalfScreenBack(Pager& pager, Console& console) {
  const int lines = ScreenfulLines(console) / 2;
  for (int i = 0; i < lines; ++i) LineUp(pager, console);
}

// Ctrl+L: the loop repaints the screen after every key anyway, but the
// terminal is sent only what changed; a terminal spoilt from outside needs
// every cell.
void Redraw(Pager& /*pager*/, Console& console) {
  if (console.terminal != nullptr) console.terminal->RedrawWhole();
}

// g, <: the first page, as Home does from column 1, recorded as Home
// records it; the column stays.
void FirstPage(Pager& pager, Console& console) {
  ViewPosition& view = pager.view;
  if (view.block > 1 || view.pageGroup > 0) RecordPosition(pager.history, view);
  view = ViewPosition{1, 0, 0};
  Load(pager, console);
}

void WheelUp(Pager& pager, Console& console) {
  for (int i = 0; i < kWheelLines; ++i) LineUp(pager, console);
}

void WheelDown(Pager& pager, Console& console) {
  for (int i = 0; i < kWheelLines; ++i) LineDown(pager, console);
}

namespace {

// The next key of the loop. Text that arrives meanwhile is shown as it
// comes, and a window resized meanwhile at its new size, the screen
// otherwise as it was (a highlight drawn stays drawn); a paste outside a
// prompt is passed over.
int ReadCommandKey(Pager& pager, Console& console) {
  for (;;) {
    const int key = ReadKeyOrText(console);
    if (key == keys::kTextArrived || key == keys::kResized) {
      // A window whose size changed is followed at once, as text that
      // arrives is shown.
      if (key == keys::kTextArrived) TakeArrivedText(pager, console);
      if (pager.highlightRow < 0) pager.highlightRow = -pager.highlightRow;
      DrawScreen(pager, console);
    } else if (key != keys::kPaste) {
      return key;
    }
  }
}

// After the table was rebuilt under the reader (the index file told of
// other lines), its save is offered as after the pass at start-up; the
// view stays on its lines, within the text the table now has.
void AnswerTableRebuild(Pager& pager, Console& console) {
  if (pager.text.tableRebuilds == pager.tableRebuildsSeen) return;
  pager.tableRebuildsSeen = pager.text.tableRebuilds;
  if (pager.view.block > pager.text.lastBlock)
    pager.view = ViewPosition{pager.text.lastBlock, 0, 0};
  const ViewPosition& bookmark = pager.history.bookmark;
  pager.indexInUse =
      SaveIndexFile(pager.text, console.files, bookmark.block != 0 ? bookmark : ViewPosition{});
  LoadBlock(pager.text, console.files, pager.view.block);
}

// The status line says once that a load met the end of the text early: the
// text was cut short since it was opened, and what is left is shown.
void TellOfCutText(Pager& pager) {
  if (pager.text.textCuts == pager.textCutsSeen) return;
  pager.textCutsSeen = pager.text.textCuts;
  pager.statusMessage = {"The text has changed: it is shorter than when it was opened"};
}

void RunCommands(Pager& pager, Console& console) {
  for (;;) {
    AnswerTableRebuild(pager, console);
    TellOfCutText(pager);
    // What arrived while a prompt or the help waited is shown now.
    TakeArrivedText(pager, console);
    DrawScreen(pager, console);
    if (pager.longLinesUntold) {
      // The pass that counts the long lines comes after the first screen,
      // so that an index file still spares the reader the wait for a pass.
      pager.longLinesUntold = false;
      if (console.terminal != nullptr) console.terminal->Present(console.screen);
      const std::string before = pager.statusMessage.text;
      TellLongLines(pager, console);
      if (pager.statusMessage.text != before) {
        // Drawn again with the notice; a find that the first screen showed
        // stays lit on it.
        if (pager.highlightRow < 0) pager.highlightRow = -pager.highlightRow;
        DrawScreen(pager, console);
      }
    }
    int key = ReadCommandKey(pager, console);
    // A message on the status line lasts until the next key.
    pager.statusMessage = {};
    PrepareTableFor(pager, console, key);
    RunCommand(pager, console, key);
    // A highlight lives until the command of the key after the find has run.
    if (pager.highlightRow < 0) pager.highlightRow = 0;
    // Esc inside a prompt ends only the prompt: only an Esc (or q) read
    // here ends.
    if (EndsFolio(key)) return;
  }
}

}  // namespace

void CommandLoop(Pager& pager, Console& console) {
  EndingOnStoreFailure(pager, console, [&] { RunCommands(pager, console); });
}
