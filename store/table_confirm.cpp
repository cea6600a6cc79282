// A table read from an index file is trusted only as far as the text
// confirms it. An index file newer than its text may still hold a table
// of other lines (crafted, or shipped beside a text it was not made
// from): one whose blocks start at line ends but not 240 lines apart
// would put lines where no page shows them. So every block is counted by
// the table's own line rule when it is first loaded, and the first block
// that does not hold its lines makes the table invalid: it is rebuilt from
// the text at once.

#include <algorithm>
#include <memory>
#include <vector>

#include "store/paged_text.h"
#include "store/table_count.h"

namespace {

constexpr size_t kPieceSize = size_t{64} * 1024;

// Counts the lines of block k from start up to end at the most, and stops
// once block k + 1 has begun; the count notes in table where that is.
// False when the text cannot be read there.
bool CountBlockFrom(const PagedText& text, FilePrimitives& files, int k, int64_t start, int64_t end,
                    TableCount& count, std::vector<int64_t>& table) {
  count = TableCount{};
  count.pieceStart = start;
  count.block = k;
  auto piece = std::make_unique<char[]>(kPieceSize);
  const int handle = text.textFile.get();
  while (count.pieceStart < end) {
    const size_t size = static_cast<size_t>(
        std::min<int64_t>(static_cast<int64_t>(kPieceSize), end - count.pieceStart));
    if (files.ReadBytesAt(handle, piece.get(), size, count.pieceStart) != size) return false;
    CountTablePiece(table, count, piece.get(), size, size);
    // The count of a block is over once the next block has begun.
    if (count.block > k) break;
  }
  return true;
}

// Counts the lines of block k from its start, through the byte after its
// end (which tells whether an LF after a CR at its end belongs to it).
// False when the text cannot be read there: nothing is then confirmed.
bool CountBlock(const PagedText& text, FilePrimitives& files, int k, TableCount& count,
                std::vector<int64_t>& table) {
  return CountBlockFrom(text, files, k, text.blockTable[k],
                        std::min(text.textLength, text.blockTable[k + 1] + 1), count, table);
}

}  // namespace

bool BlockHoldsItsLines(const PagedText& text, FilePrimitives& files, int k) {
  TableCount count;
  // Room for entry k + 1; a piece that reaches further grows it.
  std::vector<int64_t> table(static_cast<size_t>(k) + 2, 0);
  if (!CountBlock(text, files, k, count, table)) return true;
  if (k < text.lastBlock) {
    // 240 lines, the next block starting where the table says.
    return count.block == k + 1 && table[static_cast<size_t>(k) + 1] == text.blockTable[k + 1];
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

int64_t NextBlockStart(const PagedText& text, FilePrimitives& files, int64_t start) {
  TableCount count;
  std::vector<int64_t> table(3, 0);
  if (!CountBlockFrom(text, files, 1, start, text.textLength, count, table)) return -1;
  if (count.block > 1) {
    // A CR that ended the piece may have its LF at the start of the next.
    char next = 0;
    if (count.blockStartAwaitsLf && table[2] < text.textLength &&
        files.ReadBytesAt(text.textFile.get(), &next, 1, table[2]) == 1 && next == kLineFeed) {
      return table[2] + 1;
    }
    return table[2];
  }
  // A 240th line that ends with the text, without a line end, opens an
  // empty block at the text's end, as in the pass.
  const bool lastLineOpen =
      count.pieceStart > start && count.lastByte != kCarriageReturn && count.lastByte != kLineFeed;
  if (count.lines + (lastLineOpen ? 1 : 0) == kLinesPerBlock) return text.textLength;
  return -1;
}

bool RebuildUnconfirmedTable(PagedText& text, FilePrimitives& files) {
  if (!text.tableUnconfirmed) return false;
  text.tableUnconfirmed = false;
  text.confirmedBlocks.clear();
  // The file told of other lines: it is no longer the index in use, and no
  // bookmark is written to it.
  text.indexFile.Reset();
  text.Events().IndexInvalid();
  if (!BuildBlockTable(text, files)) throw TextReadFailure{files.FailureText()};
  ++text.tableRebuilds;
  return true;
}

void ConfirmBlock(PagedText& text, FilePrimitives& files, int k) {
  if (!text.tableUnconfirmed) return;
  std::vector<bool>& confirmed = text.confirmedBlocks;
  const size_t entry = static_cast<size_t>(k);
  if (confirmed.size() < text.blockTable.size()) confirmed.resize(text.blockTable.size(), false);
  if (confirmed[entry]) return;
  if (BlockHoldsItsLines(text, files, k)) {
    confirmed[entry] = true;
  } else {
    RebuildUnconfirmedTable(text, files);
  }
}

void ConfirmWholeTable(PagedText& text, FilePrimitives& files) {
  for (int k = 1; k <= text.lastBlock && text.tableUnconfirmed; ++k) ConfirmBlock(text, files, k);
}
