#include "store/table_count.h"

#include <algorithm>

#include "store/paged_text.h"
#include "text/line_count.h"

namespace {

size_t ChunksIn(size_t bytes) {
  return (bytes + kChunkSize - 1) / kChunkSize;
}

}  // namespace

size_t CountTablePiece(std::vector<int64_t>& table, TableCount& count, const char* bytes,
                       size_t usable, size_t size) {
  size_t pos = 0;
  // Set, not stepped: a piece counted and then given up is counted again,
  // and the entry must come out the same.
  if (count.blockStartAwaitsLf && usable > 0 && bytes[0] == kLineFeed) {
    SetTableEntry(table, count.block, count.pieceStart + 1);
  }
  count.blockStartAwaitsLf = false;
  while (pos < usable) {
    int64_t counted;
    const size_t end =
        FindLineEndNumber(bytes, pos, usable, kLinesPerBlock - count.lines, counted, count.afterCr);
    count.lines += counted;
    if (end == usable) break;
    // Line 240 of the block ends at end: the next block begins after it.
    pos = end + 1;
    const size_t next = NextLineStart(bytes, end, usable, count.blockStartAwaitsLf);
    ++count.block;
    SetTableEntry(table, count.block, count.pieceStart + static_cast<int64_t>(next));
    count.lines = 0;
  }
  if (usable == size && size > 0) {
    count.lastByte = bytes[size - 1];
    count.pieceStart += static_cast<int64_t>(size);
  }
  return ChunksIn(usable);
}

void SetTableEnd(PagedText& text, const TableCount& count, int64_t end) {
  int block = count.block;
  int64_t lines = count.lines;
  // A final line without a line end counts like any other; as the 240th it
  // opens an empty block.
  if (count.pieceStart > 0 && count.lastByte != kCarriageReturn && count.lastByte != kLineFeed &&
      ++lines == kLinesPerBlock) {
    ++block;
    SetTableEntry(text.blockTable, block, count.pieceStart);
    lines = 0;
  }
  SetTableEntry(text.blockTable, block + 1, end);
  text.blockTable.resize(static_cast<size_t>(block) + 2);
  text.lastBlock = block;
  text.lastPage = static_cast<int>(lines / kLinesPerPage);
}
