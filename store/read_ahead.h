#pragma once
// Reading a stretch of the text forward in large pieces while handing out
// small overlapping spans of it.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_primitives.h"
#include "store/paged_text.h"

// A stretch of the text file read ahead in pieces that grow from 16 KiB to
// 256 KiB, for the scan's file pass: a pass that soon meets a candidate
// reads little more than it looks at, a long one makes few reads. Each
// window is handed out where its bytes lie in the buffer, the carried tail
// in front of them, so nothing is copied window by window.
class ReadAhead {
 public:
  ReadAhead(FilePrimitives& files, int handle, int64_t from, int64_t end)
      : files_(files), handle_(handle), bufferStart_(from), end_(end) {}

  // The bytes of the file from offset from up to offset to, fewer where the
  // file ends sooner (it was cut since the table was made). Calls go
  // forward: from never lies before an earlier call's from, nor to after
  // the end given at the start, and to - from is at most 16 KiB.
  std::string_view Bytes(int64_t from, int64_t to) {
    if (to > BufferEnd() && !shortRead_) Refill(from);
    const int64_t begin = std::min(from, BufferEnd());
    const int64_t stop = std::min(to, BufferEnd());
    if (stop <= begin) return {};
    return {buffer_.data() + (begin - bufferStart_), static_cast<size_t>(stop - begin)};
  }

 private:
  static constexpr size_t kFirstRead = size_t{4} * kChunkSize;
  static constexpr size_t kLargestRead = size_t{64} * kChunkSize;

  int64_t BufferEnd() const { return bufferStart_ + static_cast<int64_t>(filled_); }

  // Keeps the bytes from offset keepFrom on and reads the next piece behind
  // them. A read that comes up short ends the reading: the file ends there.
  void Refill(int64_t keepFrom) {
    const size_t kept = keepFrom < BufferEnd() ? static_cast<size_t>(BufferEnd() - keepFrom) : 0;
    if (kept > 0) std::memmove(buffer_.data(), buffer_.data() + (filled_ - kept), kept);
    bufferStart_ = BufferEnd() - static_cast<int64_t>(kept);
    filled_ = kept;
    const size_t size =
        static_cast<size_t>(std::min(static_cast<int64_t>(nextRead_), end_ - BufferEnd()));
    if (size == 0) return;
    if (buffer_.size() < kept + size) buffer_.resize(kept + size);
    filled_ += files_.ReadBytes(handle_, buffer_.data() + kept, size);
    shortRead_ = files_.FileError();
    if (shortRead_) failure_ = files_.FailureText();
    nextRead_ = std::min(2 * nextRead_, kLargestRead);
  }

  // True once a read came up short or failed; the file status of that read
  // is then in failure().
 public:
  bool ShortRead() const { return shortRead_; }
  const std::string& failure() const { return failure_; }

 private:
  FilePrimitives& files_;
  std::string failure_;
  int handle_;
  std::vector<char> buffer_;
  int64_t bufferStart_;  // the file offset of buffer_[0]
  size_t filled_ = 0;
  int64_t end_;
  size_t nextRead_ = kFirstRead;
  bool shortRead_ = false;
};
