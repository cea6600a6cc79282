#include "store/table_count.h"

#include <algorithm>

#include "store/paged_text.h"
#include "text/line_count.h"

namespace {

size_t ChunksIn(size_t bytes) {
  return (bytes + kChunkSize - 1) / kChunkSize;
}

}  // namespace

size_t CountTablePiece(int64_t* table, TableCount& count, const char* bytes, size_t usable,
                       size_t size) {
  size_t pos = 0;
  // Set, not stepped: a piece counted and then given up is counted again,
  // and the entry must come out the same.
  if (count.blockStartAwaitsLf && usable > 0 && bytes[0] == kLineFeed) {
    table[count.block] = count.pieceStart + 1;
  }
  count.blockStartAwaitsLf = false;
  while (pos < usable && !count.Capped()) {
    int64_t counted;
    const size_t end =
        FindLineEndNumber(bytes, pos, usable, kLinesPerBlock - count.lines, counted, count.afterCr);
    count.lines += counted;
    if (end == usable) break;
    // Line 240 of the block ends at end: the next block begins after it.
    pos = end + 1;
    const size_t next = NextLineStart(bytes, end, usable, count.blockStartAwaitsLf);
    if (count.block == kMaxBlocks) {
      // The line after line 176,400 is never shown: nothing beyond it is
      // counted.
      count.capLineEnd = count.pieceStart + static_cast<int64_t>(end);
      count.capNextLine = count.pieceStart + static_cast<int64_t>(next);
      return end / kChunkSize + 1;
    }
    ++count.block;
    table[count.block] = count.pieceStart + static_cast<int64_t>(next);
    count.lines = 0;
  }
  if (usable == size && size > 0) {
    count.lastByte = bytes[size - 1];
    count.pieceStart += static_cast<int64_t>(size);
  }
  return ChunksIn(usable);
}

int64_t CapChunkEnd(const TableCount& count, int64_t textEnd) {
  return std::min(textEnd, (count.capLineEnd / kChunkSize + 1) * kChunkSize);
}

void SetTableEnd(PagedText& text, const TableCount& count, int64_t end) {
  if (count.Capped()) {
    // The last block is full, and what follows it is never shown.
    text.lastBlock = kMaxBlocks;
    text.lastPage = kLastPageGroup;
    text.blockTable[kMaxBlocks + 1] = end;
    return;
  }
  int block = count.block;
  int64_t lines = count.lines;
  // A final line without a line end counts like any other; as the 240th it
  // opens an empty block, unless the table is full.
  if (count.pieceStart > 0 && count.lastByte != kCarriageReturn && count.lastByte != kLineFeed &&
      ++lines == kLinesPerBlock && block < kMaxBlocks) {
    ++block;
    text.blockTable[block] = count.pieceStart;
    lines = 0;
  }
  text.blockTable[block + 1] = end;
  text.lastBlock = block;
  text.lastPage = static_cast<int>(lines / kLinesPerPage);
}
