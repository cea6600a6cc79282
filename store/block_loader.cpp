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

// The rows of one load, stored one after another from the block's start:
// the lines of the text, or in a wrapped layout their rows, cut by the row
// rule from the block's first row on, as the table pass counted them.
class RowFiller {
 public:
  RowFiller(PagedText& text, int64_t start)
      : buffer_(text.lineBuffer), wraps_(text.wrapWidth > 0), rowStart_(start) {
    // A UTF-8 row holds characters of up to four bytes; the byte-order
    // mark that may open the text is not part of its first line.
    if (buffer_.WideRows()) carried_.limit = kWideRowLength;
    skip_ = text.byteOrderMark && start == 0 ? kByteOrderMarkLength : 0;
    carried_.limit += skip_;
    rows_.width = text.wrapWidth;
    rows_.utf8 = text.encoding == EncodingKind::kUtf8;
    buffer_.lineStarts.fill(-1);
    buffer_.rowGoesOn.fill(false);
  }

  bool Full() const { return stored_ >= kBufferLines; }
  // An LF that completes the CR before the chunk is no byte of the row.
  void SkipLineFeed() { ++rowStart_; }

  // Takes the bytes from to to of a line in the chunk that begins at
  // offset chunkStart of the text.
  void Take(const char* chunk, size_t from, size_t to, int64_t chunkStart) {
    if (!wraps_) {
      carried_.Append(chunk + from, to - from);
      return;
    }
    // The byte-order mark is no character of a row.
    const size_t first = skip_ > 0 && rowStart_ == 0 ? std::max(from, skip_) : from;
    carried_.Append(chunk + from, first - from);
    // The bytes of the line up to each break go to the row before it;
    // what lies past its last blank moves on to the next.
    size_t taken = first;
    rows_.Feed(chunk + first, to - first, chunkStart + static_cast<int64_t>(first),
               [&](int64_t nextRow, int64_t byte) {
                 const size_t at = static_cast<size_t>(byte - chunkStart);
                 carried_.Append(chunk + taken, at - taken);
                 taken = at;
                 SplitRow(nextRow);
                 return !Full();
               });
    if (!Full()) carried_.Append(chunk + taken, to - taken);
  }

  // The line ends; the next begins at nextLine.
  void EndLine(int64_t nextLine) {
    StoreRow(nextLine);
    rows_.StartLine();
  }

  // A final line without a line end is stored like any other; rows that
  // received no line are blanked up to row 23 of the last page, and rows
  // 24 keep their zero bytes.
  void Finish() {
    if (!Full() && carried_.open) StoreRow(-1);
    for (int line = stored_; line < kBufferLines; ++line) BlankLine(buffer_, line);
  }

 private:
  // The carried row ends where nextRow begins; the bytes past it start the
  // next row.
  void SplitRow(int64_t nextRow) {
    // Blanks past the row's room were never kept.
    const size_t keep = std::min(carried_.length, static_cast<size_t>(nextRow - rowStart_));
    CarriedLine rest;
    rest.limit = carried_.limit;
    rest.Append(carried_.bytes.data() + keep, carried_.length - keep);
    carried_.length = keep;
    buffer_.rowGoesOn[static_cast<size_t>(stored_)] = true;
    StoreRow(nextRow);
    rest.limit = carried_.limit;
    carried_ = rest;
  }

  void StoreRow(int64_t nextRow) {
    buffer_.lineStarts[static_cast<size_t>(stored_)] = rowStart_;
    StoreLine(buffer_, stored_++, carried_, skip_);
    if (skip_ > 0) {
      skip_ = 0;
      carried_.limit -= kByteOrderMarkLength;
    }
    rowStart_ = nextRow;
  }

  LineBuffer& buffer_;
  bool wraps_;
  int64_t rowStart_;  // where the carried row begins in the text
  CarriedLine carried_;
  size_t skip_ = 0;
  RowBreaker rows_;
  int stored_ = 0;
};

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
  RowFiller rows(text, text.blockTable[k]);
  int64_t chunkStart = text.blockTable[k];
  bool lfMayFollow = false;
  bool failed = false;
  while (remaining > 0 && !rows.Full()) {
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
    if (SkipCarriedLineFeed(chunk.data(), size, lfMayFollow, pos)) rows.SkipLineFeed();
    while (pos < size && !rows.Full()) {
      const size_t end = FindLineEnd(chunk.data(), pos, size);
      rows.Take(chunk.data(), pos, end, chunkStart);
      if (end == size || rows.Full()) break;
      pos = NextLineStart(chunk.data(), end, size, lfMayFollow);
      rows.EndLine(chunkStart + static_cast<int64_t>(pos));
    }
    remaining -= static_cast<int64_t>(size);
    chunkStart += static_cast<int64_t>(size);
    if (cut) {
      // Only a cut that took lines the buffer wanted counts.
      if (!rows.Full()) ++text.textCuts;
      break;
    }
  }
  if (failed) throw TextReadFailure{files.FailureText()};
  rows.Finish();
}
