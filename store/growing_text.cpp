// A text that grows while it is read: the copy of standard input, which
// gets longer as the pipe brings more. Its table is carried on over every
// piece that arrives, by the line rule of the table pass, so that the first
// pages can be read while the rest is on its way.

#include <algorithm>
#include <memory>

#include "store/paged_text.h"
#include "store/table_count.h"

namespace {

constexpr size_t kPieceSize = size_t{64} * 1024;

// lastBlock, lastPage and the end entry from the count so far, a last line
// without its end counted as a line.
void SetLastPage(PagedText& text) {
  SetTableEnd(text, text.growth, text.growth.pieceStart);
}

}  // namespace

void StartUpGrowing(PagedText& text, FilePrimitives& files, HeldFile copy, const std::string& name,
                    int64_t length) {
  text.textFileName = name;
  // Read, as every text is, through a handle held for the whole run; it
  // sees what the copy gains. The copy has no name to open it by.
  text.textFile = std::move(copy);
  if (!files.IdentifyFile(text.textFile.get(), text.textIdentity)) {
    throw TextReadFailure{files.FailureText()};
  }
  text.textLength = length;
  text.growing = true;
  text.indexFileName.clear();
  ChooseEncoding(text, files);
  text.growth = TableCountFor(text);
  text.Events().TableStarted();
  text.blockTable.assign(3, 0);
  text.lastBlock = 1;
  text.lastPage = 0;
  ExtendBlockTable(text, files, length);
  LoadBlock(text, files, 1);
}

void ExtendBlockTable(PagedText& text, FilePrimitives& files, int64_t length) {
  TableCount& growth = text.growth;
  if (length > growth.pieceStart) {
    const int handle = text.textFile.get();
    files.SeekFile(handle, growth.pieceStart);
    auto piece = std::make_unique<char[]>(kPieceSize);
    while (length > growth.pieceStart) {
      const size_t size = static_cast<size_t>(
          std::min<int64_t>(static_cast<int64_t>(kPieceSize), length - growth.pieceStart));
      files.ReadBytes(handle, piece.get(), size);
      if (files.FileError()) throw TextReadFailure{files.FailureText()};
      CountTablePiece(text.blockTable, growth, piece.get(), size, size);
    }
  }
  text.textLength = std::max(text.textLength, length);
  SetLastPage(text);
}
