#include "store/table_threads.h"

#include <algorithm>

#include "files/guarded_threads.h"
#include "files/mapped_file.h"
#include "store/table_chunks.h"
#include "text/line_count.h"

namespace {

// Four threads make the masks about as fast as the memory gives the text's
// bytes on the machines this was measured on; more gained nothing there.
constexpr int kMostThreads = 4;

}  // namespace

// What a thread counts of its part of a window: from its first line end
// on (the first part from the window's start), the lines that begin in
// the part, the last of them to its end wherever it ends.
struct TableThreads::Slice {
  size_t firstChunk = 0;
  size_t endChunk = 0;
  TableCount count;
  // Whether the part holds a line end: it then owns the line open at its
  // end, which the parts after it leave alone until their first line end.
  bool endsLine = false;
  bool afterCr = false;  // at the part's end
  std::vector<int64_t> rowStarts;
  // The line ends of its chunks and the rows noted in rowStarts.
  int64_t rowEnds = 0;
  // The block count over its chunks, from where the parts before leave it.
  TableCount blocks;
};

struct TableThreads::Counting {
  TableThreads& threads;
  std::vector<int64_t>& table;
  TableCount count;  // at the window's start, then at its end
  const char* bytes;
  size_t size;
  int parts;
  const MappedFile* mapped;
};

TableThreads::TableThreads(const TableSplit& split) : split_(split) {
  if (split_.threads == 0) split_.threads = std::min(kMostThreads, UsableProcessors());
}

TableThreads::~TableThreads() = default;

int TableThreads::ThreadsFor(size_t size) const {
  if (split_.threads <= 1) return 1;
  const size_t least = std::max<size_t>(split_.leastPerThread, kChunkSize);
  const size_t threads =
      std::min({size / least, ChunksIn(size), static_cast<size_t>(split_.threads)});
  return std::max(1, static_cast<int>(threads));
}

TableThreads::Window TableThreads::WindowFor(int64_t left, int64_t stop, size_t sequentialWindow,
                                             bool wraps) const {
  const auto window = static_cast<int64_t>(sequentialWindow);
  const Window one{static_cast<size_t>(std::min(left, window)), false};
  const int64_t wanted = std::min(left, stop);
  const size_t least = wraps ? split_.leastToShareWrapped : split_.leastToShare;
  if (split_.threads <= 1 || split_.window == 0 || wanted < static_cast<int64_t>(least)) {
    return one;
  }
  // A step ends where the windows of one thread would have ended it.
  const int64_t rounded = (wanted + window - 1) / window * window;
  const auto size =
      static_cast<size_t>(std::min({left, rounded, static_cast<int64_t>(split_.window)}));
  return ThreadsFor(size) > 1 ? Window{size, true} : one;
}

namespace {

// The chunk from chunk index c of the window, its masks made into masks.
MarkedChunk MakeChunk(const char* bytes, size_t size, size_t c, uint64_t* masks, bool& afterCr) {
  const size_t from = c * kChunkSize;
  const size_t to = std::min(size, from + kChunkSize);
  uint64_t emptyWords = 0;
  const int64_t ends = CountedLineEndMasks(bytes + from, to - from, afterCr, masks, emptyWords);
  return {bytes, from, to, size, masks, ends, emptyWords};
}

void LookAtLines(TableCount& count, const MarkedChunk& chunk, ChunkLines lines,
                 std::vector<int64_t>& rowStarts) {
  if (count.Wraps()) {
    NoteRowStarts(count, chunk, lines, rowStarts);
  } else {
    TellLongLines(count, chunk, lines);
  }
}

}  // namespace

void TableThreads::CountPart(void* context, int p) {
  Counting& window = *static_cast<Counting*>(context);
  TableThreads& self = window.threads;
  Slice& part = self.parts_[static_cast<size_t>(p)];
  const size_t chunks = ChunksIn(window.size);
  const size_t first = part.firstChunk;
  const size_t end = part.endChunk;
  part.count = window.count;
  // The long lines of the count so far are the first part's to carry.
  if (p > 0) part.count.longLines = 0;
  part.rowStarts.clear();
  part.endsLine = false;
  int64_t lineEnds = 0;
  ChunkLines lines = p == 0 ? ChunkLines::kAll : ChunkLines::kAfterFirstEnd;
  bool afterCr =
      p == 0 ? window.count.afterCr : window.bytes[first * kChunkSize - 1] == kCarriageReturn;
  for (size_t c = first; c < end; ++c) {
    const MarkedChunk chunk =
        MakeChunk(window.bytes, window.size, c, self.masks_.get() + c * kMaskWords, afterCr);
    self.ends_[c] = chunk.ends;
    self.emptyWords_[c] = chunk.emptyWords;
    lineEnds += chunk.ends;
    LookAtLines(part.count, chunk, lines, part.rowStarts);
    if (chunk.ends > 0) {
      lines = ChunkLines::kAll;
      part.endsLine = true;
    }
  }
  part.afterCr = afterCr;
  // The rows it ends: its line ends, and the rows that end inside its lines
  // (some of them, of its last line, in the bytes of the next parts).
  if (lines != ChunkLines::kAll) {
    part.rowEnds = lineEnds + static_cast<int64_t>(part.rowStarts.size());
    return;
  }
  // The part's last line runs on into the next parts' bytes: their masks
  // are being made by other threads, so it makes its own as far as the
  // line goes, most often a few bytes.
  uint64_t masks[kMaskWords];
  for (size_t c = end; c < chunks; ++c) {
    const MarkedChunk chunk = MakeChunk(window.bytes, window.size, c, masks, afterCr);
    LookAtLines(part.count, chunk, ChunkLines::kOpenLineOnly, part.rowStarts);
    if (chunk.ends > 0) break;
  }
  part.rowEnds = lineEnds + static_cast<int64_t>(part.rowStarts.size());
}

