// Console output as the PC's teletype service writes it: characters at the
// cursor, which moves on, wraps at the last column and scrolls the screen up.

#include <algorithm>

#include "console/screen_cells.h"
#include "console/text_screen.h"
#include "text/text_encoding.h"

namespace {

void ScrollUp(TextScreen& screen) {
  std::copy(screen.cells.begin() + screen.columns, screen.cells.end(), screen.cells.begin());
  std::fill(screen.cells.end() - screen.columns, screen.cells.end(), Cell{' ', kClearAttribute});
}

void LineFeed(TextScreen& screen) {
  if (screen.cursorRow == screen.rows) {
    ScrollUp(screen);
  } else {
    ++screen.cursorRow;
  }
}

// The cursor moves on by one column, to the next line after the last.
void AdvanceCursor(TextScreen& screen) {
  if (screen.cursorColumn == screen.columns) {
    screen.cursorColumn = 1;
    LineFeed(screen);
  } else {
    ++screen.cursorColumn;
  }
}

Cell* CursorCell(TextScreen& screen) {
  return &screen.cells[(screen.cursorRow - 1) * screen.columns + screen.cursorColumn - 1];
}

// A combining mark joins the character just written, left of the cursor.
void AddMarkBeforeCursor(TextScreen& screen, char32_t code) {
  if (screen.cursorColumn == 1) return;
  Cell* cell = CursorCell(screen);
  Cell& before = *(cell - 1);
  AddMark(before.part == CellPart::kWideRight ? *(cell - 2) : before, code);
}

// Writes a character of one or two columns at the cursor; a wide one that
// would start in the last column goes to the next line, after a space.
void PutLookAtCursor(TextScreen& screen, const Look& look) {
  if (look.width == 2 && screen.cursorColumn == screen.columns) TeletypeWrite(screen, " ");
  Cell* cell = CursorCell(screen);
  ReleaseWideHalves(screen, static_cast<int>(cell - screen.cells.data()), look.width);
  // Console output keeps the colours already in the cells.
  Cell pair[2] = {cell[0], look.width == 2 ? cell[1] : cell[0]};
  PutLook(pair, look, cell->attribute);
  pair[0].attribute = cell[0].attribute;
  cell[0] = pair[0];
  if (look.width == 2) {
    pair[1].attribute = cell[1].attribute;
    cell[1] = pair[1];
  }
  for (int k = 0; k < look.width; ++k) AdvanceCursor(screen);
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
        const int at = (screen.cursorRow - 1) * screen.columns + screen.cursorColumn - 1;
        ReleaseWideHalves(screen, at);
        Cell& cell = screen.cells[at];
        // Console output keeps the colours already in the cell, as the BIOS
        // teletype service does.
        cell = Cell{static_cast<uint8_t>(c), cell.attribute};
        AdvanceCursor(screen);
      }
    }
  }
}

void TeletypeWrite(TextScreen& screen, std::string_view bytes, const TextEncoding& encoding) {
  if (!encoding.IsUnicode()) {
    TeletypeWrite(screen, bytes);
    return;
  }
  ForEachCharacter(encoding, bytes, [&](char32_t code, size_t pos, size_t length) {
    if (code == '\r' || code == '\n' || code == '\b' || code == '\a') {
      TeletypeWrite(screen, bytes.substr(pos, length));
      return;
    }
    const Look look = LookOf(code);
    if (look.kind == Look::kNothing) return;
    if (look.kind == Look::kMark) {
      AddMarkBeforeCursor(screen, code);
    } else {
      PutLookAtCursor(screen, look);
    }
  });
}
