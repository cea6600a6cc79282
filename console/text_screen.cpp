#include "console/text_screen.h"

#include <algorithm>

std::string TextScreen::RowText(int row) const {
  std::string text(kScreenColumns, ' ');
  for (int column = 1; column <= kScreenColumns; ++column) {
    text[column - 1] = static_cast<char>(At(row, column).character);
  }
  return text;
}

std::string TextScreen::RowAttributes(int row) const {
  std::string attributes(kScreenColumns, '\0');
  for (int column = 1; column <= kScreenColumns; ++column) {
    attributes[column - 1] = static_cast<char>(At(row, column).attribute);
  }
  return attributes;
}

void PrintAt(TextScreen& screen, std::string_view text, int row, int column, uint8_t attribute) {
  int cell = (row - 1) * kScreenColumns + (column - 1);
  for (char c : text) {
    if (cell >= kScreenCells) break;
    if (cell >= 0) screen.cells[cell] = Cell{static_cast<uint8_t>(c), attribute};
    ++cell;
  }
}

void ShowWindow(TextScreen& screen, const char* firstRow, int stride, int rows, int startColumn,
                int width, uint8_t attribute) {
  int destination = (screen.cursorRow - 1) * kScreenColumns + (screen.cursorColumn - 1);
  const char* source = firstRow;
  for (int r = 0; r < rows; ++r) {
    for (int k = 0; k < width; ++k) {
      int cell = destination + k;
      if (cell < 0 || cell >= kScreenCells) continue;
      // The start column may lie far past the row: compare before adding.
      int64_t i = int64_t{startColumn} - 1 + k;
      uint8_t character = (i >= 0 && i < stride) ? static_cast<uint8_t>(source[i]) : ' ';
      screen.cells[cell].character = character;
      if (attribute != kKeepAttribute) screen.cells[cell].attribute = attribute;
    }
    source += stride;
    destination += kScreenColumns;
  }
}

void ClearScreen(TextScreen& screen) {
  screen.cells.fill(Cell{' ', kClearAttribute});
  screen.cursorRow = 1;
  screen.cursorColumn = 1;
}

void MoveCursor(TextScreen& screen, int row, int column) {
  screen.cursorRow = std::clamp(row, 1, kScreenRows);
  screen.cursorColumn = std::clamp(column, 1, kScreenColumns);
}

namespace {

void ScrollUp(TextScreen& screen) {
  std::copy(screen.cells.begin() + kScreenColumns, screen.cells.end(), screen.cells.begin());
  std::fill(screen.cells.end() - kScreenColumns, screen.cells.end(), Cell{' ', kClearAttribute});
}

void LineFeed(TextScreen& screen) {
  if (screen.cursorRow == kScreenRows) {
    ScrollUp(screen);
  } else {
    ++screen.cursorRow;
  }
}

}  // namespace

void TeletypeWrite(TextScreen& screen, std::string_view bytes) {
  for (char c : bytes) {
    switch (c) {
      case '\r':
        screen.cursorColumn = 1;
        break;
      case '\n':
        LineFeed(screen);
        break;
      case '\b':
        if (screen.cursorColumn > 1) --screen.cursorColumn;
        break;
      case '\a':
        break;
      default: {
        Cell& cell = screen.cells[(screen.cursorRow - 1) * kScreenColumns + screen.cursorColumn - 1];
        // Console output keeps the colours already in the cell, as the BIOS
        // teletype service does.
        cell.character = static_cast<uint8_t>(c);
        if (screen.cursorColumn == kScreenColumns) {
          screen.cursorColumn = 1;
          LineFeed(screen);
        } else {
          ++screen.cursorColumn;
        }
      }
    }
  }
}
