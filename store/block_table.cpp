// The table pass: one sequential read of the text in 4,096-byte chunks that
// notes where every block of 240 lines begins, and the spinner it shows.

#include <algorithm>
#include <array>

#include "console/text_screen.h"
#include "store/line_ends.h"
#include "store/paged_text.h"

namespace {

constexpr int kMessageRow = 25;
constexpr int kTableSpinnerPeriod = 32;
constexpr uint8_t kMessageAttribute = 7;
constexpr std::string_view kBuildingMessage = "Building Page Index, Please wait ... ";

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
  int lines = 0;  // lines counted in the current block
  int block = 1;
  int64_t chunkStart = 0;
  int64_t remaining = text.textLength;
  // Only the index restarts: a counter left part-way by a scan carries on.
  text.spinner.index = 0;

  PrintAt(console.screen, kBuildingMessage, kMessageRow, 1, kMessageAttribute);
  ShowProgress(console);
  int handle = files.OpenFile(text.textFileName);
  if (profile.pager) MoveCursor(console.screen, kMessageRow, profile.tableSpinnerColumn);

  std::array<char, kChunkSize> chunk;
  bool lfMayFollow = false;
  // The newest block starts just after a CR that ended the previous chunk;
  // if the next chunk opens with its LF, the block starts one byte later.
  bool blockStartAwaitsLf = false;
  // Bytes of a line whose end has not been read yet.
  bool lineOpen = false;
  bool capped = false;

  while (remaining > 0 && !capped) {
    const size_t size = static_cast<size_t>(std::min<int64_t>(kChunkSize, remaining));
    StepSpinner(text.spinner, console, kTableSpinnerPeriod, kMessageRow,
                profile.tableSpinnerColumn);
    files.ReadBytes(handle, chunk.data(), size);
    if (files.FileError()) {
      files.CloseFile(handle);
      return false;
    }
    size_t pos;
    if (SkipCarriedLineFeed(chunk.data(), size, lfMayFollow, pos) && blockStartAwaitsLf) {
      ++text.blockTable[block];
    }
    blockStartAwaitsLf = false;
    while (pos < size) {
      size_t end = FindLineEnd(chunk.data(), pos, size);
      if (end == size) {
        lineOpen = true;
        break;
      }
      lineOpen = false;
      pos = NextLineStart(chunk.data(), end, size, lfMayFollow);
      if (++lines == kLinesPerBlock) {
        ++block;
        text.blockTable[block] = chunkStart + static_cast<int64_t>(pos);
        blockStartAwaitsLf = lfMayFollow;
        // The line after line 176,400 is where the reading stops; nothing
        // beyond it is counted.
        if (block > kMaxBlocks) {
          capped = true;
          break;
        }
        lines = 0;
      }
    }
    chunkStart += static_cast<int64_t>(size);
    remaining -= static_cast<int64_t>(size);
  }

  // A final line without a line end counts like any other.
  if (!capped && lineOpen && ++lines == kLinesPerBlock) {
    ++block;
    text.blockTable[block] = chunkStart;
    capped = block > kMaxBlocks;
    if (!capped) lines = 0;
  }
  // At the cap the last block is full and the entry behind it is the end
  // of the chunk in which the cap was reached.
  if (capped) block = kMaxBlocks;
  text.blockTable[block + 1] = chunkStart;
  files.CloseFile(handle);

  text.lastBlock = block;
  text.lastPage = lines / kLinesPerPage;
  return true;
}
