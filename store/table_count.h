#pragma once
// The one count that makes the block table: the lines of the text, piece
// after piece, with every 240th line end noting where the next block
// begins. The table pass, the table of a text that is still arriving, and
// Concord's one pass all count through it, so the three tables agree.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "text/line_ends.h"
#include "text/row_breaks.h"

struct PagedText;

// Where the count stands between two pieces of the text. Plain values
// only: a piece that turns out to be unreadable half-way is counted again
// from a copy taken before it.
struct TableCount {
  int64_t pieceStart = 0;  // the file offset of the next piece
  int block = 1;           // the block the next lines belong to
  int64_t lines = 0;       // the lines of that block ended so far
  bool afterCr = false;
  // The newest block starts just after a CR that ended the previous piece;
  // if the next piece opens with its LF, the block starts one byte later.
  bool blockStartAwaitsLf = false;
  char lastByte = kCarriageReturn;
  // What the count counts. With wrapWidth 0 the lines are the rows, and
  // the lines longer than a row's 128 characters are told in longLines;
  // with a wrapWidth a line longer than it counts as its rows, and the
  // block table notes rows. Set before the first piece.
  int wrapWidth = 0;
  bool utf8 = false;
  // Bytes before this offset belong to no row: the byte-order mark.
  int64_t rowsFrom = 0;
  int64_t longLines = 0;
  // The open line: where its bytes not yet given to the row rule begin
  // (the line's start, or the next piece's start), and whether the rule
  // has been fed some of them; for the plain layout, whether it has been
  // told as a long line already.
  RowBreaker rows;
  int64_t lineRest = 0;
  bool lineFed = false;
  bool lineTold = false;

  bool Wraps() const { return wrapWidth > 0; }
};

// Notes in a block table that entry k is offset, growing the table when
// the text has gone on past its end.
inline void SetTableEntry(std::vector<int64_t>& table, int k, int64_t offset) {
  const size_t entry = static_cast<size_t>(k);
  if (entry >= table.size()) table.resize(entry + 1, 0);
  table[entry] = offset;
}

// A count from the text's start for the layout the text is read in (its
// wrap width and encoding).
TableCount TableCountFor(const PagedText& text);

// Counts the lines of a piece of size bytes at count.pieceStart, of which
// the first usable are there (all of them but after a short read), and
// notes in table where blocks begin. Returns how many 4,096-byte chunks of
// the piece the count went through. A whole piece moves the count on to
// the next one.
size_t CountTablePiece(std::vector<int64_t>& table, TableCount& count, const char* bytes,
                       size_t usable, size_t size);

// lastBlock, lastPage and the entry behind the last block from the count so
// far, a last line without its end counted as a line; end is that entry
// (where the text, or the reading, ends). The table is left holding
// entries 0 to lastBlock + 1 and no more.
void SetTableEnd(PagedText& text, const TableCount& count, int64_t end);
