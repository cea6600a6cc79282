#include "indexer/piece_reader.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "indexer/page_bits.h"
#include "text/line_count.h"
#include "text/line_ends.h"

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
  if (source.unicode && pieceEnd < source.end &&
      static_cast<uint8_t>(bytes[read.size - 1]) >= 0x80) {
    const size_t wanted =
        static_cast<size_t>(std::min<int64_t>(kOnePassLookAhead, source.end - pieceEnd));
    read.lookAhead = files.ReadBytes(source.handle, bytes + read.size, wanted);
    bool failed = files.FileError();
    if (!failed) {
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
    : source_(source), table_(std::move(table)), count_(count), mapped_(source.handle, source.end) {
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
  thread_ = std::thread([this] { Read(); });
}

PieceReader::~PieceReader() {
  Stop();
}

// Copies the piece at start out of the mapping, with the bytes of a
// character after it, and counts it as ReadTextPiece would; false, with
// nothing counted, when the file no longer holds them all, before or after
// the copy (a cut file shows zero bytes for what it lost of its last page).
bool PieceReader::CopyMapped(Slot& slot, int64_t start) {
  if (readsFile_ || !mapped_.Valid()) return false;
  const size_t size = static_cast<size_t>(std::min<int64_t>(kOnePassReadSize, source_.end - start));
  const int64_t pieceEnd = start + static_cast<int64_t>(size);
  const size_t after = static_cast<size_t>(
      std::min<int64_t>(source_.unicode ? kOnePassLookAhead : 0, source_.end - pieceEnd));
  const int64_t copyEnd = pieceEnd + static_cast<int64_t>(after);
  if (OpenFileSize(source_.handle) < copyEnd) return false;
  struct Copy {
    char* to;
    const char* from;
    size_t size;
  } copy{slot.bytes.get(), mapped_.Bytes() + start, size + after};
  const bool whole = RunGuarded(
      [](void* context) {
        const Copy& c = *static_cast<const Copy*>(context);
        std::memcpy(c.to, c.from, c.size);
      },
      &copy);
  if (!whole || OpenFileSize(source_.handle) < copyEnd) return false;
  // What was copied is given back a megabyte at a time.
  constexpr int64_t kReleaseEvery = int64_t{1} << 20;
  if (pieceEnd - releasedTo_ >= kReleaseEvery || pieceEnd == source_.end) {
    mapped_.Release(releasedTo_, static_cast<size_t>(pieceEnd - releasedTo_));
    releasedTo_ = pieceEnd;
  }
  PieceRead& read = slot.read;
  read = PieceRead{};
  read.bytes = slot.bytes.get();
  read.start = start;
  read.size = size;
  if (source_.makeTable) CountTablePiece(table_, count_, read.bytes, size, size);
  if (after > 0 && static_cast<uint8_t>(read.bytes[size - 1]) >= 0x80) read.lookAhead = after;
  read.whole = true;
  read.fileStatus = file_status::kOk;
  read.mapped = true;
  return true;
}

void PieceReader::ReadInto(Slot& slot, int64_t start) {
  const size_t entryBefore = std::min(static_cast<size_t>(count_.block), table_.size());
  std::vector<int64_t> entries = std::move(slot.read.entries);
  if (!CopyMapped(slot, start)) {
    bool sought = true;
    if (!readsFile_) {
      // From here on the text is read, from this piece on.
      readsFile_ = true;
      source_.files->SeekFile(source_.handle, start);
      sought = !source_.files->FileError();
    }
    if (sought) {
      slot.read = ReadTextPiece(source_, start, slot.bytes.get(), table_, count_);
    } else {
      // As a read that got nothing.
      slot.read = PieceRead{};
      slot.read.bytes = slot.bytes.get();
      slot.read.start = start;
      slot.read.size =
          static_cast<size_t>(std::min<int64_t>(kOnePassReadSize, source_.end - start));
      slot.read.consistent = source_.makeTable;
      if (source_.makeTable) {
        CountTablePiece(table_, count_, slot.read.bytes, 0, slot.read.size);
        slot.read.size = 0;
        slot.read.failedAt = start;
      }
    }
  }
  PieceRead& read = slot.read;
  read.entries = std::move(entries);
  read.entries.clear();
  if (source_.makeTable) {
    read.firstEntry = static_cast<int>(entryBefore);
    read.entries.insert(read.entries.end(),
                        table_.begin() + static_cast<std::ptrdiff_t>(entryBefore), table_.end());
    read.count = count_;
  }
  if (!read.mapped) {
    read.fileStatus = source_.files->fileStatus;
    read.lastErrno = source_.files->lastErrno;
  }
  if (read.whole) {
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
        ready_[(readyFirst_ + readyCount_) % kSlots] = slot;
        ++readyCount_;
        ++piecesRead_;
        wake = passWaits_;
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
  if (readyCount_ == 0) {
    // The reader ended without the piece: it threw.
    const std::exception_ptr failure = failure_;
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
  if (!thread_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
  const bool lastMapped = current_ != nullptr && current_->read.mapped;
  if (piecesRead_ == piecesTaken_ && !lastMapped) return;
  // The pieces read ahead are given up, and pieces copied from the mapping
  // moved no file position: the file is put back after the last piece
  // taken, with the status its reading left.
  FilePrimitives& files = *source_.files;
  const PieceRead* last = current_ != nullptr ? &current_->read : nullptr;
  files.SeekFile(source_.handle,
                 last != nullptr ? last->start + static_cast<int64_t>(last->size) : 0);
  if (last != nullptr && !files.FileError()) {
    files.fileStatus = last->fileStatus;
    files.lastErrno = last->lastErrno;
  }
}
