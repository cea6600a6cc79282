// The characters of a text in a Unicode encoding laid out in the cells of
// the screen: each takes its width, marks join the character before them,
// and what must not reach the terminal shows as U+FFFD or not at all.

#include <algorithm>

#include "console/screen_cells.h"
#include "console/text_screen.h"
#include "text/text_encoding.h"

void ShowTextRow(TextScreen& screen, int row, std::string_view text, const TextEncoding& encoding,
                 const TextLayout& layout, uint8_t attribute) {
  if (row < 1 || row > kScreenRows) return;
  Cell* cells = &screen.cells[static_cast<size_t>(row - 1) * kScreenColumns];
  if (!encoding.IsUnicode() && layout.tabStop <= 0) {
    for (int k = 0; k < kScreenColumns; ++k) {
      const int64_t i = int64_t{layout.startColumn} - 1 + k;
      const bool inText = i >= 0 && i < static_cast<int64_t>(text.size());
      cells[k] = Cell{inText ? static_cast<uint8_t>(text[static_cast<size_t>(i)]) : uint8_t{' '},
                      attribute};
    }
    return;
  }
  if (!encoding.IsUnicode()) {
    // Bytes with the tabs made blanks up to the next tab stop.
    std::fill(cells, cells + kScreenColumns, Cell{' ', attribute});
    const int64_t first = int64_t{layout.startColumn} - 1;
    int64_t x = 0;
    for (size_t pos = 0; pos < text.size() && x < first + kScreenColumns; ++pos) {
      if (text[pos] == '\t') {
        x = (x / layout.tabStop + 1) * layout.tabStop;
        continue;
      }
      if (x >= first) cells[x - first] = Cell{static_cast<uint8_t>(text[pos]), attribute};
      ++x;
    }
    return;
  }
  std::fill(cells, cells + kScreenColumns, Cell{' ', attribute});
  // Text columns from 0; the screen shows first to first + 79.
  const int64_t first = int64_t{layout.startColumn} - 1;
  const int64_t end = first + kScreenColumns;
  int64_t x = 0;
  Cell* last = nullptr;  // the cell of the last character shown, for its marks
  size_t pos = 0;
  while (pos < text.size() && x < end) {
    const Decoded character = encoding.Next(text.data() + pos, text.size() - pos);
    pos += character.length;
    Look look = LookOf(character.code);
    if (character.code == '\t' && layout.tabStop > 0) {
      const int64_t next = (x / layout.tabStop + 1) * layout.tabStop;
      x = next;
      last = nullptr;
      continue;
    }
    if (look.kind == Look::kNothing) continue;
    if (look.kind == Look::kMark) {
      if (last != nullptr) AddMark(*last, look.code);
      continue;
    }
    const int64_t from = x;
    x += look.width;
    last = nullptr;
    if (x <= first) continue;
    if (from >= first && x <= end) {
      last = cells + (from - first);
      PutLook(last, look, attribute);
    }
    // A character cut by an edge leaves its cells inside blank.
  }
}

void PrintTextAt(TextScreen& screen, std::string_view text, const TextEncoding& encoding, int row,
                 int column, uint8_t attribute) {
  if (!encoding.IsUnicode()) {
    PrintAt(screen, text, row, column, attribute);
    return;
  }
  int cell = (row - 1) * kScreenColumns + (column - 1);
  Cell* last = nullptr;
  ForEachCharacter(encoding, text, [&](char32_t code, size_t, size_t) {
    const Look look = LookOf(code);
    if (look.kind == Look::kNothing) return;
    if (look.kind == Look::kMark) {
      if (last != nullptr) AddMark(*last, code);
      return;
    }
    // A wide character does not start in the last column of a row: that
    // cell stays blank and the character goes on in the next row.
    if (look.width == 2 && (cell + 1) % kScreenColumns == 0) {
      if (cell >= 0 && cell < kScreenCells) {
        ReleaseWideHalves(screen, cell);
        screen.cells[cell] = Cell{' ', attribute};
      }
      ++cell;
    }
    if (cell < 0 || cell + look.width > kScreenCells) {
      cell += look.width;
      last = nullptr;
      return;
    }
    ReleaseWideHalves(screen, cell, look.width);
    last = &screen.cells[cell];
    PutLook(last, look, attribute);
    cell += look.width;
  });
}
