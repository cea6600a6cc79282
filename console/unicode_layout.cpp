// The characters of a text in a Unicode encoding laid out in the cells of
// the screen: each takes its width, marks join the character before them,
// and what must not reach the terminal shows as U+FFFD or not at all.

#include <algorithm>
#include <cstdint>

#include "console/screen_cells.h"
#include "console/text_screen.h"
#include "text/text_encoding.h"

namespace {

// The light of the character that begins at byte pos: the strongest of the
// spans that hold it.
Light LightAt(std::span<const LitSpan> lit, size_t pos) {
  Light light = Light::kNone;
  for (const LitSpan& span : lit) {
    if (pos >= span.start && pos < span.end && span.light > light) light = span.light;
  }
  return light;
}

// Walks the characters of a row as they are laid out: for each one that
// takes cells, place(pos, x, look) with its first byte and its text column
// (from 0); a mark joins the character before it through mark(look), and
// what shows nothing is passed over. The walk stops once x reaches end.
template <typename Place, typename Mark>
void LayOut(std::string_view text, const TextEncoding& encoding, int tabStop, int64_t end,
            Place place, Mark mark) {
  int64_t x = 0;
  size_t pos = 0;
  if (!encoding.IsUnicode()) {
    for (; pos < text.size() && x < end; ++pos) {
      if (text[pos] == '\t' && tabStop > 0) {
        x = (x / tabStop + 1) * tabStop;
        continue;
      }
      place(pos, x, Look{Look::kGlyphByte, static_cast<uint8_t>(text[pos]), 1});
      ++x;
    }
    return;
  }
  while (pos < text.size() && x < end) {
    const size_t at = pos;
    const Decoded character = encoding.Next(text.data() + pos, text.size() - pos);
    pos += character.length;
    const Look look = LookOf(character.code);
    if (character.code == '\t' && tabStop > 0) {
      x = (x / tabStop + 1) * tabStop;
      mark(nullptr);
      continue;
    }
    if (look.kind == Look::kNothing) continue;
    if (look.kind == Look::kMark) {
      mark(&look);
      continue;
    }
    place(at, x, look);
    x += look.width;
  }
}

}  // namespace

void ShowTextRow(TextScreen& screen, int row, std::string_view text, const TextEncoding& encoding,
                 const TextLayout& layout, uint8_t attribute, std::span<const LitSpan> lit) {
  if (row < 1 || row > screen.rows) return;
  const int columns = screen.columns;
  Cell* cells = &screen.cells[static_cast<size_t>(row - 1) * static_cast<size_t>(columns)];
  if (!encoding.IsUnicode() && layout.tabStop <= 0 && lit.empty()) {
    // The bytes of a CP437 row, each in its cell: the common case, kept
    // plain, as the pager draws every row before every key.
    for (int k = 0; k < columns; ++k) {
      const int64_t i = int64_t{layout.startColumn} - 1 + k;
      const bool inText = i >= 0 && i < static_cast<int64_t>(text.size());
      cells[k] = Cell{inText ? static_cast<uint8_t>(text[static_cast<size_t>(i)]) : uint8_t{' '},
                      attribute};
    }
    return;
  }
  std::fill(cells, cells + columns, Cell{' ', attribute});
  // Text columns from 0; the screen shows first to first + columns - 1.
  const int64_t first = int64_t{layout.startColumn} - 1;
  const int64_t end = first + columns;
  Cell* last = nullptr;  // the cell of the last character shown, for its marks
  LayOut(
      text, encoding, layout.tabStop, end,
      [&](size_t pos, int64_t x, const Look& look) {
        last = nullptr;
        // A character cut by an edge leaves its cells inside blank.
        if (x < first || x + look.width > end) return;
        last = cells + (x - first);
        PutLook(last, look, attribute);
        if (lit.empty()) return;
        const Light light = LightAt(lit, pos);
        for (int k = 0; k < look.width; ++k) last[k].light = light;
      },
      [&](const Look* mark) {
        if (mark == nullptr) {
          last = nullptr;
        } else if (last != nullptr) {
          AddMark(*last, mark->code);
        }
      });
}

ColumnSpan ColumnsOfBytes(std::string_view text, const TextEncoding& encoding, int tabStop,
                          size_t start, size_t end) {
  ColumnSpan span;
  LayOut(
      text, encoding, tabStop, INT64_MAX,
      [&](size_t pos, int64_t x, const Look& look) {
        if (pos < start || pos >= end) return;
        if (span.last < span.first) span.first = x + 1;
        span.last = x + look.width;
      },
      [](const Look*) {});
  return span;
}

void PrintTextAt(TextScreen& screen, std::string_view text, const TextEncoding& encoding, int row,
                 int column, uint8_t attribute) {
  if (!encoding.IsUnicode()) {
    PrintAt(screen, text, row, column, attribute);
    return;
  }
  int cell = (row - 1) * screen.columns + (column - 1);
  const int cells = screen.CellCount();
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
    if (look.width == 2 && (cell + 1) % screen.columns == 0) {
      if (cell >= 0 && cell < cells) {
        ReleaseWideHalves(screen, cell);
        screen.cells[cell] = Cell{' ', attribute};
      }
      ++cell;
    }
    if (cell < 0 || cell + look.width > cells) {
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
