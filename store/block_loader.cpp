// The block loader: seeks to a block's first line and stores 264 lines (the
// block and the first page of the next) into the fixed rows of the line
// buffer.

#include <algorithm>
#include <array>
#include <cstring>

#include "console/text_screen.h"
#include "store/line_ends.h"
#include "store/paged_text.h"

namespace {

constexpr uint8_t kMessageAttribute = 7;
constexpr std::string_view kReadErrorMessage = "Unexpected File Read Error";

// The beginning of a line whose end has not been read yet; only its first
// 128 characters can ever reach a row.
struct CarriedLine {
  std::array<char, kRowLength> bytes;
  size_t length = 0;
  bool open = false;  // some byte of the line has been read

  void Append(const char* from, size_t count) {
    open = open || count > 0;
    size_t room = kRowLength - length;
    size_t taken = std::min(room, count);
    std::memcpy(bytes.data() + length, from, taken);
    length += taken;
  }
};

char* RowOfLine(LineBuffer& buffer, int line) {
  return buffer.Row(line / kLinesPerPage, line % kLinesPerPage);
}

void StoreLine(LineBuffer& buffer, int line, CarriedLine& carried) {
  char* row = RowOfLine(buffer, line);
  std::memcpy(row, carried.bytes.data(), carried.length);
  std::memset(row + carried.length, ' ', kRowLength - carried.length);
  carried.length = 0;
  carried.open = false;
}

[[noreturn]] void ReportReadError(Console& console, const StoreProfile& profile) {
  if (profile.pager) {
    ClearScreen(console.screen);
    PrintAt(console.screen, kReadErrorMessage, 1, 1, kMessageAttribute);
    ShowProgress(console);
  } else {
    WriteLine(console, kReadErrorMessage);
  }
  throw ProgramExit{1};
}

}  // namespace

void LoadBlock(PagedText& text, Console& console, const StoreProfile& profile, int k) {
  if (k < 1 || k > text.lastBlock) return;
  FilePrimitives& files = console.files;
  // A text that can no longer be opened leaves no handle: the seek and the
  // first read then fail and report the error.
  int handle = files.OpenFile(text.textFileName);
  files.SeekFile(handle, text.blockTable[k]);
  int64_t remaining = text.textLength - text.blockTable[k];

  std::array<char, kChunkSize> chunk;
  CarriedLine carried;
  bool lfMayFollow = false;
  bool failed = false;
  int stored = 0;
  while (remaining > 0 && stored < kBufferLines) {
    const size_t size = static_cast<size_t>(std::min<int64_t>(kChunkSize, remaining));
    files.ReadBytes(handle, chunk.data(), size);
    if (files.FileError()) {
      failed = true;
      break;
    }
    size_t pos;
    SkipCarriedLineFeed(chunk.data(), size, lfMayFollow, pos);
    while (pos < size && stored < kBufferLines) {
      size_t end = FindLineEnd(chunk.data(), pos, size);
      carried.Append(chunk.data() + pos, end - pos);
      if (end == size) break;
      StoreLine(text.lineBuffer, stored++, carried);
      pos = NextLineStart(chunk.data(), end, size, lfMayFollow);
    }
    remaining -= static_cast<int64_t>(size);
  }
  files.CloseFile(handle);
  if (failed) ReportReadError(console, profile);

  // A final line without a line end is stored like any other.
  if (stored < kBufferLines && carried.open) StoreLine(text.lineBuffer, stored++, carried);
  // Rows that received no line are blanked up to row 23 of the last page;
  // rows 24 keep their zero bytes.
  for (int line = stored; line < kBufferLines; ++line) {
    std::memset(RowOfLine(text.lineBuffer, line), ' ', kRowLength);
  }
}
