// The window's geometry on a terminal of any size: the screen follows the
// terminal's window, the status line on its last row and the text in every
// row above. The line buffer holds a block and the next block's first page,
// which is a window of 24 rows from any place of the view; the rows of a
// taller window that lie past it come from the next block, loaded into a
// buffer of their own.

#include <algorithm>
#include <utility>

#include "pager/pager.h"

namespace {

// Loads block into the rows below, through the text's own loader: the two
// buffers change places around the load, so the text's line buffer is
// left holding the block of the view.
void LoadRowsBelow(Pager& pager, Console& console, int block) {
  RowsBelow& below = pager.below;
  PagedText& text = pager.text;
  if (below.block == block && below.textLength == text.textLength &&
      below.tableRebuilds == text.tableRebuilds && below.lastBlock == text.lastBlock) {
    return;
  }
  if (text.lineBuffer.WideRows() && !below.rows.WideRows()) below.rows.UseWideRows();
  std::swap(text.lineBuffer, below.rows);
  try {
    LoadBlock(text, console.files, block);
  } catch (...) {
    std::swap(text.lineBuffer, below.rows);
    below.block = 0;
    throw;
  }
  std::swap(text.lineBuffer, below.rows);
  below.block = block;
  below.textLength = text.textLength;
  below.tableRebuilds = text.tableRebuilds;
  below.lastBlock = text.lastBlock;
}

}  // namespace

int StatusRow(const Console& console) {
  return console.screen.rows;
}

int WindowLines(const Console& console) {
  return console.screen.rows - 1;
}

int ScreenfulLines(const Console& console) {
  return std::min(VisibleRows(console), console.screen.rows) - 1;
}

void FitScreenToWindow(Console& console) {
  const TerminalSize window = WindowSize(console);
  int rows = kScreenRows;
  int columns = kScreenColumns;
  // A window too small for the PC's screen keeps it, and the terminal
  // asks for a larger window.
  if (window.rows >= kScreenRows - 1 && window.columns >= kScreenColumns) {
    rows = std::clamp(window.rows, kScreenRows, kMaxWindowLines + 1);
    columns = window.columns;
  }
  if (rows != console.screen.rows || columns != console.screen.columns) {
    ResizeScreen(console.screen, rows, columns);
  }
  console.screen.centred = false;
}

void UsePcScreen(Console& console) {
  if (console.screen.rows != kScreenRows || console.screen.columns != kScreenColumns) {
    ResizeScreen(console.screen, kScreenRows, kScreenColumns);
  }
  console.screen.centred = true;
}

std::string_view WindowRowText(Pager& pager, Console& console, int k) {
  static const std::string kBlankRow(kRowLength, ' ');
  if (k < 0 && pager.view.pageGroup == 0 && pager.view.row == 0) {
    // Above a window that starts a block: the last row of the block
    // before, seen from that block.
    if (pager.view.block <= 1) return {};
    LoadRowsBelow(pager, console, pager.view.block - 1);
    return pager.below.rows.RowText(kPagesPerBlock - 1, kLinesPerPage - 1);
  }
  const BufferRow from = WindowRow(pager.view, k);
  if (from.page < kBufferPages) return pager.text.lineBuffer.RowText(from.page, from.row);
  // Past the buffer: the same line seen from the next block, whose first
  // page is the buffer's last.
  const int block = pager.view.block + 1;
  const int page = from.page - kPagesPerBlock;
  if (block > pager.text.lastBlock || page >= kBufferPages) {
    return kBlankRow;
  }
  LoadRowsBelow(pager, console, block);
  return pager.below.rows.RowText(page, from.row);
}

int64_t TopLine(const ViewPosition& view) {
  return int64_t{view.block - 1} * kLinesPerBlock + int64_t{view.pageGroup} * kLinesPerPage +
         view.row + 1;
}
