#include "store/table_count.h"

#include <algorithm>
#include <bit>

#include "store/paged_text.h"
#include "store/table_chunks.h"
#include "text/line_count.h"

namespace {

// Where the line after the line end at end begins, for the row rule; an
// LF that a piece's first byte brings after a CR is left to the next
// piece, which skips it.
size_t LineStartAfter(const char* bytes, size_t end, size_t usable) {
  if (bytes[end] == kCarriageReturn && end + 1 < usable && bytes[end + 1] == kLineFeed) {
    return end + 2;
  }
  return end + 1;
}

// Line 240 of the block ends at end (a piece index): the next block
// begins after it.
void BlockEndsAtLine(std::vector<int64_t>& table, TableCount& count, const MarkedChunk& chunk,
                     size_t end) {
  bool awaitsLf = false;
  const size_t start = NextLineStart(chunk.bytes, end, chunk.usable, awaitsLf);
  ++count.block;
  SetTableEntry(table, count.block, count.pieceStart + static_cast<int64_t>(start));
  count.blockStartAwaitsLf = awaitsLf;
  count.lines = 0;
}

// The wrapped layout's count of one chunk: every line end ends a row, and
// a line longer than the width ends a row at each of its breaks.
void CountWrappedChunk(std::vector<int64_t>& table, TableCount& count, const MarkedChunk& chunk) {
  RowCounter rows(&table, count);
  for (size_t w = 0; w * 64 < chunk.to - chunk.from; ++w) {
    for (uint64_t bits = chunk.masks[w]; bits != 0; bits &= bits - 1) {
      const size_t end = chunk.from + w * 64 + static_cast<size_t>(std::countr_zero(bits));
      rows.Feed(chunk.bytes, end, /*lineEnds=*/true);
      const size_t next = LineStartAfter(chunk.bytes, end, chunk.usable);
      if (++count.lines == kLinesPerBlock) BlockEndsAtLine(table, count, chunk, end);
      rows.LineStarts(count.pieceStart + static_cast<int64_t>(next));
    }
  }
  rows.Feed(chunk.bytes, chunk.to, /*lineEnds=*/false);
}

}  // namespace

void NoteRowStarts(TableCount& count, const MarkedChunk& chunk, ChunkLines lines,
                   std::vector<int64_t>& rowStarts) {
  RowCounter rows(nullptr, count, &rowStarts);
  bool open = lines != ChunkLines::kAfterFirstEnd;
  for (size_t w = 0; w * 64 < chunk.to - chunk.from; ++w) {
    for (uint64_t bits = chunk.masks[w]; bits != 0; bits &= bits - 1) {
      const size_t end = chunk.from + w * 64 + static_cast<size_t>(std::countr_zero(bits));
      if (open) rows.Feed(chunk.bytes, end, /*lineEnds=*/true);
      if (lines == ChunkLines::kOpenLineOnly) return;
      rows.LineStarts(count.pieceStart +
                      static_cast<int64_t>(LineStartAfter(chunk.bytes, end, chunk.usable)));
      open = true;
    }
  }
  if (open) rows.Feed(chunk.bytes, chunk.to, /*lineEnds=*/false);
}

void CountWrappedRows(std::vector<int64_t>& table, TableCount& count, const MarkedChunk& chunk,
                      const int64_t* rowStarts, size_t rowStartCount) {
  const auto rowsHere = static_cast<int64_t>(rowStartCount);
  if (count.lines + chunk.ends + rowsHere < kLinesPerBlock) {
    count.lines += chunk.ends + rowsHere;
    return;
  }
  // The row ends in the order of the text: a row that ends inside a line
  // lies before the line's end, and after the end of the line before.
  RowCounter rows(&table, count);
  size_t r = 0;
  for (size_t w = 0; w * 64 < chunk.to - chunk.from; ++w) {
    for (uint64_t bits = chunk.masks[w]; bits != 0; bits &= bits - 1) {
      const size_t end = chunk.from + w * 64 + static_cast<size_t>(std::countr_zero(bits));
      const int64_t endOffset = count.pieceStart + static_cast<int64_t>(end);
      for (; r < rowStartCount && rowStarts[r] < endOffset; ++r) rows.RowEnded(rowStarts[r]);
      if (++count.lines == kLinesPerBlock) BlockEndsAtLine(table, count, chunk, end);
    }
  }
  for (; r < rowStartCount; ++r) rows.RowEnded(rowStarts[r]);
}

