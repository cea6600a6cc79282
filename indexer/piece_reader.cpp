/*
 * Reads a text ahead of the pass that uses it, on a thread of its own, in pieces that lie in a
 * fixed set of slots. A slot goes from the free list to the reader, through the ring of ready
 * pieces to the pass, and back to the free list when the pass asks for its next piece. The mutex
 * guards these moves, while the reading and counting run outside it. Stopping joins the thread
 * first and then sets the file back to where the pass had got.
 */
#include "indexer/piece_reader.h"

#include <algorithm>
#include <stdexcept>

#include "indexer/page_bits.h"
#include "text/line_count.h"
#include "text/line_ends.h"

// Reads from where the file stands, so the handle must already be at start; start itself serves
// only to work out sizes and positions. whole is set on the last path alone, and Read stops after
// a piece without it.
PieceRead ReadTextPiece(const PieceSource& source, int64_t start, char* bytes,
                        std::vector<int64_t>& table, TableCount& count) {
  FilePrimitives& files = *source.files;
  PieceRead read;
  read.bytes = bytes;
  read.start = start;
  read.size = static_cast<size_t>(std::min<int64_t>(kOnePassReadSize, source.end - start));
  const size_t got = files.ReadBytes(source.handle, bytes, read.size);
  if (files.FileError()) {
    if (!source.makeTable) {
      read.consistent = false;
      return read;
    }
    // Only the chunks read whole count, as they would for the table pass.
    const size_t size = read.size;
    read.size = got / kChunkSize * kChunkSize;
    CountTablePiece(table, count, bytes, read.size, size);
    read.failedAt = start + static_cast<int64_t>(got);
    return read;
  }
  if (source.makeTable) CountTablePiece(table, count, bytes, read.size, read.size);
  const int64_t pieceEnd = start + static_cast<int64_t>(read.size);
  // A last byte of 0x80 or more may belong to a character that goes on in the next piece, so a few
  // bytes more are read behind this one.
  if (source.unicode && pieceEnd < source.end &&
      static_cast<uint8_t>(bytes[read.size - 1]) >= 0x80) {
    const size_t wanted =
        static_cast<size_t>(std::min<int64_t>(kOnePassLookAhead, source.end - pieceEnd));
    read.lookAhead = files.ReadBytes(source.handle, bytes + read.size, wanted);
    bool failed = files.FileError();
    if (!failed) {
      // The bytes looked at belong to the next piece too; without going back, its read would start
      // past them.
      files.SeekFile(source.handle, pieceEnd);
      failed = files.FileError();
    }
    if (failed) {
      // The table pass would fail at the chunk after this piece.
      if (source.makeTable) read.failedAt = pieceEnd + static_cast<int64_t>(read.lookAhead);
      read.consistent = source.makeTable;
      read.lookAhead = 0;
      return read;
    }
  }
  read.whole = true;
  return read;
}

PieceReader::PieceReader(const PieceSource& source, std::vector<int64_t> table,
                         const TableCount& count)
    : source_(source), table_(std::move(table)), count_(count) {
  // The reader's table never needs more room than a text of that length
  // can have blocks, nor a piece more entries than blocks can begin in it.
  if (source.makeTable) table_.reserve(static_cast<size_t>(PageBits::MostBlocks(source.end)) + 3);
  free_.reserve(kSlots);
  for (Slot& slot : slots_) {
    slot.bytes.reset(new char[kOnePassReadSize + kOnePassLookAhead]);
    slot.lineEnds.reset(new uint64_t[kOnePassReadSize / 64 + 1]);
    if (source.makeTable) slot.read.entries.reserve(kOnePassReadSize / kLinesPerBlock + 3);
    free_.push_back(&slot);
  }
  // Started last, because Read takes slots and fills the table at once.
  thread_ = std::thread([this] { Read(); });
}

PieceReader::~PieceReader() {
  Stop();
}

