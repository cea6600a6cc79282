#include "console/screen_cells.h"

#include "text/unicode.h"

void ReleaseWideHalves(TextScreen& screen, int cell, int count) {
  const int cells = screen.CellCount();
  auto blank = [&](int at) {
    if (at < 0 || at >= cells) return;
    Cell& other = screen.cells[at];
    other = Cell{' ', other.attribute};
  };
  if (cell >= 0 && cell < cells && screen.cells[cell].part == CellPart::kWideRight) {
    blank(cell - 1);
  }
  const int last = cell + count - 1;
  if (last >= 0 && last < cells && screen.cells[last].part == CellPart::kWideLeft) {
    blank(last + 1);
  }
}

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
