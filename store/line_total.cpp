// How many lines the text has, for the help screen: the table tells the
// blocks before the last one, whose 240 lines each are full; the last one
// is read and counted by the line rule of the table pass.

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "store/paged_text.h"
#include "text/line_count.h"
#include "text/line_ends.h"

namespace {

constexpr size_t kPieceSize = size_t{64} * 1024;

}  // namespace

int64_t LineTotal(PagedText& text, FilePrimitives& files) {
  // A wrapped layout's table is always made by a pass, which counted the
  // rows of its last block.
  if (text.wrapWidth > 0) return int64_t{text.lastBlock - 1} * kLinesPerBlock + text.lastBlockLines;
  const int64_t before = int64_t{text.lastBlock - 1} * kLinesPerBlock;
  const int64_t start = text.blockTable[text.lastBlock];
  const int64_t end = text.blockTable[text.lastBlock + 1];
  if (end <= start) return before;
  const int handle = text.textFile.get();
  files.SeekFile(handle, start);
  auto piece = std::make_unique<char[]>(kPieceSize);
  int64_t lines = 0;
  bool afterCr = false;
  char last = kLineFeed;
  for (int64_t at = start; at < end && lines < kLinesPerBlock;) {
    const size_t wanted =
        static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(kPieceSize), end - at));
    const size_t size = files.ReadBytes(handle, piece.get(), wanted);
    // What is left of a text cut short is counted, where it is shown.
    const bool cut = files.fileStatus == file_status::kEndOfFile && text.showsCutText;
    if (files.FileError() && !cut) throw TextReadFailure{files.FailureText()};
    if (size == 0) break;
    int64_t counted;
    FindLineEndNumber(piece.get(), 0, size, kLinesPerBlock - lines, counted, afterCr);
    lines += counted;
    last = piece[size - 1];
    at += static_cast<int64_t>(size);
    if (cut) break;
  }
  // A last line without its end counts, as in the pass.
  if (lines < kLinesPerBlock && last != kCarriageReturn && last != kLineFeed) ++lines;
  return before + lines;
}

int64_t LongLineTotal(PagedText& text, FilePrimitives& files) {
  if (text.longLines >= 0 || text.wrapWidth > 0) return std::max<int64_t>(0, text.longLines);
  // The table came another way (an index file, Concord's one pass): the
  // count of the table pass runs again over the text as far as the table
  // reaches, into a table of its own.
  const int handle = text.textFile.get();
  files.SeekFile(handle, 0);
  auto piece = std::make_unique<char[]>(kPieceSize);
  std::vector<int64_t> table(2, 0);
  TableCount count = TableCountFor(text);
  const int64_t end = text.blockTable[text.lastBlock + 1];
  while (count.pieceStart < end) {
    const size_t size = static_cast<size_t>(
        std::min<int64_t>(static_cast<int64_t>(kPieceSize), end - count.pieceStart));
    const size_t got = files.ReadBytes(handle, piece.get(), size);
    if (files.FileError()) {
      if (files.fileStatus == file_status::kEndOfFile && text.showsCutText && got > 0) {
        CountTablePiece(table, count, piece.get(), got, got);
        break;
      }
      throw TextReadFailure{files.FailureText()};
    }
    CountTablePiece(table, count, piece.get(), size, size);
  }
  text.longLines = count.longLines;
  return text.longLines;
}