// The plain layout's telling of long lines in one chunk; the lines are
// counted by the block count. A line of at least 127 bytes that lies in the
// chunk holds 64 bytes that start at a multiple of 64 and hold no line end:
// only the lines that hold such a word, and the lines that cross the
// chunk's edges, are measured.
void TellLongLines(TableCount& count, const MarkedChunk& chunk, ChunkLines lines) {
  RowCounter rows(nullptr, count);
  const size_t size = chunk.to - chunk.from;
  const size_t words = (size + 63) / 64;
  const uint64_t* masks = chunk.masks;
  // The first line end at or after word w, or size.
  auto firstEndFrom = [&](size_t w) {
    for (; w < words; ++w) {
      if (masks[w] != 0) return w * 64 + static_cast<size_t>(std::countr_zero(masks[w]));
    }
    return size;
  };
  // The last line end before word w (there is one).
  auto lastEndBefore = [&](size_t w) {
    while (masks[w - 1] == 0) --w;
    return (w - 1) * 64 + 63 - static_cast<size_t>(std::countl_zero(masks[w - 1]));
  };
  const size_t firstEnd = chunk.ends > 0 ? firstEndFrom(0) : size;
  const bool open = lines != ChunkLines::kAfterFirstEnd;
  if (firstEnd == size) {
    if (open) rows.Feed(chunk.bytes, chunk.to, /*lineEnds=*/false);
    return;
  }
  auto lineAfter = [&](size_t end) {
    rows.LineStarts(count.pieceStart + static_cast<int64_t>(LineStartAfter(
                                           chunk.bytes, chunk.from + end, chunk.usable)));
  };
  if (open) rows.Feed(chunk.bytes, chunk.from + firstEnd, /*lineEnds=*/true);
  if (lines == ChunkLines::kOpenLineOnly) return;
  const size_t lastEnd = words > 0 ? lastEndBefore(words) : firstEnd;
  // The empty words between the first line end and the last.
  uint64_t empty = chunk.emptyWords & (~uint64_t{0} << (firstEnd / 64 + 1) % 64);
  if (firstEnd / 64 + 1 >= 64) empty = 0;
  while (empty != 0) {
    const auto w = static_cast<size_t>(std::countr_zero(empty));
    if ((w + 1) * 64 > lastEnd) break;
    lineAfter(lastEndBefore(w));
    const size_t end = firstEndFrom(w);
    rows.Feed(chunk.bytes, chunk.from + end, /*lineEnds=*/true);
    // The words up to the one that ends the line are that line's.
    const size_t after = end / 64 + 1;
    empty = after >= 64 ? 0 : empty & (~uint64_t{0} << after);
  }
  lineAfter(lastEnd);
  rows.Feed(chunk.bytes, chunk.to, /*lineEnds=*/false);
}

// The plain layout's count of one chunk: every 240th line end notes where
// the next block begins. The chunk's line ends are known in all, so only
// the ones up to each 240th are counted in the masks, never those after
// the last.
void CountPlainChunk(std::vector<int64_t>& table, TableCount& count, const MarkedChunk& chunk) {
  const size_t size = chunk.to - chunk.from;
  int64_t left = chunk.ends;
  size_t pos = 0;
  while (count.lines + left >= kLinesPerBlock) {
    const int64_t wanted = kLinesPerBlock - count.lines;
    size_t at = 0;
    CountMarkedLineEnds(chunk.masks, pos, size, wanted, at);
    left -= wanted;
    // Line 240 of the block ends at end: the next block begins after it.
    const size_t end = chunk.from + at;
    const size_t next = NextLineStart(chunk.bytes, end, chunk.usable, count.blockStartAwaitsLf);
    ++count.block;
    SetTableEntry(table, count.block, count.pieceStart + static_cast<int64_t>(next));
    count.lines = 0;
    pos = at + 1;
  }
  count.lines += left;
}

TableCount TableCountFor(const PagedText& text) {
  TableCount count;
  count.wrapWidth = text.wrapWidth;
  count.utf8 = text.encoding == EncodingKind::kUtf8;
  count.rows.width = text.wrapWidth > 0 ? text.wrapWidth : kRowLength;
  count.rows.utf8 = count.utf8;
  count.rowsFrom = text.byteOrderMark ? kByteOrderMarkLength : 0;
  return count;
}

void BeginTablePiece(std::vector<int64_t>& table, TableCount& count, const char* bytes,
                     size_t usable) {
  // Set, not stepped: a piece counted and then given up is counted again,
  // and the entry must come out the same.
  if (count.blockStartAwaitsLf && usable > 0 && bytes[0] == kLineFeed) {
    SetTableEntry(table, count.block, count.pieceStart + 1);
  }
  count.blockStartAwaitsLf = false;
  // An LF that completes a CR of the piece before is no byte of a row.
  if (usable > 0 && bytes[0] == kLineFeed && count.afterCr && count.lineRest == count.pieceStart) {
    ++count.lineRest;
  }
}

void EndTablePiece(TableCount& count, const char* bytes, size_t usable, size_t size) {
  if (usable == size && size > 0) {
    count.lastByte = bytes[size - 1];
    count.pieceStart += static_cast<int64_t>(size);
  }
}

size_t CountTablePiece(std::vector<int64_t>& table, TableCount& count, const char* bytes,
                       size_t usable, size_t size) {
  BeginTablePiece(table, count, bytes, usable);
  // The line ends of each chunk as bit masks: the block count goes from
  // one marked line end to the 240th, and the row rule of a wrapped
  // layout, and the telling of long lines of the plain one, from one line
  // end to the next.
  uint64_t masks[kMaskWords];
  bool afterCr = count.afterCr;
  for (size_t from = 0; from < usable; from += kChunkSize) {
    const size_t to = std::min(usable, from + kChunkSize);
    uint64_t emptyWords = 0;
    const int64_t ends = CountedLineEndMasks(bytes + from, to - from, afterCr, masks, emptyWords);
    const MarkedChunk chunk{bytes, from, to, usable, masks, ends, emptyWords};
    if (count.Wraps()) {
      CountWrappedChunk(table, count, chunk);
    } else {
      TellLongLines(count, chunk, ChunkLines::kAll);
      CountPlainChunk(table, count, chunk);
    }
  }
  count.afterCr = afterCr;
  EndTablePiece(count, bytes, usable, size);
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
  text.lastBlockLines = static_cast<int>(lines);
  text.longLines = count.longLines;
}
