// The block loader: seeks to a block's first line and stores 264 lines (the
// block and the first page of the next) into the fixed rows of the line
// buffer.

#include <algorithm>
#include <array>
#include <cstring>

#include "store/paged_text.h"
#include "text/line_ends.h"
#include "text/row_breaks.h"

namespace {

// The beginning of a line whose end has not been read yet; only its first
// 128 characters can ever reach a row: 128 bytes, or up to 512 in UTF-8,
// and the byte-order mark before the first line of a text.
struct CarriedLine {
  std::array<char, kWideRowLength + kByteOrderMarkLength> bytes;
  size_t length = 0;
  size_t limit = kRowLength;
  bool open = false;  // some byte of the line has been read

  void Append(const char* from, size_t count) {
    open = open || count > 0;
    size_t room = limit - length;
    size_t taken = std::min(room, count);
    std::memcpy(bytes.data() + length, from, taken);
    length += taken;
  }
};

char* RowOfLine(LineBuffer& buffer, int line) {
  return buffer.Row(line / kLinesPerPage, line % kLinesPerPage);
}

// A UTF-8 row: the bytes of the line's first 128 characters, then a blank
// for each character the line lacks. A sequence cut by the 512th byte
// lies past the 128th character, so it is never cut in a row.
void StoreWideLine(LineBuffer& buffer, int line, const CarriedLine& carried, size_t skip) {
  const int page = line / kLinesPerPage;
  const int row = line % kLinesPerPage;
  char* target = buffer.WideRow(page, row);
  size_t pos = std::min(skip, carried.length);
  size_t characters = 0;
  size_t stored = 0;
  while (pos < carried.length && characters < static_cast<size_t>(kRowLength)) {
    const Decoded character = DecodeUtf8(carried.bytes.data() + pos, carried.length - pos);
    std::memcpy(target + stored, carried.bytes.data() + pos, character.length);
    stored += character.length;
    pos += character.length;
    ++characters;
  }
  const size_t blanks = kRowLength - characters;
  std::memset(target + stored, ' ', blanks);
  buffer.wideLengths[LineBuffer::RowIndex(page, row)] = static_cast<uint16_t>(stored + blanks);
}

void StoreLine(LineBuffer& buffer, int line, CarriedLine& carried, size_t skip) {
  if (buffer.WideRows()) {
    StoreWideLine(buffer, line, carried, skip);
  } else {
    char* row = RowOfLine(buffer, line);
    std::memcpy(row, carried.bytes.data(), carried.length);
    std::memset(row + carried.length, ' ', kRowLength - carried.length);
  }
  carried.length = 0;
  carried.open = false;
}

// The rows that no line reaches are blank.
void BlankLine(LineBuffer& buffer, int line) {
  if (buffer.WideRows()) {
    CarriedLine empty;
    StoreWideLine(buffer, line, empty, 0);
  } else {
    std::memset(RowOfLine(buffer, line), ' ', kRowLength);
  }
}

}  // namespace

