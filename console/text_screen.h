#pragma once
// The PC text screen held in memory: 25 rows of 80 cells, each a character
// byte and an attribute byte, and the cursor. The renderer shows it on the
// terminal; tests read it back cell by cell.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;
constexpr int kScreenCells = kScreenRows * kScreenColumns;
constexpr uint8_t kClearAttribute = 0x07;
// ShowWindow with this attribute writes the characters and keeps the colours.
constexpr uint8_t kKeepAttribute = 255;

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = kClearAttribute;
};

struct TextScreen {
  std::array<Cell, kScreenCells> cells{};
  // 1-based, as callers give them.
  int cursorRow = 1;
  int cursorColumn = 1;

  const Cell& At(int row, int column) const { return cells[(row - 1) * kScreenColumns + column - 1]; }
  // The 80 characters of a row, as bytes.
  std::string RowText(int row) const;
  // The 80 attribute bytes of a row.
  std::string RowAttributes(int row) const;
};

// Writes text into consecutive cells from (row, column); a text that runs
// past column 80 goes on in the next row, and nothing is written past the
// last cell. The cursor does not move.
void PrintAt(TextScreen& screen, std::string_view text, int row, int column, uint8_t attribute);

// Copies rows of fixed-length source text to the screen from the cursor
// position: width cells per row, source columns from startColumn on, blanks
// past the end of a source row (stride bytes long). kKeepAttribute keeps the
// colours on screen. The cursor does not move.
void ShowWindow(TextScreen& screen, const char* firstRow, int stride, int rows, int startColumn,
                int width, uint8_t attribute);

// Every cell a blank in the clear attribute, the cursor at row 1, column 1.
void ClearScreen(TextScreen& screen);

void MoveCursor(TextScreen& screen, int row, int column);

// Console output as a PC shows it: bytes at the cursor, wrapping at column
// 80, CR to column 1, LF down a row, scrolling up at the bottom.
void TeletypeWrite(TextScreen& screen, std::string_view bytes);
