// Any bytes as the index file of one of three texts. The first input byte
// picks the text and, for most values, has the length field set to match
// it, so that the fuzzer spends its time past that check. The reader must
// stay inside its buffers, leave the table alone when it rejects a file,
// and take from a file it accepts a table that the loader can use.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "store/paged_text.h"

namespace {

constexpr size_t kHeaderSize = 14;
// Control bytes from here on keep the input's own length field.
constexpr uint8_t kRawLengthField = 0xF0;

Console& QuietConsole() {
  static Console console;  // no terminal: the screen is kept, never shown
  return console;
}

// The text as start-up leaves it, open, with the table built by a pass,
// and that table kept aside: the state in which a rejected index file must
// leave the text, and to which it goes back before every input.
struct BuiltText {
  PagedText text;
  std::vector<int64_t> blockTable;
  int lastBlock;
  int lastPage;
};

BuiltText& Built(int which) {
  static std::unique_ptr<BuiltText> built[fuzz::kIndexTexts];
  if (!built[which]) {
    built[which] = std::make_unique<BuiltText>();
    PagedText& text = built[which]->text;
    fuzz::UseText(text, QuietConsole().files, fuzz::IndexTextName(which), fuzz::IndexText(which));
    FUZZ_CHECK(BuildBlockTable(text, QuietConsole().files));
    built[which]->blockTable = text.blockTable;
    built[which]->lastBlock = text.lastBlock;
    built[which]->lastPage = text.lastPage;
  }
  BuiltText& b = *built[which];
  b.text.blockTable = b.blockTable;
  b.text.lastBlock = b.lastBlock;
  b.text.lastPage = b.lastPage;
  b.text.indexIdentity = FileIdentity{};
  return b;
}

void PutNegatedLength(std::string& content, int64_t length) {
  uint32_t bits = static_cast<uint32_t>(-length);
  for (int i = 0; i < 4; ++i) content[static_cast<size_t>(i)] = static_cast<char>(bits >> (8 * i));
}

void CheckAccepted(PagedText& text, const ViewPosition& bookmark, std::string_view content) {
  // The layout's full table of 176,400 lines is taken as 736 blocks.
  FUZZ_CHECK(text.lastBlock >= 1 && text.lastBlock <= kMaxBlocks + 1);
  FUZZ_CHECK(text.lastPage >= 0 && text.lastPage <= kLastPageGroup);
  FUZZ_CHECK(text.blockTable[1] == 0);
  for (int k = 2; k <= text.lastBlock + 1; ++k) {
    FUZZ_CHECK(text.blockTable[k] >= text.blockTable[k - 1]);
    FUZZ_CHECK(text.blockTable[k] <= text.textLength);
  }
  FUZZ_CHECK(bookmark.block >= 1 && bookmark.block <= text.lastBlock);
  FUZZ_CHECK(bookmark.pageGroup >= 0 && bookmark.pageGroup <= kLastPageGroup);
  FUZZ_CHECK(bookmark.row >= 0 && bookmark.row < kLinesPerPage);

  // What was taken is exactly what the file holds: written back, the same
  // bytes come out. Bytes behind them do not matter.
  const size_t used = kHeaderSize + 4 * static_cast<size_t>(text.lastBlock);
  FUZZ_CHECK(content.size() >= used);
  FUZZ_CHECK(IndexFileContent(text, bookmark) == content.substr(0, used));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t control = data[0];
  const int which = control % fuzz::kIndexTexts;
  BuiltText& built = Built(which);
  PagedText& text = built.text;
  const std::string& textBytes = fuzz::IndexText(which);

  std::string content(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (control < kRawLengthField && content.size() >= 4) PutNegatedLength(content, text.textLength);
  fuzz::WritePath(text.indexFileName, content);

  Console& console = QuietConsole();
  FUZZ_CHECK(IndexFilePresent(text, console.files) == (content.size() >= kHeaderSize));

  // An index file found invalid is closed again; a valid one is held for
  // the bookmark, and only it.
  const int freeHandle = fuzz::LowestFreeHandle();
  const ViewPosition untouched{-1, -1, -1};
  ViewPosition bookmark = untouched;
  if (!ReadIndexFile(text, console.files, &bookmark)) {
    FUZZ_CHECK(text.blockTable == built.blockTable);
    FUZZ_CHECK(text.lastBlock == built.lastBlock);
    FUZZ_CHECK(text.lastPage == built.lastPage);
    FUZZ_CHECK(bookmark == untouched);
    FUZZ_CHECK(fuzz::LowestFreeHandle() == freeHandle);
    return 0;
  }

  CheckAccepted(text, bookmark, content);
  fuzz::CheckBlocksLoad(text, console.files, textBytes);
  text.indexFile.Reset();
  FUZZ_CHECK(fuzz::LowestFreeHandle() == freeHandle);
  return 0;
}
