#pragma once
// The PC text screen held in memory: 25 rows of 80 cells, each a character
// byte and an attribute byte, and the cursor. The renderer shows it on the
// terminal; tests read it back cell by cell.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/text_encoding.h"

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;
constexpr int kScreenCells = kScreenRows * kScreenColumns;
constexpr uint8_t kClearAttribute = 0x07;
// ShowWindow with this attribute writes the characters and keeps the colours.
constexpr uint8_t kKeepAttribute = 255;

// A cell shows the PC glyph of its character byte, unless it holds a
// Unicode character (code not 0), which texts in UTF-8 or Latin-1 put there.
// A wide character takes two cells: its code stands in the left one, and
// the right one is marked as its other half. Combining marks that follow a
// character are kept with its cell.
constexpr int kMarksPerCell = 2;
enum class CellPart : uint8_t { kWhole, kWideLeft, kWideRight };

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = kClearAttribute;
  CellPart part = CellPart::kWhole;
  char32_t code = 0;
  std::array<char32_t, kMarksPerCell> marks{};
};

struct TextScreen {
  std::array<Cell, kScreenCells> cells{};
  // 1-based, as callers give them.
  int cursorRow = 1;
  int cursorColumn = 1;

  const Cell& At(int row, int column) const {
    return cells[(row - 1) * kScreenColumns + column - 1];
  }
  // The 80 characters of a row, as bytes.
  std::string RowText(int row) const;
  // The 80 attribute bytes of a row.
  std::string RowAttributes(int row) const;
  // The row as the terminal shows it, in UTF-8: PC glyphs for the bytes,
  // the Unicode characters with their marks, a wide character once.
  std::string RowGlyphs(int row) const;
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

// How a row of text in a Unicode encoding is laid out on screen: its text
// column shown in screen column 1 (text columns count cells, so a wide
// character takes two), and the tab stops (0: a tab shows as its PC glyph).
struct TextLayout {
  int startColumn = 1;
  int tabStop = 0;
};

// Writes the characters of a row of text into the 80 cells of screen row
// row, from text column layout.startColumn on, blanks after its end.
// Each character takes its width; a wide character cut by either edge of
// the screen shows as blank cells. Control codes show as their PC glyphs
// (a tab as blanks up to the next tab stop when there are tab stops);
// C1 controls, direction overrides and isolates, line and paragraph
// separators and bytes that are not valid UTF-8 show as U+FFFD, so that
// nothing of the text reaches the terminal as a control. In CP437 this is
// ShowWindow of one row, with the tabs made blanks when there are tab
// stops.
void ShowTextRow(TextScreen& screen, int row, std::string_view text, const TextEncoding& encoding,
                 const TextLayout& layout, uint8_t attribute);

// PrintAt for a text in an encoding: its characters in consecutive cells,
// a wide one in two, running on into the next row. In CP437, PrintAt.
void PrintTextAt(TextScreen& screen, std::string_view text, const TextEncoding& encoding, int row,
                 int column, uint8_t attribute);

// Every cell a blank in the clear attribute, the cursor at row 1, column 1.
void ClearScreen(TextScreen& screen);

void MoveCursor(TextScreen& screen, int row, int column);

// Console output as a PC shows it: bytes at the cursor, wrapping at column
// 80, CR to column 1, LF down a row, scrolling up at the bottom. With an
// encoding other than CP437, the characters of the text instead.
void TeletypeWrite(TextScreen& screen, std::string_view bytes);
void TeletypeWrite(TextScreen& screen, std::string_view bytes, const TextEncoding& encoding);

// The screen as lines of text for the normal terminal once the program has
// ended: the rows up to the last one with anything on it, each without its
// trailing blanks and ended by CR LF, in UTF-8 (the glyphs) or as ASCII
// stand-ins. Empty when the screen is blank.
std::string ScreenAsText(const TextScreen& screen, bool utf8);
// Bytes that a program wrote to its standard output on the screen, in the
// encoding given, as text for the normal screen of a terminal (in UTF-8,
// or in ASCII stand-ins): line ends kept, control codes and characters
// that a terminal would act on left out.
std::string OutputAsText(std::string_view bytes, const TextEncoding& encoding, bool utf8);
