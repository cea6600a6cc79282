// The table pass: one sequential read of the text that notes where every
// block of 240 lines begins, and the spinner that its chunks and the
// scans' blocks turn.

#include <algorithm>
#include <memory>

#include "files/mapped_file.h"
#include "store/paged_text.h"
#include "store/table_count.h"
#include "store/table_threads.h"

namespace {

// The spinner turns once every 32 chunks of the table pass, and once
// every 8 blocks that a scan's file pass reads.
constexpr int kTableSpinnerPeriod = 32;
constexpr int kScanSpinnerPeriod = 8;
// The text is looked at in place, through a mapping, a window of 256
// chunks (1 MiB) at a time, each given back once counted; that saves
// copying it out. From a window that cannot be looked at so (the file was
// cut short since its length was taken, or cannot be mapped at all) on,
// it is read in pieces of 16 chunks (64 KiB, which stay in the processor's
// cache while they are counted). Either way the spinner still counts
// chunks, and a short read still fails at the chunk that came up short, so the table and
// the screen are those of a chunk-by-chunk pass.
constexpr size_t kWindowSize = size_t{256} * kChunkSize;
constexpr size_t kChunksPerRead = 16;
constexpr size_t kReadSize = kChunksPerRead * kChunkSize;

// The next window of size bytes counted in the mapping of the text. False,
// with state as it was, when the file no longer holds all of the window,
// before or after it was counted: a cut file shows zero bytes for what it
// lost of its last page instead of failing.
bool CountMappedWindow(PagedText& paged, TableCount& state, const MappedFile& text, int handle,
                       TableThreads::Window window, TableThreads& threads) {
  const size_t size = window.size;
  const int64_t windowEnd = state.pieceStart + static_cast<int64_t>(size);
  if (OpenFileSize(handle) < windowEnd) return false;
  if (window.shared) {
    TableCount count = state;
    if (!threads.CountWindow(paged.blockTable, count, text.Bytes() + state.pieceStart, size,
                             &text) ||
        OpenFileSize(handle) < windowEnd) {
      return false;
    }
    state = count;
    return true;
  }
  struct Visit {
    PagedText& paged;
    TableCount state;
    const char* bytes;
    size_t size;
  } visit{paged, state, text.Bytes() + state.pieceStart, size};
  const bool whole = RunGuarded(
      [](void* context) {
        Visit& v = *static_cast<Visit*>(context);
        CountTablePiece(v.paged.blockTable, v.state, v.bytes, v.size, v.size);
      },
      &visit);
  if (!whole || OpenFileSize(handle) < windowEnd) return false;
  state = visit.state;
  return true;
}

// The spinner steps over the chunks of a window counted from from to to as
// it did for windows of one thread, once a window of kWindowSize, so that
// it turns alike.
void StepSpinnerOver(PagedText& text, int64_t from, int64_t to) {
  const auto unit = static_cast<int64_t>(kWindowSize);
  for (int64_t at = from; at < to;) {
    const int64_t next = std::min(to, (at / unit + 1) * unit);
    StepSpinner(text, StoreWork::kTablePass, (next - at + kChunkSize - 1) / kChunkSize);
    at = next;
  }
}

}  // namespace

void StepSpinner(PagedText& text, StoreWork work, int64_t steps) {
  const int period = work == StoreWork::kTablePass ? kTableSpinnerPeriod : kScanSpinnerPeriod;
  if (text.spinner.Step(period, steps)) text.Events().SpinnerTurned(work, text.spinner.Mark());
}

StoreEvents& QuietStoreEvents() {
  static StoreEvents quiet;
  return quiet;
}

void ReportTablePass(PagedText& text) {
  text.spinner.index = 0;
  text.Events().WorkStarted(StoreWork::kTablePass);
}

void StartTablePass(PagedText& text, FilePrimitives& files) {
  ReportTablePass(text);
  // The text open since start-up, read from its start; a text that could
  // not be opened has no handle, and the first read fails.
  files.SeekFile(text.textFile.get(), 0);
  text.Events().FilePassStarted(StoreWork::kTablePass);
  PagedText::TablePass& pass = text.tableCount;
  pass.count = TableCountFor(text);
  pass.counting = true;
  pass.readsPieces = false;
}

bool CountTableOn(PagedText& text, FilePrimitives& files, int64_t bytes) {
  PagedText::TablePass& pass = text.tableCount;
  if (!pass.counting) return true;
  auto stepSpinner = [&](size_t chunks) {
    StepSpinner(text, StoreWork::kTablePass, static_cast<int64_t>(chunks));
  };
  const int handle = text.textFile.get();
  TableCount& state = pass.count;
  const int64_t stop =
      bytes >= text.textLength - state.pieceStart ? text.textLength : state.pieceStart + bytes;
  // The mapping is made again for every step: that costs one call, and a
  // text cut short since the last step is seen as it is now.
  const MappedFile mapped(handle, pass.readsPieces ? 0 : text.textLength);
  TableThreads threads(pass.split);
  std::unique_ptr<char[]> piece;
  while (state.pieceStart < stop) {
    const int64_t left = text.textLength - state.pieceStart;
    bool sought = true;
    if (!pass.readsPieces) {
      const int64_t windowStart = state.pieceStart;
      const TableThreads::Window window =
          threads.WindowFor(left, stop - windowStart, kWindowSize, state.Wraps());
      const bool counted =
          mapped.Valid() && CountMappedWindow(text, state, mapped, handle, window, threads);
      mapped.Release(windowStart, window.size);
      if (counted) {
        StepSpinnerOver(text, windowStart, state.pieceStart);
        continue;
      }
      // From here on the text is read, from where the windows ended.
      pass.readsPieces = true;
      files.SeekFile(handle, state.pieceStart);
      sought = !files.FileError();
    }
    if (!piece) piece.reset(new char[kReadSize]);
    const size_t size = static_cast<size_t>(std::min<int64_t>(kReadSize, left));
    const size_t got = sought ? files.ReadBytes(handle, piece.get(), size) : 0;
    const bool failed = !sought || files.FileError();
    // After a short read only the chunks read whole count: a chunk-by-chunk
    // pass would have failed at the first one that came up short.
    const size_t usable = failed ? got / kChunkSize * kChunkSize : size;
    const size_t chunks = CountTablePiece(text.blockTable, state, piece.get(), usable, size);
    stepSpinner(chunks + (failed ? 1 : 0));
    // The failure stays in the file status for the caller's message.
    if (failed) {
      pass.counting = false;
      return false;
    }
  }
  SetTableEnd(text, state, state.pieceStart);
  if (state.pieceStart < text.textLength) {
    // The lines so far, a last line not yet ended counted as one, are the
    // table until the rest is counted; the long lines are told once the
    // count is whole.
    text.longLines = -1;
    return true;
  }
  pass.counting = false;
  return true;
}

bool BuildBlockTable(PagedText& text, FilePrimitives& files) {
  StartTablePass(text, files);
  return CountTableOn(text, files, text.textLength);
}
