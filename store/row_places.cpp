// Places in the text that outlast a change of layout: the offset of the
// byte where a row begins, and the row of a layout that holds a given
// byte. Turning wrapping on or off keeps the text at the top of the window
// in view through them.

#include <algorithm>

#include "store/paged_text.h"

int64_t OffsetOfRow(PagedText& text, FilePrimitives& files, const ViewPosition& place) {
  LoadBlock(text, files, place.block);
  const int line = place.pageGroup * kLinesPerPage + place.row;
  if (line < 0 || line >= kBufferLines) return text.blockTable[place.block];
  const int64_t start = text.lineBuffer.lineStarts[static_cast<size_t>(line)];
  // A row that no line reached stands past the text's last line.
  return start >= 0 ? start : text.blockTable[text.lastBlock + 1];
}

ViewPosition RowHolding(PagedText& text, FilePrimitives& files, int64_t offset) {
  // The last block that begins at or before the offset.
  int block = 1;
  while (block < text.lastBlock && text.blockTable[static_cast<size_t>(block) + 1] <= offset) {
    ++block;
  }
  LoadBlock(text, files, block);
  int line = 0;
  for (int k = 1; k < kLinesPerBlock; ++k) {
    const int64_t start = text.lineBuffer.lineStarts[static_cast<size_t>(k)];
    if (start < 0 || start > offset) break;
    line = k;
  }
  return ViewPosition{block, line / kLinesPerPage, line % kLinesPerPage};
}
