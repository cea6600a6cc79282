#pragma once
// What the tests of the screen's writers share: rows of text as the store
// holds them, and rows of the screen as the terminal shows them.

#include <string>
#include <string_view>

#include "console/text_screen.h"
#include "text/text_encoding.h"

namespace screen_rows {

inline std::string Trimmed(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

inline std::string Row128(std::string_view text) {
  std::string row(text);
  row.resize(128, ' ');
  return row;
}

// The UTF-8 encoding, in which most of the rows are written.
inline const TextEncoding& Utf8() {
  return EncodingFor(EncodingKind::kUtf8);
}

// The row as the terminal shows it, with "|" for each right half of a
// wide character, so that the columns can be counted.
inline std::string Shown(const TextScreen& screen, int row) {
  std::string text;
  for (int column = 1; column <= screen.columns; ++column) {
    const Cell& cell = screen.At(row, column);
    if (cell.part == CellPart::kWideRight) {
      text += "|";
      continue;
    }
    TextScreen one;
    one.cells[0] = cell;
    text += one.RowGlyphs(1).substr(0, one.RowGlyphs(1).size() - 79);
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace screen_rows
