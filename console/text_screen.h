#pragma once
// The PC text screen held in memory: 25 rows of 80 cells, each a character
// byte and an attribute byte, and the cursor. A program that follows the
// terminal's window (Folio) makes it larger, never smaller. The renderer
// shows it on the terminal; tests read it back cell by cell.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// What a cell shows beyond its PC attribute, which the PC had no room for:
// an occurrence of what the reader looks for is lit (the found one more
// strongly), and the last line of a page above the next page's first line
// is underlined. The terminal maps these onto its own reverse, bold and
// underline, with colours or without.
enum class Light : uint8_t { kNone, kMatch, kFound };

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = kClearAttribute;
  CellPart part = CellPart::kWhole;
  // In the one byte left over after part, so that a cell stays 16 bytes,
  // which the screen's writers copy in one move.
  Light light : 2 = Light::kNone;
  bool underline : 1 = false;
  char32_t code = 0;
  std::array<char32_t, kMarksPerCell> marks{};
};
static_assert(sizeof(Cell) == 16);

struct TextScreen {
  int rows = kScreenRows;
  int columns = kScreenColumns;
  std::vector<Cell> cells = std::vector<Cell>(kScreenCells);
  // 1-based, as callers give them.
  int cursorRow = 1;
  int cursorColumn = 1;
  // Shown in the middle of a larger window, the rest of it blank: a
  // screen laid out for the PC's 80 x 25 (a question, the help) that reads
  // better there than in the window's top-left corner.
  bool centred = false;

  int CellCount() const { return rows * columns; }
  const Cell& At(int row, int column) const {
    return cells[static_cast<size_t>((row - 1) * columns + column - 1)];
  }
  // The characters of a row, as bytes, one for each column.
  std::string RowText(int row) const;
  // The attribute bytes of a row.
  std::string RowAttributes(int row) const;
  // The row as the terminal shows it, in UTF-8: PC glyphs for the bytes,
  // the Unicode characters with their marks, a wide character once.
  std::string RowGlyphs(int row) const;
};

// A screen of rows x columns, every cell a blank in the clear attribute,
// the cursor at row 1, column 1.
void ResizeScreen(TextScreen& screen, int rows, int columns);

// Writes text into consecutive cells from (row, column); a text that runs
// past the last column goes on in the next row, and nothing is written past the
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

// Bytes start to end of a row of text to be lit: the characters that begin
// in it take the light. Spans may come from more than one source (the scan
// text, a list of words); where they overlap the stronger light wins.
struct LitSpan {
  size_t start = 0;
  size_t end = 0;
  Light light = Light::kMatch;
};

// The text columns (from 1) that bytes start to end of a row take when it
// is laid out as ShowTextRow lays it out: first is the column of the first
// character, last that of the last cell; last < first for a span that
// takes no cell.
struct ColumnSpan {
  int64_t first = 0;
  int64_t last = -1;
};
ColumnSpan ColumnsOfBytes(std::string_view text, const TextEncoding& encoding, int tabStop,
                          size_t start, size_t end);

// Writes the characters of a row of text into the cells of screen row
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
                 const TextLayout& layout, uint8_t attribute, std::span<const LitSpan> lit = {});

// PrintAt for a text in an encoding: its characters in consecutive cells,
// a wide one in two, running on into the next row. In CP437, PrintAt.
void PrintTextAt(TextScreen& screen, std::string_view text, const TextEncoding& encoding, int row,
                 int column, uint8_t attribute);

// Every cell a blank in the clear attribute, the cursor at row 1, column 1.
void ClearScreen(TextScreen& screen);

void MoveCursor(TextScreen& screen, int row, int column);

// Console output as a PC shows it: bytes at the cursor, wrapping at the last
// column, CR to column 1, LF down a row, scrolling up at the bottom. With an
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
