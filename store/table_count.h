#pragma once
// The one count that makes the block table: the lines of the text, piece
// after piece, with every 240th line end noting where the next block
// begins. The table pass, the table of a text that is still arriving, and
// Concord's one pass all count through it, so the three tables agree.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "text/line_ends.h"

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
};

// Notes in a block table that entry k is offset, growing the table when
// the text has gone on past its end.
inline void SetTableEntry(std::vector<int64_t>& table, int k, int64_t offset) {
  const size_t entry = static_cast<size_t>(k);
  if (entry >= table.size()) table.resize(entry + 1, 0);
  table[entry] = offset;
}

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
