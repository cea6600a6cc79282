// A table read from an index file is trusted only as far as the text
// confirms it. An index file newer than its text may still hold a table
// of other lines (crafted, or shipped beside a text it was not made
// from): one whose blocks start at line ends but not 240 lines apart
// would put lines where no page shows them. So every block is counted by
// the table's own line rule when it is first loaded, and the first block
// that does not hold its lines makes the table invalid: it is rebuilt from
// the text at once.

#include <algorithm>
#include <array>
#include <memory>

#include "store/paged_text.h"
#include "store/table_count.h"

namespace {

constexpr size_t kPieceSize = size_t{64} * 1024;

// Counts the lines of block k from its start, through the byte after its
// end (which tells whether an LF after a CR at its end belongs to it).
// The count notes in table where block k + 1 begins, the one entry it
// writes, once it gets there. False when the text cannot be read there:
// nothing is then confirmed.
bool CountBlock(const PagedText& text, FilePrimitives& files, int k, TableCount& count,
                std::array<int64_t, kMaxBlocks + 2>& table) {
  const int64_t start = text.blockTable[k];
  const int64_t end = std::min(text.textLength, text.blockTable[k + 1] + 1);
  count = TableCount{};
  count.pieceStart = start;
  count.block = k;
  auto piece = std::make_unique<char[]>(kPieceSize);
  const int handle = text.textFile.get();
  while (count.pieceStart < end && !count.Capped()) {
    const size_t size = static_cast<size_t>(
        std::min<int64_t>(static_cast<int64_t>(kPieceSize), end - count.pieceStart));
    if (files.ReadBytesAt(handle, piece.get(), size, count.pieceStart) != size) return false;
    CountTablePiece(table.data(), count, piece.get(), size, size);
    // The count of a block is over once the next block has begun.
    if (count.block > k) break;
  }
  return true;
}

}  // namespace

bool BlockHoldsItsLines(const PagedText& text, FilePrimitives& files, int k) {
  TableCount count;
  std::array<int64_t, kMaxBlocks + 2> table;
  if (!CountBlock(text, files, k, count, table)) return true;
  if (k < text.lastBlock) {
    // 240 lines, the next block starting where the table says.
    return count.block == k + 1 && table[k + 1] == text.blockTable[k + 1];
  }
  if (count.Capped()) {
    // The last of 735 blocks is full; what follows is never shown, and the
    // table ends with the chunk of its last line end.
    return text.lastPage == kLastPageGroup &&
           text.blockTable[k + 1] == CapChunkEnd(count, text.textLength);
  }
  // The last block ends with the text, with fewer than 240 lines (a 240th
  // would begin a block of its own), in the table's last page group.
  if (count.block != k || text.blockTable[k + 1] != text.textLength) return false;
  int64_t lines = count.lines;
  if (count.pieceStart > text.blockTable[k] && count.lastByte != kCarriageReturn &&
      count.lastByte != kLineFeed) {
    ++lines;
  }
  return lines < kLinesPerBlock && lines / kLinesPerPage == text.lastPage;
}

bool RebuildUnconfirmedTable(PagedText& text, FilePrimitives& files) {
  if (!text.tableUnconfirmed) return false;
  text.tableUnconfirmed = false;
  text.confirmedBlocks.reset();
  // The file told of other lines: it is no longer the index in use, and no
  // bookmark is written to it.
  text.indexFile.Reset();
  text.Events().IndexInvalid();
  if (!BuildBlockTable(text, files)) throw TextReadFailure{files.FailureText()};
  ++text.tableRebuilds;
  return true;
}

void ConfirmBlock(PagedText& text, FilePrimitives& files, int k) {
  if (!text.tableUnconfirmed || text.confirmedBlocks[static_cast<size_t>(k)]) return;
  if (BlockHoldsItsLines(text, files, k)) {
    text.confirmedBlocks[static_cast<size_t>(k)] = true;
  } else {
    RebuildUnconfirmedTable(text, files);
  }
}

void ConfirmWholeTable(PagedText& text, FilePrimitives& files) {
  for (int k = 1; k <= text.lastBlock && text.tableUnconfirmed; ++k) ConfirmBlock(text, files, k);
}
