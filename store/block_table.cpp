// The table pass: one sequential read of the text that notes where every
// block of 240 lines begins, and the spinner it shows once per 4,096-byte
// chunk.

#include <algorithm>
#include <memory>

#include "console/text_screen.h"
#include "store/line_count.h"
#include "store/line_ends.h"
#include "store/paged_text.h"

namespace {

constexpr int kMessageRow = 25;
constexpr int kTableSpinnerPeriod = 32;
constexpr uint8_t kMessageAttribute = 7;
constexpr std::string_view kBuildingMessage = "Building Page Index, Please wait ... ";
// The text is read in pieces of 16 chunks (64 KiB, which stay in the
// processor's cache while they are counted), far fewer reads than one per
// chunk. The spinner still counts chunks, the cap still ends the table at
// the end of its chunk, and a short read still fails at the chunk that
// came up short, so the table and the screen are those of a chunk-by-chunk
// pass.
constexpr size_t kChunksPerRead = 16;
constexpr size_t kReadSize = kChunksPerRead * kChunkSize;

size_t ChunksIn(size_t bytes) {
  return (bytes + kChunkSize - 1) / kChunkSize;
}

}  // namespace

void StepSpinner(Spinner& spinner, Console& console, int period, int row, int column) {
  ++spinner.counter;
  if (spinner.counter / period == 0) return;
  spinner.index = (spinner.index + 1) % 4;
  PrintAt(console.screen, std::string_view(&Spinner::kCharacters[spinner.index], 1), row, column,
          kMessageAttribute);
  spinner.counter = 0;
  ShowProgress(console);
}

bool BuildBlockTable(PagedText& text, Console& console, const StoreProfile& profile) {
  FilePrimitives& files = console.files;
  int64_t lines = 0;  // lines counted in the current block
  int block = 1;
  int64_t pieceStart = 0;  // the file offset of the piece read
  int64_t remaining = text.textLength;
  // Only the index restarts: a counter left part-way by a scan carries on.
  text.spinner.index = 0;

  PrintAt(console.screen, kBuildingMessage, kMessageRow, 1, kMessageAttribute);
  ShowProgress(console);
  int handle = files.OpenFile(text.textFileName);
  if (profile.pager) MoveCursor(console.screen, kMessageRow, profile.tableSpinnerColumn);
  auto stepSpinner = [&](size_t chunks) {
    for (size_t i = 0; i < chunks; ++i) {
      StepSpinner(text.spinner, console, kTableSpinnerPeriod, kMessageRow,
                  profile.tableSpinnerColumn);
    }
  };

  std::unique_ptr<char[]> piece(new char[kReadSize]);
  bool afterCr = false;
  // The newest block starts just after a CR that ended the previous piece;
  // if the next piece opens with its LF, the block starts one byte later.
  bool blockStartAwaitsLf = false;
  char lastByte = kCarriageReturn;
  int64_t capEnd = -1;  // where the chunk of the cap ends, once it is hit

  while (remaining > 0 && capEnd < 0) {
    const size_t size = static_cast<size_t>(std::min<int64_t>(kReadSize, remaining));
    const size_t got = files.ReadBytes(handle, piece.get(), size);
    const bool failed = files.FileError();
    // After a short read only the chunks read whole count: a chunk-by-chunk
    // pass would have failed at the first one that came up short.
    const size_t usable = failed ? got / kChunkSize * kChunkSize : size;
    const char* bytes = piece.get();

    size_t pos = 0;
    if (blockStartAwaitsLf && usable > 0 && bytes[0] == kLineFeed) ++text.blockTable[block];
    blockStartAwaitsLf = false;
    while (pos < usable) {
      int64_t counted;
      size_t end = FindLineEndNumber(bytes, pos, usable, kLinesPerBlock - lines, counted, afterCr);
      lines += counted;
      if (end == usable) break;
      // Line 240 of the block ends at end: the next block begins after it.
      pos = end + 1;
      size_t next = pos;
      if (bytes[end] == kCarriageReturn) {
        if (pos < usable) {
          if (bytes[pos] == kLineFeed) ++next;
        } else {
          blockStartAwaitsLf = true;
        }
      }
      ++block;
      text.blockTable[block] = pieceStart + static_cast<int64_t>(next);
      // The line after line 176,400 is where the reading stops; nothing
      // beyond it is counted, and the table ends with the end of the chunk
      // that holds the line end.
      if (block > kMaxBlocks) {
        const size_t chunk = end / kChunkSize;
        stepSpinner(chunk + 1);
        capEnd = pieceStart + static_cast<int64_t>(std::min(size, (chunk + 1) * kChunkSize));
        break;
      }
      lines = 0;
    }
    if (capEnd >= 0) break;
    stepSpinner(ChunksIn(usable) + (failed ? 1 : 0));
    if (failed) {
      files.CloseFile(handle);
      return false;
    }
    lastByte = bytes[size - 1];
    pieceStart += static_cast<int64_t>(size);
    remaining -= static_cast<int64_t>(size);
  }

  const bool capped = capEnd >= 0;
  // A final line without a line end counts like any other.
  if (!capped && lastByte != kCarriageReturn && lastByte != kLineFeed &&
      ++lines == kLinesPerBlock) {
    ++block;
    text.blockTable[block] = pieceStart;
    if (block <= kMaxBlocks) lines = 0;
  }
  // At the cap the last block is full and the entry behind it is the end
  // of the chunk in which the cap was reached.
  if (block > kMaxBlocks) block = kMaxBlocks;
  text.blockTable[block + 1] = capped ? capEnd : pieceStart;
  files.CloseFile(handle);

  text.lastBlock = block;
  text.lastPage = static_cast<int>(lines / kLinesPerPage);
  return true;
}
