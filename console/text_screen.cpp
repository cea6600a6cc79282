/*
 * Turns the cell grid of a screen into text and writes text into that grid. Cells lie in one
 * array, row after row, while callers give rows and columns counted from 1, so each writer works
 * out a flat index first. A cell with code 0 shows its character byte; any other code is a Unicode
 * character with its marks, and a wide one takes a left and a right cell. The writers call
 * ReleaseWideHalves before they replace a cell, and the readers take a wide character from its
 * left cell alone.
 */
#include "console/text_screen.h"

#include <algorithm>

#include "console/screen_cells.h"
#include "text/glyphs.h"
#include "text/unicode.h"

namespace {

// The right half counts as blank because the left half decides: trimming a row that ends in a wide
// character stops at its left cell and keeps it. Colours are not looked at.
bool IsBlank(const Cell& cell) {
  if (cell.part == CellPart::kWideRight) return true;
  if (cell.code != 0) return cell.code == U' ';
  return cell.character == ' ' || cell.character == 0;
}

std::string CellText(const Cell& cell, bool utf8) {
  if (cell.part == CellPart::kWideRight) return std::string();
  if (cell.code == 0) return GlyphText(cell.character, utf8);
  std::string text;
  if (!utf8)
    return cell.part == CellPart::kWideLeft ? WideStandIn(cell.code)
                                            : std::string(1, CharacterStandIn(cell.code));
  AppendUtf8(text, cell.code);
  for (char32_t mark : cell.marks) {
    if (mark != 0) AppendUtf8(text, mark);
  }
  return text;
}

}  // namespace

std::string TextScreen::RowText(int row) const {
  std::string text(static_cast<size_t>(columns), ' ');
  for (int column = 1; column <= columns; ++column) {
    text[column - 1] = static_cast<char>(At(row, column).character);
  }
  return text;
}

std::string TextScreen::RowAttributes(int row) const {
  std::string attributes(static_cast<size_t>(columns), '\0');
  for (int column = 1; column <= columns; ++column) {
    attributes[column - 1] = static_cast<char>(At(row, column).attribute);
  }
  return attributes;
}

// The result is always UTF-8, and its length need not match the column count, unlike RowText with
// its one byte per column.
std::string TextScreen::RowGlyphs(int row) const {
  std::string text;
  for (int column = 1; column <= columns; ++column) {
    const Cell& cell = At(row, column);
    if (cell.part == CellPart::kWideRight) continue;
    if (cell.code == 0) {
      text += GlyphText(cell.character, true);
      continue;
    }
    AppendUtf8(text, cell.code);
    for (char32_t mark : cell.marks) {
      if (mark != 0) AppendUtf8(text, mark);
    }
  }
  return text;
}

void ResizeScreen(TextScreen& screen, int rows, int columns) {
  screen.rows = rows;
  screen.columns = columns;
  // The index arithmetic of the writers relies on exactly rows times columns cells; the old
  // contents are lost.
  screen.cells.assign(static_cast<size_t>(rows) * static_cast<size_t>(columns),
                      Cell{' ', kClearAttribute});
  screen.cursorRow = 1;
  screen.cursorColumn = 1;
}

void PrintAt(TextScreen& screen, std::string_view text, int row, int column, uint8_t attribute) {
  int cell = (row - 1) * screen.columns + (column - 1);
  const int cells = screen.CellCount();
  for (char c : text) {
    if (cell >= cells) break;
    // A start before the first cell skips characters: row 1, column -1 gives index -2, so the
    // third character lands in column 1.
    if (cell >= 0) {
      ReleaseWideHalves(screen, cell);
      screen.cells[cell] = Cell{static_cast<uint8_t>(c), attribute};
    }
    ++cell;
  }
}

// firstRow must hold rows times stride bytes, with no separators between rows. The window's top
// left corner is the cursor, which does not move.
void ShowWindow(TextScreen& screen, const char* firstRow, int stride, int rows, int startColumn,
                int width, uint8_t attribute) {
  int destination = (screen.cursorRow - 1) * screen.columns + (screen.cursorColumn - 1);
  const int cells = screen.CellCount();
  const char* source = firstRow;
  for (int r = 0; r < rows; ++r) {
    for (int k = 0; k < width; ++k) {
      int cell = destination + k;
      // Only the ends of the whole screen are checked, so a window wider than the rest of its row
      // runs on into the next one.
      if (cell < 0 || cell >= cells) continue;
      // The start column may lie far past the row: compare before adding.
      int64_t i = int64_t{startColumn} - 1 + k;
      // Columns outside the source row become spaces: with stride 80 and startColumn 79, a width
      // of 3 shows two bytes and one space.
      uint8_t character = (i >= 0 && i < stride) ? static_cast<uint8_t>(source[i]) : ' ';
      ReleaseWideHalves(screen, cell);
      Cell& target = screen.cells[cell];
      target = Cell{character, attribute != kKeepAttribute ? attribute : target.attribute};
    }
    source += stride;
    destination += screen.columns;
  }
}

void ClearScreen(TextScreen& screen) {
  std::fill(screen.cells.begin(), screen.cells.end(), Cell{' ', kClearAttribute});
  screen.cursorRow = 1;
  screen.cursorColumn = 1;
}

// Positions outside are pulled to the nearest edge, so row 30 of 25 becomes 25; the screen needs
// at least one row and column.
void MoveCursor(TextScreen& screen, int row, int column) {
  screen.cursorRow = std::clamp(row, 1, screen.rows);
  screen.cursorColumn = std::clamp(column, 1, screen.columns);
}

std::string OutputAsText(std::string_view bytes, const TextEncoding& encoding, bool utf8) {
  std::string text;
  text.reserve(bytes.size());
  ForEachCharacter(encoding, bytes, [&](char32_t code, size_t, size_t) {
    if (code == '\r' || code == '\n') {
      text.push_back(static_cast<char>(code));
    } else if (!encoding.IsUnicode()) {
      // In an encoding that is not Unicode, codes below the space are dropped, except the line
      // ends kept above.
      if (code >= ' ') text += GlyphText(static_cast<uint8_t>(code), utf8);
    } else if (code == kBadByte || ShowsAsReplacement(code)) {
      text += utf8 ? "\xEF\xBF\xBD" : "?";
    } else if (!IsControlOrFormat(code)) {
      if (utf8) {
        AppendUtf8(text, code);
      } else {
        text.push_back(CharacterStandIn(code));
      }
    }
  });
  return text;
}

std::string ScreenAsText(const TextScreen& screen, bool utf8) {
  int lastRow = 0;
  for (int row = 1; row <= screen.rows; ++row) {
    for (int column = 1; column <= screen.columns; ++column) {
      // Blank rows after the last used one are left out, those between are kept as empty lines,
      // and a blank screen gives an empty string.
      if (!IsBlank(screen.At(row, column))) lastRow = row;
    }
  }
  std::string text;
  for (int row = 1; row <= lastRow; ++row) {
    int end = screen.columns;
    while (end > 0 && IsBlank(screen.At(row, end))) --end;
    std::string line;
    for (int column = 1; column <= end; ++column) line += CellText(screen.At(row, column), utf8);
    // A wide stand-in may end in a blank.
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line;
    text += "\r\n";
  }
  return text;
}
