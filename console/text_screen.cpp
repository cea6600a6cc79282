#include "console/text_screen.h"

#include <algorithm>

#include "text/glyphs.h"
#include "text/text_encoding.h"
#include "text/unicode.h"

namespace {

// A cell about to be written over may be half of a wide character: the
// other half, which would be left alone, becomes a blank in its colours.
void ReleaseWideHalves(TextScreen& screen, int cell, int count = 1) {
  auto blank = [&](int at) {
    if (at < 0 || at >= kScreenCells) return;
    Cell& other = screen.cells[at];
    other = Cell{' ', other.attribute};
  };
  if (cell >= 0 && cell < kScreenCells && screen.cells[cell].part == CellPart::kWideRight) {
    blank(cell - 1);
  }
  const int last = cell + count - 1;
  if (last >= 0 && last < kScreenCells && screen.cells[last].part == CellPart::kWideLeft) {
    blank(last + 1);
  }
}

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

std::string TextScreen::RowGlyphs(int row) const {
  std::string text;
  for (int column = 1; column <= kScreenColumns; ++column) {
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

void PrintAt(TextScreen& screen, std::string_view text, int row, int column, uint8_t attribute) {
  int cell = (row - 1) * kScreenColumns + (column - 1);
  for (char c : text) {
    if (cell >= kScreenCells) break;
    if (cell >= 0) {
      ReleaseWideHalves(screen, cell);
      screen.cells[cell] = Cell{static_cast<uint8_t>(c), attribute};
    }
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
      ReleaseWideHalves(screen, cell);
      Cell& target = screen.cells[cell];
      target = Cell{character, attribute != kKeepAttribute ? attribute : target.attribute};
    }
    source += stride;
    destination += kScreenColumns;
  }
}

namespace {

// How one character of a Unicode text shows.
struct Look {
  enum Kind { kGlyphByte, kCharacter, kMark, kNothing } kind;
  char32_t code;
  int width;
};

Look LookOf(char32_t code) {
  if (code == kBadByte || ShowsAsReplacement(code)) {
    return {Look::kCharacter, kReplacementCharacter, 1};
  }
  // The controls of ASCII show as the PC's pictures for them, as in CP437.
  if (code < 0x20 || code == 0x7F) return {Look::kGlyphByte, code, 1};
  if (code < 0x7F) return {Look::kCharacter, code, 1};
  const int width = CharacterWidth(code);
  if (width > 0) return {Look::kCharacter, code, width};
  // What takes no room either joins the character before it, or is not
  // shown at all (the zero-width spaces and joiners, a byte-order mark).
  return {IsCombiningMark(code) ? Look::kMark : Look::kNothing, code, 0};
}

void PutLook(Cell* cells, const Look& look, uint8_t attribute) {
  if (look.kind == Look::kGlyphByte) {
    cells[0] = Cell{static_cast<uint8_t>(look.code), attribute};
    return;
  }
  Cell cell{' ', attribute};
  cell.code = look.code;
  if (look.width == 2) {
    cell.part = CellPart::kWideLeft;
    cells[0] = cell;
    Cell other{' ', attribute};
    other.part = CellPart::kWideRight;
    cells[1] = other;
  } else {
    cells[0] = cell;
  }
}

void AddMark(Cell& cell, char32_t mark) {
  for (char32_t& slot : cell.marks) {
    if (slot == 0) {
      slot = mark;
      return;
    }
  }
}

}  // namespace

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
        const int at = (screen.cursorRow - 1) * kScreenColumns + screen.cursorColumn - 1;
        ReleaseWideHalves(screen, at);
        Cell& cell = screen.cells[at];
        // Console output keeps the colours already in the cell, as the BIOS
        // teletype service does.
        cell = Cell{static_cast<uint8_t>(c), cell.attribute};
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
    Cell* cell = &screen.cells[(screen.cursorRow - 1) * kScreenColumns + screen.cursorColumn - 1];
    if (look.kind == Look::kMark) {
      // The mark joins the character just written, left of the cursor.
      if (screen.cursorColumn > 1) {
        Cell& before = *(cell - 1);
        AddMark(before.part == CellPart::kWideRight ? *(cell - 2) : before, code);
      }
      return;
    }
    if (look.width == 2 && screen.cursorColumn == kScreenColumns) {
      TeletypeWrite(screen, " ");
      cell = &screen.cells[(screen.cursorRow - 1) * kScreenColumns + screen.cursorColumn - 1];
    }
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
    for (int k = 0; k < look.width; ++k) {
      if (screen.cursorColumn == kScreenColumns) {
        screen.cursorColumn = 1;
        LineFeed(screen);
      } else {
        ++screen.cursorColumn;
      }
    }
  });
}

std::string ScreenAsText(const TextScreen& screen, bool utf8) {
  int lastRow = 0;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (!IsBlank(screen.At(row, column))) lastRow = row;
    }
  }
  std::string text;
  for (int row = 1; row <= lastRow; ++row) {
    int end = kScreenColumns;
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