void LoadBlock(PagedText& text, FilePrimitives& files, int k) {
  if (k < 1 || k > text.lastBlock) return;
  ConfirmBlock(text, files, k);
  k = std::min(k, text.lastBlock);
  // The text open since start-up, so a text replaced under its name is
  // still read as the table knows it. Without a handle the seek and the
  // first read fail and report the error.
  const int handle = text.textFile.get();
  files.SeekFile(handle, text.blockTable[k]);
  int64_t remaining = text.textLength - text.blockTable[k];

  std::array<char, kChunkSize> chunk;
  CarriedLine carried;
  // A UTF-8 row holds characters of up to four bytes; the byte-order mark
  // that may open the text is not part of its first line.
  if (text.lineBuffer.WideRows()) carried.limit = kWideRowLength;
  size_t skip = text.byteOrderMark && text.blockTable[k] == 0 ? kByteOrderMarkLength : 0;
  if (skip > 0) carried.limit += skip;
  // A wrapped layout cuts the lines into rows by the row rule, from the
  // block's first row on, as the table pass counted them.
  const bool wraps = text.wrapWidth > 0;
  RowBreaker rows;
  rows.width = text.wrapWidth;
  rows.utf8 = text.encoding == EncodingKind::kUtf8;
  LineBuffer& buffer = text.lineBuffer;
  buffer.lineStarts.fill(-1);
  int64_t rowStart = text.blockTable[k];  // where the carried row begins
  bool lfMayFollow = false;
  bool failed = false;
  int stored = 0;
  int64_t chunkStart = text.blockTable[k];
  auto storeRow = [&](int64_t nextRow) {
    buffer.lineStarts[static_cast<size_t>(stored)] = rowStart;
    StoreLine(buffer, stored++, carried, skip);
    if (skip > 0) {
      skip = 0;
      carried.limit -= kByteOrderMarkLength;
    }
    rowStart = nextRow;
  };
  while (remaining > 0 && stored < kBufferLines) {
    size_t size = static_cast<size_t>(std::min<int64_t>(kChunkSize, remaining));
    const size_t got = files.ReadBytes(handle, chunk.data(), size);
    bool cut = false;
    if (files.FileError()) {
      // A text cut short since start-up: what is left of it is shown.
      if (files.fileStatus != file_status::kEndOfFile || !text.showsCutText) {
        failed = true;
        break;
      }
      cut = true;
      size = got;
    }
    size_t pos;
    if (SkipCarriedLineFeed(chunk.data(), size, lfMayFollow, pos)) ++rowStart;
    while (pos < size && stored < kBufferLines) {
      size_t end = FindLineEnd(chunk.data(), pos, size);
      if (wraps) {
        // The bytes of the line up to each break go to the row before it;
        // what lies past its last blank moves on to the next.
        size_t taken = pos;
        const size_t from = skip > 0 && rowStart == 0 ? std::max(pos, skip) : pos;
        if (from > pos) carried.Append(chunk.data() + pos, from - pos);
        taken = from;
        rows.Feed(chunk.data() + from, end - from, chunkStart + static_cast<int64_t>(from),
                  [&](int64_t nextRow, int64_t byte) {
                    const size_t at = static_cast<size_t>(byte - chunkStart);
                    carried.Append(chunk.data() + taken, at - taken);
                    taken = at;
                    // Blanks past the row's room were never kept.
                    const size_t keep =
                        std::min(carried.length, static_cast<size_t>(nextRow - rowStart));
                    CarriedLine rest;
                    rest.limit = carried.limit;
                    rest.Append(carried.bytes.data() + keep, carried.length - keep);
                    carried.length = keep;
                    carried.open = true;
                    storeRow(nextRow);
                    rest.limit = carried.limit;
                    carried = rest;
                    return stored < kBufferLines;
                  });
        if (stored >= kBufferLines) break;
        carried.Append(chunk.data() + taken, end - taken);
      } else {
        carried.Append(chunk.data() + pos, end - pos);
      }
      if (end == size) break;
      pos = NextLineStart(chunk.data(), end, size, lfMayFollow);
      storeRow(chunkStart + static_cast<int64_t>(pos));
      rows.StartLine();
    }
    remaining -= static_cast<int64_t>(size);
    chunkStart += static_cast<int64_t>(size);
    if (cut) {
      // Only a cut that took lines the buffer wanted counts.
      if (stored < kBufferLines) ++text.textCuts;
      break;
    }
  }
  if (failed) throw TextReadFailure{files.FailureText()};

  // A final line without a line end is stored like any other.
  if (stored < kBufferLines && carried.open) storeRow(-1);
  // Rows that received no line are blanked up to row 23 of the last page;
  // rows 24 keep their zero bytes.
  for (int line = stored; line < kBufferLines; ++line) BlankLine(text.lineBuffer, line);
}
