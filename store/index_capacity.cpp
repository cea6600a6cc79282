#include "store/index_capacity.h"

#include <algorithm>

#include "files/index_layout.h"

namespace {

static_assert(kMaxBlocks == kIndexMostBlocks);

// The table of 176,400 lines exactly: 736 blocks, the last one empty at
// the text's end.
bool EndsInEmptyBlockAfterTheFull(const PagedText& text) {
  return text.lastBlock == kMaxBlocks + 1 && text.lastPage == 0 &&
         text.blockTable[kMaxBlocks + 1] == text.textLength;
}

}  // namespace

bool IndexLayoutDescribes(const PagedText& text) {
  if (text.textLength >= kIndexableLength) return false;
  return text.lastBlock <= kMaxBlocks || EndsInEmptyBlockAfterTheFull(text);
}

bool PastIndexLayout(const PagedText& text) {
  // Block 737 begins only after line 176,640.
  return text.textLength >= kIndexableLength || text.tableCount.count.block > kMaxBlocks + 1;
}

LayoutTableEnd LayoutEndOf(const PagedText& text) {
  if (EndsInEmptyBlockAfterTheFull(text)) return {kMaxBlocks, kLastPageGroup};
  return {text.lastBlock, text.lastPage};
}

ViewPosition BookmarkToLayout(const PagedText& text, const ViewPosition& bookmark) {
  if (EndsInEmptyBlockAfterTheFull(text) && bookmark.block == kMaxBlocks + 1) {
    return {kMaxBlocks, kLastPageGroup, bookmark.row};
  }
  return bookmark;
}

FullLayoutTable ClassifyFullLayout(const PagedText& text, FilePrimitives& files,
                                   const std::vector<int64_t>& table) {
  const int64_t next = NextBlockStart(text, files, table[kMaxBlocks]);
  if (next < 0) return FullLayoutTable::kOtherText;
  // The layout ends a capped table with the end of the 4,096-byte chunk
  // that holds line 176,400's end, which lies at or past where the next
  // line starts.
  if (next < text.textLength) return FullLayoutTable::kTextGoesOn;
  return table[kMaxBlocks + 1] == text.textLength ? FullLayoutTable::kWholeText
                                                  : FullLayoutTable::kOtherText;
}

void WidenFullLayout(std::vector<int64_t>& table, int& lastBlock, int& lastPage,
                     ViewPosition& bookmark, int64_t textLength) {
  table.resize(kMaxBlocks + 3);
  table[kMaxBlocks + 1] = textLength;
  table[kMaxBlocks + 2] = textLength;
  lastBlock = kMaxBlocks + 1;
  lastPage = 0;
  if (bookmark.block == kMaxBlocks && bookmark.pageGroup == kLastPageGroup) {
    bookmark = {kMaxBlocks + 1, 0, bookmark.row};
  }
}

void KeepCappedBookmark(PagedText& text, ViewPosition* bookmark) {
  if (!text.cappedIndex) return;
  const PagedText::CappedIndex capped = std::move(*text.cappedIndex);
  text.cappedIndex.reset();
  if (bookmark == nullptr) return;
  const ViewPosition& mark = capped.bookmark;
  // Block k's start is entry k; its end is the next block's start, which
  // the capped table knows up to block 735's.
  const int through = std::min(mark.block + 1, kMaxBlocks);
  if (through > text.lastBlock) return;
  for (int k = 2; k <= through; ++k) {
    if (capped.table[static_cast<size_t>(k)] != text.blockTable[static_cast<size_t>(k)]) return;
  }
  *bookmark = mark;
}
