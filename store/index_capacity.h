#pragma once
// What the index file's layout can say of a table. Its header names
// lastBlock in 16 bits and its offsets in 32, and the programs that read
// it page no further than 735 blocks: a text of more blocks, or of 2 GiB
// or more, has a table the layout cannot hold. A text of exactly 176,400
// lines is the one edge: its table ends in an empty block 736 at the
// text's end, which the layout names as page group 10 of a full block
// 735.

#include <cstdint>
#include <optional>
#include <vector>

#include "store/paged_text.h"

// The lastBlock and lastPage that the layout gives the table.
struct LayoutTableEnd {
  int lastBlock = 0;
  int lastPage = 0;
};

// Whether the layout can describe the table of the whole text.
bool IndexLayoutDescribes(const PagedText& text);
LayoutTableEnd LayoutEndOf(const PagedText& text);
// Whether the table counted so far can already be none that an index file
// beside the text holds (more blocks than its layout names, or offsets
// past its 32 bits): only then may the pass stop before the text's end,
// so that every text an index file can describe is offered one, as after
// a whole pass.
bool PastIndexLayout(const PagedText& text);

// The bookmark as the layout names it, and back.
ViewPosition BookmarkToLayout(const PagedText& text, const ViewPosition& bookmark);

// What a table of the layout's full 735 blocks (lastPage 10) is for the
// open text, counted at block 735: the whole text (its 240th line there
// ends the text), a text that goes on past it (the table of a program
// that pages no further), or neither (another text's table).
enum class FullLayoutTable { kWholeText, kTextGoesOn, kOtherText };
FullLayoutTable ClassifyFullLayout(const PagedText& text, FilePrimitives& files,
                                   const std::vector<int64_t>& table);
// Widens a full table of the whole text (entries 0 to 736) to the table's
// own form: block 736 empty at the text's end; the bookmark moves with it.
void WidenFullLayout(std::vector<int64_t>& table, int& lastBlock, int& lastPage,
                     ViewPosition& bookmark, int64_t textLength);

// After the table of the whole text is built where an index file held a
// capped one: the file's bookmark goes to bookmark when every block up to
// it begins where the new table says.
void KeepCappedBookmark(PagedText& text, ViewPosition* bookmark);
