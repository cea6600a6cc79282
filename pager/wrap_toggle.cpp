// The key w: the rows of the book become the lines of the text cut at the
// wrap width, or the lines again. The table is made anew for the other
// layout by the table pass, and the view, the history and the bookmark are
// carried over by the byte each of them shows first, so the text at the top
// of the window stays in view.

#include <algorithm>

#include "pager/pager.h"

namespace {

// Makes the table of the layout that text.wrapWidth now asks for.
void CountAgain(PagedText& text, Console& console) {
  if (text.growing) {
    // A text still arriving is counted again as far as it has come.
    const int64_t length = text.textLength;
    text.growth = TableCountFor(text);
    text.blockTable[1] = 0;
    text.lastBlock = 1;
    text.lastPage = 0;
    ExtendBlockTable(text, console.files, length);
    return;
  }
  if (!BuildBlockTable(text, console.files)) throw TextReadFailure{console.files.FailureText()};
  // Made by a pass: nothing is left to confirm.
  text.tableUnconfirmed = false;
}

}  // namespace

void ToggleWrap(Pager& pager, Console& console) {
  PagedText& text = pager.text;
  FilePrimitives& files = console.files;
  auto offsetOf = [&](const ViewPosition& place) {
    return place.block > 0 ? OffsetOfRow(text, files, place) : int64_t{-1};
  };
  const int64_t top = offsetOf(pager.view);
  const int64_t bookmark = offsetOf(pager.history.bookmark);
  std::array<int64_t, kHistoryDepth> jumps{};
  for (size_t i = 0; i < jumps.size(); ++i) jumps[i] = offsetOf(pager.history.stack[i]);

  // A bookmark kept among rows of the width wrapped to goes back to its
  // very row, while the plain bookmark is still the line that holds it.
  const std::optional<PagedText::WrappedBookmark>& kept = text.wrappedBookmark;
  const bool keptStands = kept && text.wrapWidth == 0 && kept->width == pager.wrapWidth &&
                          pager.history.bookmark.block > 0 &&
                          RowHolding(text, files, kept->offset) == pager.history.bookmark;

  text.wrapWidth = text.wrapWidth > 0 ? 0 : pager.wrapWidth;
  CountAgain(text, console);

  auto placeOf = [&](int64_t offset) {
    return offset >= 0 ? RowHolding(text, files, offset) : ViewPosition{0, 0, 0};
  };
  pager.history.bookmark = placeOf(keptStands ? kept->offset : bookmark);
  for (size_t i = 0; i < jumps.size(); ++i) pager.history.stack[i] = placeOf(jumps[i]);
  pager.view = placeOf(top);
  LoadBlock(text, files, pager.view.block);
  pager.highlightRow = 0;
}