void TableThreads::CountPartBlocks(void* context, int p) {
  Counting& window = *static_cast<Counting*>(context);
  TableThreads& self = window.threads;
  Slice& part = self.parts_[static_cast<size_t>(p)];
  TableCount& count = part.blocks;
  const std::vector<int64_t>& rowStarts = part.rowStarts;
  size_t r = 0;
  for (size_t c = part.firstChunk; c < part.endChunk; ++c) {
    const size_t from = c * kChunkSize;
    const size_t to = std::min(window.size, from + kChunkSize);
    const MarkedChunk chunk{window.bytes,
                            from,
                            to,
                            window.size,
                            self.masks_.get() + c * kMaskWords,
                            self.ends_[c],
                            self.emptyWords_[c]};
    if (!count.Wraps()) {
      CountPlainChunk(window.table, count, chunk);
      continue;
    }
    // The rows that begin in this chunk's bytes, after its line ends or
    // among them.
    const int64_t chunkEnd = count.pieceStart + static_cast<int64_t>(to);
    size_t n = 0;
    while (r + n < rowStarts.size() && rowStarts[r + n] < chunkEnd) ++n;
    CountWrappedRows(window.table, count, chunk, rowStarts.data() + r, n);
    r += n;
  }
  // The rows of the part's last line that lie in the next parts' bytes,
  // before their first line end.
  RowCounter rows(&window.table, count);
  for (; r < rowStarts.size(); ++r) rows.RowEnded(rowStarts[r]);
  // The part's bytes are not looked at again but for a CR's LF at the
  // start of the next part, which is mapped in again if it has gone.
  if (window.mapped != nullptr) {
    const size_t from = part.firstChunk * kChunkSize;
    const size_t to = std::min(window.size, part.endChunk * kChunkSize);
    window.mapped->Release(count.pieceStart + static_cast<int64_t>(from), to - from);
  }
}

void TableThreads::StartPartBlocks(Counting& window) {
  // Each part's blocks begin where the line ends and rows of the parts
  // before it leave the count; the table is made long enough for them all
  // first, so that the threads only set entries in it.
  int64_t lines = window.count.lines;
  for (size_t p = 0; p < static_cast<size_t>(window.parts); ++p) {
    Slice& part = parts_[p];
    part.blocks = window.count;
    part.blocks.block = window.count.block + static_cast<int>(lines / kLinesPerBlock);
    part.blocks.lines = lines % kLinesPerBlock;
    part.blocks.blockStartAwaitsLf = false;
    lines += part.rowEnds;
  }
  const int64_t lastBlock = window.count.block + lines / kLinesPerBlock;
  const auto lastEntry = static_cast<size_t>(lastBlock);
  if (window.table.size() < lastEntry + 1) window.table.resize(lastEntry + 1, 0);
}

void TableThreads::EndWindow(void* context) {
  Counting& window = *static_cast<Counting*>(context);
  TableThreads& self = window.threads;
  TableCount& count = window.count;
  const auto parts = static_cast<size_t>(window.parts);
  const TableCount& last = self.parts_[parts - 1].blocks;
  count.block = last.block;
  count.lines = last.lines;
  count.blockStartAwaitsLf = last.blockStartAwaitsLf;
  // The open line is that of the last part that holds a line end, or the
  // first part's, which carried on the line open before the window.
  size_t owner = 0;
  count.longLines = 0;
  for (size_t p = 0; p < parts; ++p) {
    const Slice& part = self.parts_[p];
    count.longLines += part.count.longLines;
    if (part.endsLine) owner = p;
  }
  const TableCount& open = self.parts_[owner].count;
  count.rows = open.rows;
  count.lineRest = open.lineRest;
  count.lineFed = open.lineFed;
  count.lineTold = open.lineTold;
  count.afterCr = self.parts_[parts - 1].afterCr;
  EndTablePiece(count, window.bytes, window.size, window.size);
}

bool TableThreads::CountWindow(std::vector<int64_t>& table, TableCount& count, const char* bytes,
                               size_t size, const MappedFile* mapped) {
  if (!threads_) threads_ = std::make_unique<GuardedThreads>(std::max(1, split_.threads));
  // The system may have given fewer threads than asked for: the window is
  // then shared among those there are.
  const int parts = std::min(ThreadsFor(size), threads_->Threads());
  const size_t chunks = ChunksIn(size);
  if (chunks_ < chunks) {
    chunks_ = chunks;
    masks_.reset(new uint64_t[chunks * kMaskWords]);
    ends_.reset(new int64_t[chunks]);
    emptyWords_.reset(new uint64_t[chunks]);
  }
  if (parts_.size() < static_cast<size_t>(parts)) parts_.resize(static_cast<size_t>(parts));
  for (size_t p = 0; p < static_cast<size_t>(parts); ++p) {
    parts_[p].firstChunk = chunks * p / static_cast<size_t>(parts);
    parts_[p].endChunk = chunks * (p + 1) / static_cast<size_t>(parts);
  }
  Counting window{*this, table, count, bytes, size, parts, mapped};
  const bool begun = threads_->RunHere(
      [](void* context) {
        Counting& w = *static_cast<Counting*>(context);
        BeginTablePiece(w.table, w.count, w.bytes, w.size);
      },
      &window);
  if (!begun || !threads_->Run(parts, CountPart, &window)) return false;
  StartPartBlocks(window);
  if (!threads_->Run(parts, CountPartBlocks, &window) || !threads_->RunHere(EndWindow, &window)) {
    return false;
  }
  count = window.count;
  return true;
}
