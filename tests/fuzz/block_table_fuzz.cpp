// Any bytes as the text: the table pass must give the table that the line
// rule gives, the table written as an index file must read back the same,
// and the loader must fill the first, a middle and the last block with
// exactly the lines that begin there.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "store/index_capacity.h"
#include "store/paged_text.h"

namespace {

// The table as the line rule gives it, worked out line by line.
struct ModelTable {
  int lastBlock = 1;
  int lastPage = 0;
  std::vector<int64_t> blockStarts{0};  // blockStarts[k - 1] is where block k begins
  int64_t stop = 0;                     // entry lastBlock + 1
};

FUZZ_MODEL ModelTable TableOf(std::string_view bytes) {
  ModelTable model;
  const int64_t length = static_cast<int64_t>(bytes.size());
  int lines = 0;
  for (size_t pos = 0; pos < bytes.size();) {
    fuzz::ModelLine line = fuzz::LineAt(bytes, pos);
    pos = line.next;
    if (++lines < kLinesPerBlock) continue;
    ++model.lastBlock;
    model.blockStarts.push_back(static_cast<int64_t>(line.next));
    lines = 0;
  }
  model.lastPage = lines / kLinesPerPage;
  model.stop = length;
  return model;
}

void CheckTable(const PagedText& text, std::string_view bytes) {
  FUZZ_CHECK(text.lastBlock >= 1);
  FUZZ_CHECK(text.lastPage >= 0 && text.lastPage <= kLastPageGroup);
  FUZZ_CHECK(text.blockTable[1] == 0);
  for (int k = 2; k <= text.lastBlock + 1; ++k) {
    FUZZ_CHECK(text.blockTable[k] >= text.blockTable[k - 1]);
    FUZZ_CHECK(text.blockTable[k] <= text.textLength);
  }

  const ModelTable model = TableOf(bytes);
  FUZZ_CHECK(text.lastBlock == model.lastBlock);
  FUZZ_CHECK(text.lastPage == model.lastPage);
  for (int k = 1; k <= model.lastBlock; ++k) {
    FUZZ_CHECK(text.blockTable[k] == model.blockStarts[static_cast<size_t>(k - 1)]);
  }
  FUZZ_CHECK(text.blockTable[model.lastBlock + 1] == model.stop);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Start-up turns an empty text away before any pass.
  if (size == 0) return 0;
  static Console console;  // no terminal: the screen is kept, never shown
  static auto text = std::make_unique<PagedText>();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  *text = PagedText{};
  fuzz::UseText(*text, console.files, "text.txt", bytes);
  // A second view of the same text, for the index file read back.
  auto reread = std::make_unique<PagedText>();
  reread->textFileName = text->textFileName;
  FUZZ_CHECK(OpenText(*reread, console.files));
  reread->textLength = text->textLength;
  reread->indexFileName = text->indexFileName;

  // The pass, every load and the index file's read leave no other file
  // open than the text's.
  const int freeHandle = fuzz::LowestFreeHandle();
  FUZZ_CHECK(BuildBlockTable(*text, console.files));
  CheckTable(*text, bytes);
  fuzz::CheckSpareRowsZero(text->lineBuffer);

  fuzz::CheckBlocksLoad(*text, console.files, bytes);

  // The table written as an index file reads back as it was, where the
  // layout can hold it (a text past 735 blocks is never given one).
  if (IndexLayoutDescribes(*text)) {
    fuzz::WritePath(text->indexFileName, IndexFileContent(*text, ViewPosition{}));
    ViewPosition bookmark{0, -1, -1};
    FUZZ_CHECK(ReadIndexFile(*reread, console.files, &bookmark));
    FUZZ_CHECK(bookmark == ViewPosition{});
    FUZZ_CHECK(reread->lastBlock == text->lastBlock && reread->lastPage == text->lastPage);
    for (int k = 1; k <= text->lastBlock + 1; ++k) {
      FUZZ_CHECK(reread->blockTable[k] == text->blockTable[k]);
    }
  }

  // A block past the last touches nothing.
  const LineBuffer before = text->lineBuffer;
  LoadBlock(*text, console.files, text->lastBlock + 1);
  FUZZ_CHECK(text->lineBuffer.bytes == before.bytes);
  // The index file read back is held for the bookmark, and nothing else.
  if (IndexLayoutDescribes(*text)) FUZZ_CHECK(reread->indexFile.get() >= 0);
  reread->indexFile.Reset();
  FUZZ_CHECK(fuzz::LowestFreeHandle() == freeHandle);
  return 0;
}