// Runs on the reader's thread without the lock: the slot is then in neither list, so the pass
// cannot reach it. The entries are moved out and back because the assignment of the new piece
// would drop their reserved room.
void PieceReader::ReadInto(Slot& slot, int64_t start) {
  // Taken before the piece is counted, since counting moves count_ on. The pass gets a copy of the
  // table from this entry on, never the table the reader is still extending.
  const size_t entryBefore = std::min(static_cast<size_t>(count_.block), table_.size());
  std::vector<int64_t> entries = std::move(slot.read.entries);
  slot.read = ReadTextPiece(source_, start, slot.bytes.get(), table_, count_);
  PieceRead& read = slot.read;
  read.entries = std::move(entries);
  read.entries.clear();
  if (source_.makeTable) {
    read.firstEntry = static_cast<int>(entryBefore);
    read.entries.insert(read.entries.end(),
                        table_.begin() + static_cast<std::ptrdiff_t>(entryBefore), table_.end());
    read.count = count_;
  }
  // Kept with the piece because later reads change the file's status; Stop puts it back from here.
  read.fileStatus = source_.files->fileStatus;
  read.lastErrno = source_.files->lastErrno;
  // Where the reader counts the table it has work enough: the pass then
  // marks the line ends itself.
  if (read.whole && !source_.makeTable) {
    // Carries over whether the piece before ended in a carriage return, as a CR LF pair may be
    // split between two pieces.
    bool afterCr = afterCr_;
    LineEndMasks(read.bytes, read.size, afterCr, slot.lineEnds.get());
    read.lineEnds = slot.lineEnds.get();
    afterCr_ = read.size > 0 && read.bytes[read.size - 1] == kCarriageReturn;
  }
}

void PieceReader::Read() {
  try {
    for (int64_t start = 0; start < source_.end;) {
      Slot* slot = nullptr;
      {
        std::unique_lock lock(mutex_);
        if (free_.empty() && !stopping_) {
          readerWaits_ = true;
          // Waits for kWakeAt free slots, not just one, so that the two threads wake each other
          // less often.
          changed_.wait(lock, [&] { return stopping_ || free_.size() >= kWakeAt; });
          readerWaits_ = false;
        }
        if (stopping_) break;
        slot = free_.back();
        free_.pop_back();
      }
      ReadInto(*slot, start);
      const bool goOn = slot->read.whole;
      start += static_cast<int64_t>(slot->read.size);
      bool wake = false;
      {
        const std::lock_guard lock(mutex_);
        // The ring cannot overflow, as there are only kSlots slots to put in it. With 8 slots, a
        // first of 6 and a count of 3 give place 1.
        ready_[(readyFirst_ + readyCount_) % kSlots] = slot;
        ++readyCount_;
        ++piecesRead_;
        // A piece that is not whole is the last one, so the pass is woken for it even when fewer
        // than kWakeAt are ready.
        wake = passWaits_ && (readyCount_ >= kWakeAt || !goOn);
      }
      if (wake) changed_.notify_all();
      if (!goOn) break;
    }
  } catch (...) {
    const std::lock_guard lock(mutex_);
    failure_ = std::current_exception();
  }
  {
    const std::lock_guard lock(mutex_);
    done_ = true;
  }
  changed_.notify_all();
}

// The piece returned stays valid only until the next call, which gives its slot back to the
// reader.
const PieceRead& PieceReader::Next() {
  std::unique_lock lock(mutex_);
  if (current_ != nullptr) {
    free_.push_back(current_);
    current_ = nullptr;
    if (readerWaits_ && free_.size() >= kWakeAt) changed_.notify_all();
  }
  if (readyCount_ == 0 && !done_) {
    passWaits_ = true;
    changed_.wait(lock, [&] { return readyCount_ > 0 || done_; });
    passWaits_ = false;
  }
  // Pieces still ready are handed out before a failure of the reader is thrown.
  if (readyCount_ == 0) {
    // The reader ended without the piece: it threw.
    const std::exception_ptr failure = failure_;
    // Stop locks the same mutex and joins a thread that may need it, so holding it here would
    // deadlock.
    lock.unlock();
    Stop();
    if (failure) std::rethrow_exception(failure);
    throw std::logic_error("the one pass asked for a piece past the text");
  }
  current_ = ready_[readyFirst_];
  readyFirst_ = (readyFirst_ + 1) % kSlots;
  --readyCount_;
  ++piecesTaken_;
  return current_->read;
}

void PieceReader::Stop() {
  // A second call, as from the destructor after Next has stopped the reader, finds no thread to
  // join and does nothing.
  if (!thread_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
  // The thread has been joined, so the counts and the file can be used without the lock.
  if (piecesRead_ == piecesTaken_) return;
  // The pieces read ahead are given up: the file is put back after the
  // last piece taken, with the status its reading left.
  FilePrimitives& files = *source_.files;
  const PieceRead* last = current_ != nullptr ? &current_->read : nullptr;
  files.SeekFile(source_.handle,
                 last != nullptr ? last->start + static_cast<int64_t>(last->size) : 0);
  // If the seek itself failed, its error stays in the file's status instead of being covered by
  // the older one.
  if (last != nullptr && !files.FileError()) {
    files.fileStatus = last->fileStatus;
    files.lastErrno = last->lastErrno;
  }
}
