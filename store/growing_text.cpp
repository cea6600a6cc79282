// A text that grows while it is read: the copy of standard input, which
// gets longer as the pipe brings more. Its table is carried on over every
// piece that arrives, by the line rule of the table pass, so that the first
// pages can be read while the rest is on its way.

#include <algorithm>
#include <memory>

#include "store/paged_text.h"
#include "text/line_count.h"
#include "text/line_ends.h"

namespace {

constexpr size_t kPieceSize = 64 * 1024;

// Counts the lines of one piece that starts at growth.counted, noting in
// the table where blocks begin.
void CountPiece(PagedText& text, const char* bytes, size_t size) {
  GrowthCount& growth = text.growth;
  if (growth.blockStartAwaitsLf && size > 0 && bytes[0] == kLineFeed) {
    text.blockTable[growth.block] = growth.counted + 1;
  }
  growth.blockStartAwaitsLf = false;
  size_t pos = 0;
  while (pos < size && !growth.capped) {
    int64_t counted;
    const size_t end =
        FindLineEndNumber(bytes, pos, size, kLinesPerBlock - growth.lines, counted, growth.afterCr);
    growth.lines += counted;
    if (end == size) break;
    // Line 240 of the block ends at end: the next block begins after it.
    pos = end + 1;
    const size_t next = NextLineStart(bytes, end, size, growth.blockStartAwaitsLf);
    if (growth.block == kMaxBlocks) {
      // The line after line 176,400 is never shown: the table ends with the
      // line end of the last line it holds.
      growth.capped = true;
      text.blockTable[kMaxBlocks + 1] = growth.counted + static_cast<int64_t>(next);
      break;
    }
    ++growth.block;
    text.blockTable[growth.block] = growth.counted + static_cast<int64_t>(next);
    growth.lines = 0;
  }
  growth.lastByte = bytes[size - 1];
  growth.counted += static_cast<int64_t>(size);
}

// lastBlock, lastPage and the end entry from the count so far, a last line
// without its end counted as a line.
void SetLastPage(PagedText& text) {
  const GrowthCount& growth = text.growth;
  if (growth.capped) {
    text.lastBlock = kMaxBlocks;
    text.lastPage = kLastPageGroup;
    return;
  }
  int block = growth.block;
  int64_t lines = growth.lines;
  if (growth.counted > 0 && growth.lastByte != kCarriageReturn && growth.lastByte != kLineFeed &&
      ++lines == kLinesPerBlock && block < kMaxBlocks) {
    // As in the table pass, the 240th line, unended, opens an empty block.
    ++block;
    text.blockTable[block] = growth.counted;
    lines = 0;
  }
  text.blockTable[block + 1] = growth.counted;
  text.lastBlock = block;
  text.lastPage = static_cast<int>(lines / kLinesPerPage);
}

}  // namespace

void StartUpGrowing(PagedText& text, FilePrimitives& files, const std::string& fileName,
                    int64_t length) {
  text.textFileName = fileName;
  // Read, as every text is, through a handle held for the whole run; it
  // sees what the copy gains.
  if (!OpenText(text, files)) throw TextReadFailure{files.FailureText()};
  text.textLength = length;
  text.growing = true;
  text.growth = GrowthCount{};
  text.indexFileName.clear();
  ChooseEncoding(text, files);
  text.Events().TableStarted();
  text.blockTable.fill(0);
  text.blockTable[1] = 0;
  text.lastBlock = 1;
  text.lastPage = 0;
  ExtendBlockTable(text, files, length);
  LoadBlock(text, files, 1);
}

bool ExtendBlockTable(PagedText& text, FilePrimitives& files, int64_t length) {
  GrowthCount& growth = text.growth;
  if (!growth.capped && length > growth.counted) {
    const int handle = text.textFile.get();
    files.SeekFile(handle, growth.counted);
    auto piece = std::make_unique<char[]>(kPieceSize);
    while (length > growth.counted && !growth.capped) {
      const size_t size = static_cast<size_t>(
          std::min<int64_t>(static_cast<int64_t>(kPieceSize), length - growth.counted));
      files.ReadBytes(handle, piece.get(), size);
      if (files.FileError()) throw TextReadFailure{files.FailureText()};
      CountPiece(text, piece.get(), size);
    }
  }
  text.textLength = std::max(text.textLength, length);
  SetLastPage(text);
  return growth.capped;
}
