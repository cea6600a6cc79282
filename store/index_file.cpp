// The index file beside the text: its name, its bytes, the reader that
// checks them, the save offer after a table pass, and the bookmark update.
//
// Layout, little-endian: the negated text length (4 bytes), the bookmark's
// block, page and line (2 bytes each), lastBlock and lastPage (2 bytes
// each), then blockTable entries 2..lastBlock+1 (4 bytes each).

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/index_layout.h"
#include "store/index_capacity.h"
#include "store/paged_text.h"
#include "text/line_count.h"
#include "text/line_ends.h"

namespace {

constexpr int kHeaderSize = static_cast<int>(kIndexHeaderBytes);
constexpr int kBookmarkOffset = 4;
constexpr int kOffsetSize = static_cast<int>(kIndexOffsetBytes);
static_assert(kMaxBlocks == kIndexMostBlocks);
// Texts of five blocks or fewer load fast enough without an index.
constexpr int kSmallestOffered = 6;

// Behind the table of an index file, where the layout's readers never
// look: a bookmark among wrapped rows, as the tag, the rows' width (16
// bits) and the offset of the bookmarked row's first byte (32 bits).
constexpr std::string_view kWrappedBookmarkTag = "FolioWrp";
constexpr size_t kWrappedBookmarkSize = kWrappedBookmarkTag.size() + 2 + 4;

// The bytes of the index file up to the end of its table.
int64_t TableBytesOf(const PagedText& text) {
  return kHeaderSize + int64_t{kOffsetSize} * LayoutEndOf(text).lastBlock;
}

void Put16(std::string& out, int value) {
  uint16_t bits = static_cast<uint16_t>(value);
  out.push_back(static_cast<char>(bits & 0xFF));
  out.push_back(static_cast<char>(bits >> 8));
}

void Put32(std::string& out, int64_t value) {
  uint32_t bits = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<char>((bits >> shift) & 0xFF));
}

int Get16(const uint8_t* from) {
  return static_cast<int16_t>(from[0] | (from[1] << 8));
}

int64_t Get32(const uint8_t* from) {
  uint32_t bits = uint32_t{from[0]} | (uint32_t{from[1]} << 8) | (uint32_t{from[2]} << 16) |
                  (uint32_t{from[3]} << 24);
  return static_cast<int32_t>(bits);
}

std::string BookmarkBytes(const ViewPosition& bookmark) {
  std::string bytes;
  Put16(bytes, bookmark.block);
  Put16(bytes, bookmark.pageGroup);
  Put16(bytes, bookmark.row);
  return bytes;
}

// The text at its name is still the file that start-up opened, as it was
// then.
bool TextUnchanged(const PagedText& text, FilePrimitives& files) {
  FileIdentity now;
  return files.IdentifyName(text.textFileName, now) && now.SameFile(text.textIdentity) &&
         now.size == text.textIdentity.size && now.modified == text.textIdentity.modified;
}

// An index file that is the text itself would be the text: it is never
// read as an index nor written over. So it is for a text named like its
// index (story.NDX), and for an index file name that stands for the text's
// file: a second name of it, or, on a file system that does not tell case,
// a name that differs from the text's in case only (story.ndx). A link at
// the index file's name is a file of its own, which a save replaces.
bool NamesTheText(const PagedText& text, FilePrimitives& files) {
  if (text.indexFileName == text.textFileName) return true;
  FileIdentity index;
  return files.IdentifyName(text.indexFileName, index, /*followLinks=*/false) &&
         index.SameFile(text.textIdentity);
}

// Every block but the first begins just after a line end: one byte read
// a block, through the open text, tells a table of another text of the
// same length (a typo fixed, a line moved) from the text's own. The one
// exception is the empty block at the text's end that follows a final
// line without a line end, when that line is the last of a block.
bool BlocksFollowLineEnds(const PagedText& text, FilePrimitives& files,
                          const std::vector<int64_t>& table, int lastBlock) {
  const int handle = text.textFile.get();
  for (int k = 2; k <= lastBlock; ++k) {
    if (table[k] < 1) return false;
    if (table[k] == text.textLength) continue;
    // One call a block: a table of 735 blocks is checked before the
    // first screen of a reader.
    char before;
    files.ReadBytesAt(handle, &before, 1, table[k] - 1);
    if (files.FileError() || (before != kCarriageReturn && before != kLineFeed)) return false;
  }
  return true;
}

// Reads and checks the open file. Nothing of the file reaches the table
// before every field has passed, so a rejected file leaves it untouched.
bool ReadCheckedTable(PagedText& text, FilePrimitives& files, int handle, ViewPosition* bookmark) {
  std::array<uint8_t, kHeaderSize> header;
  files.ReadBytes(handle, header.data(), header.size());
  if (files.FileError()) return false;
  // A text of 2 GiB or more cannot be named by a 32-bit length.
  if (text.textLength >= kIndexableLength || Get32(header.data()) != -text.textLength) return false;

  ViewPosition mark{Get16(&header[4]), Get16(&header[6]), Get16(&header[8])};
  int lastBlock = Get16(&header[10]);
  int lastPage = Get16(&header[12]);
  if (lastBlock < 1 || lastBlock > kMaxBlocks) return false;
  if (lastPage < 0 || lastPage > kLastPageGroup) return false;
  if (mark.block < 1 || mark.block > lastBlock || mark.pageGroup < 0 ||
      mark.pageGroup > kLastPageGroup || mark.row < 0 || mark.row >= kLinesPerPage) {
    return false;
  }

  std::array<uint8_t, kMaxBlocks * kOffsetSize + kOffsetSize> offsets;
  const size_t offsetBytes = static_cast<size_t>(lastBlock) * kOffsetSize;
  files.ReadBytes(handle, offsets.data(), offsetBytes);
  if (files.FileError()) return false;
  std::vector<int64_t> table(static_cast<size_t>(lastBlock) + 2, 0);
  int64_t previous = 0;  // entry 1, where block 1 begins
  for (int k = 2; k <= lastBlock + 1; ++k) {
    int64_t offset = Get32(&offsets[static_cast<size_t>(k - 2) * kOffsetSize]);
    if (offset < previous || offset > text.textLength) return false;
    table[k] = offset;
    previous = offset;
  }

  // The table ends where the text does: a table that ends sooner would
  // leave the rest of the text on no page. The layout's full table is
  // looked at below.
  const bool full = lastBlock == kMaxBlocks && lastPage == kLastPageGroup;
  if (!full && table[lastBlock + 1] != text.textLength) return false;
  if (!BlocksFollowLineEnds(text, files, table, lastBlock)) return false;

  table[1] = 0;
  if (full) {
    // The layout's full table: of this whole text only when line 176,400
    // ends it. A text that goes on past it had its table made by a
    // program that pages no further: that table is sound for what it
    // says, so it is not called invalid, but the table of the whole text
    // is built anew.
    switch (ClassifyFullLayout(text, files, table)) {
      case FullLayoutTable::kWholeText:
        WidenFullLayout(table, lastBlock, lastPage, mark, text.textLength);
        break;
      case FullLayoutTable::kTextGoesOn:
        text.cappedIndex = PagedText::CappedIndex{table, mark};
        return false;
      case FullLayoutTable::kOtherText:
        return false;
    }
  }
  text.blockTable = std::move(table);
  text.lastBlock = lastBlock;
  text.lastPage = lastPage;
  if (bookmark != nullptr) *bookmark = mark;
  return true;
}

// After a save, the file just written is held for the bookmark, when the
// name still stands for it; else the bookmark lasts for the session.
void HoldWrittenIndex(PagedText& text, FilePrimitives& files, const FileIdentity& written) {
  text.indexFile.Reset();
  text.indexIdentity = written;
  const int handle = files.OpenFile(text.indexFileName);
  if (files.FileError()) return;
  FileIdentity held;
  if (files.IdentifyFile(handle, held) && held.SameFile(written)) {
    text.indexFile.Reset(handle);
  } else {
    files.CloseFile(handle);
  }
}

}  // namespace

std::string IndexFileName(const std::string& textFileName) {
  std::string::size_type slash = textFileName.rfind('/');
  std::string::size_type component = slash == std::string::npos ? 0 : slash + 1;
  // The last dot, so that notes.2024.txt and notes.2025.txt keep indexes of
  // their own; for a name with one dot (every DOS name) it is the first.
  // A dot that starts the component (.profile) marks a hidden file, not a
  // type, and does not count.
  std::string::size_type dot = textFileName.rfind('.');
  if (dot == std::string::npos || dot <= component) return textFileName + ".NDX";
  return textFileName.substr(0, dot + 1) + "NDX";
}

bool IndexFilePresent(const PagedText& text, FilePrimitives& files) {
  if (NamesTheText(text, files)) return false;
  return files.FileExists(text.indexFileName) && files.FileSize(text.indexFileName) >= kHeaderSize;
}

std::string IndexFileContent(const PagedText& text, const ViewPosition& bookmark) {
  std::string content;
  const LayoutTableEnd end = LayoutEndOf(text);
  content.reserve(kHeaderSize + static_cast<size_t>(end.lastBlock) * kOffsetSize);
  Put32(content, -text.textLength);
  content += BookmarkBytes(BookmarkToLayout(text, bookmark));
  Put16(content, end.lastBlock);
  Put16(content, end.lastPage);
  for (int k = 2; k <= end.lastBlock + 1; ++k) Put32(content, text.blockTable[k]);
  return content;
}

bool ReadIndexFile(PagedText& text, FilePrimitives& files, ViewPosition* bookmark) {
  text.cappedIndex.reset();
  int handle = files.OpenFile(text.indexFileName);
  if (files.FileError()) return false;
  // A text changed after its index was written may have kept its length
  // (a typo fixed) and still moved its lines. A change within the same
  // tick of the file system's clock leaves the two times equal, so an
  // equal time counts as a change too: a pass too many is cheap, a table
  // of another text gives wrong pages. The save makes sure that an index
  // it writes is newer than its text.
  FileIdentity index;
  bool valid = files.IdentifyFile(handle, index) && index.regular &&
               text.textIdentity.modified < index.modified &&
               ReadCheckedTable(text, files, handle, bookmark);
  if (!valid) {
    files.CloseFile(handle);
    return false;
  }
  // A wrapped bookmark behind the table, when the file holds exactly one.
  text.wrappedBookmark.reset();
  const int64_t tableBytes = TableBytesOf(text);
  std::array<uint8_t, kWrappedBookmarkSize> behind;
  if (index.size == tableBytes + static_cast<int64_t>(behind.size()) &&
      files.ReadBytesAt(handle, behind.data(), behind.size(), tableBytes) == behind.size() &&
      std::equal(kWrappedBookmarkTag.begin(), kWrappedBookmarkTag.end(), behind.begin())) {
    const int width = Get16(&behind[kWrappedBookmarkTag.size()]);
    const int64_t offset = Get32(&behind[kWrappedBookmarkTag.size() + 2]);
    if (width >= kNarrowestWrap && width <= kWidestWrap && offset >= 0 &&
        offset < text.textLength) {
      text.wrappedBookmark = PagedText::WrappedBookmark{width, offset};
    }
  }
  // Held for the bookmark, which goes to this file only.
  text.indexFile.Reset(handle);
  text.indexIdentity = index;
  text.tableUnconfirmed = true;
  text.confirmedBlocks.assign(text.blockTable.size(), false);
  return true;
}

bool SaveIndexFile(PagedText& text, FilePrimitives& files, const ViewPosition& view) {
  // The cache is written without asking, for a text of any size; with no
  // index files, nothing is.
  if (text.indexPlace == IndexPlace::kNever) return false;
  if (text.indexPlace == IndexPlace::kCache) {
    // A record found at start-up keeps its bookmark, to be found again.
    WriteCacheEntry(text, text.startRecord ? nullptr : &view, nullptr);
    return true;
  }
  // Never for a table the layout cannot hold: a file at the index name
  // is then left as it is.
  if (text.lastBlock < kSmallestOffered || !IndexLayoutDescribes(text)) return false;
  if (NamesTheText(text, files)) return false;
  // No offer that can only fail: in a folder that may not be written the
  // save needs an index file there that may be written in place.
  if (!files.CanReplaceFile(text.indexFileName)) return false;
  // Nor one whose file the next start would refuse: an index must be newer
  // than its text, which a text dated far in the future never lets it be.
  if (!CanDateLaterThan(text.textIdentity.modified)) return false;
  const int64_t bytes = kHeaderSize + int64_t{kOffsetSize} * LayoutEndOf(text).lastBlock;
  if (!text.Events().SaveWanted(bytes)) return false;

  // Written whole to a new file that then takes the name, so a failure
  // leaves an earlier index file as it was. The index is made newer than
  // the text as start-up found it, and only while the text is still that
  // one: a table of a text changed since would be stale from the start.
  if (TextUnchanged(text, files)) {
    FileIdentity written;
    files.ReplaceFile(text.indexFileName, IndexFileContent(text, view), text.textIdentity.modified,
                      &written);
    if (!files.FileError()) {
      HoldWrittenIndex(text, files, written);
      return true;
    }
  }
  text.Events().SaveFailed();
  return false;
}

namespace {

// Rewrites the bookmark fields of the index file in use, through the
// handle held since it was read or written: a file put at the name since
// (which may even have been given the same inode number) is never
// touched. tableBytes is where the table ends; behind, when given, is what
// is to stand there instead of the wrapped bookmark kept there (nothing:
// the file then ends with its table). Bytes behind the table that are no
// wrapped bookmark of ours are left as they are, and then no wrapped
// bookmark is written.
bool WriteBookmarkInPlace(PagedText& text, FilePrimitives& files, const ViewPosition& layoutMark,
                          int64_t tableBytes, const std::optional<std::string>& behind) {
  const int handle = files.ReopenForUpdate(text.indexFile.get());
  if (files.FileError()) return false;
  // The file must still be the index of this text with the table it was
  // read with: its length field, and its size then.
  FileIdentity index;
  std::array<uint8_t, kBookmarkOffset> length;
  const bool same = files.IdentifyFile(handle, index) && index.SameFile(text.indexIdentity) &&
                    index.size == text.indexIdentity.size &&
                    files.ReadBytesAt(handle, length.data(), length.size(), 0) == length.size() &&
                    Get32(length.data()) == -text.textLength;
  const int64_t ours = text.wrappedBookmark ? static_cast<int64_t>(kWrappedBookmarkSize) : 0;
  const bool writesBehind = behind && index.size == tableBytes + ours;
  if (same && behind && !behind->empty() && !writesBehind) {
    files.CloseFile(handle);
    return false;
  }
  bool written = false;
  if (same) {
    std::string bytes = BookmarkBytes(layoutMark);
    files.SeekFile(handle, kBookmarkOffset);
    if (!files.FileError()) files.WriteBytes(handle, bytes.data(), bytes.size());
    if (!files.FileError() && writesBehind && !behind->empty()) {
      files.SeekFile(handle, tableBytes);
      if (!files.FileError()) files.WriteBytes(handle, behind->data(), behind->size());
    }
    const int64_t size = tableBytes + static_cast<int64_t>(behind ? behind->size() : 0);
    if (!files.FileError() && writesBehind && index.size > size) files.TruncateFile(handle, size);
    // The file's time tells which text its table was made from; a
    // bookmark leaves that as it was, or a text changed meanwhile would
    // pass for the one of the table at the next start.
    if (!files.FileError()) files.SetModifiedTime(handle, index.modified);
    written = !files.FileError();
    // The next write checks the file against its size now.
    FileIdentity now;
    if (files.IdentifyFile(handle, now)) text.indexIdentity.size = now.size;
  }
  files.CloseFile(handle);
  return written;
}

// The line of the plain layout that holds the byte at offset, counted by
// the line rule from the text's start.
ViewPosition PlainLineHolding(const PagedText& text, FilePrimitives& files, int64_t offset) {
  constexpr size_t kPiece = size_t{64} * 1024;
  std::string piece(kPiece, '\0');
  int64_t lines = 0;
  bool afterCr = false;
  for (int64_t at = 0; at < offset;) {
    const auto size = static_cast<size_t>(std::min<int64_t>(kPiece, offset - at));
    const size_t got = files.ReadBytesAt(text.textFile.get(), piece.data(), size, at);
    if (got == 0) break;
    int64_t counted = 0;
    FindLineEndNumber(piece.data(), 0, got, std::numeric_limits<int64_t>::max(), counted, afterCr);
    lines += counted;
    at += static_cast<int64_t>(got);
  }
  return ViewPosition{static_cast<int>(lines / kLinesPerBlock) + 1,
                      static_cast<int>(lines % kLinesPerBlock / kLinesPerPage),
                      static_cast<int>(lines % kLinesPerPage)};
}

}  // namespace

void SaveBookmark(PagedText& text, FilePrimitives& files, const ViewPosition& bookmark) {
  if (text.indexPlace == IndexPlace::kCache) {
    WriteCacheEntry(text, &bookmark, nullptr);
    return;
  }
  // A wrapped bookmark of ours behind the table gives way to this one.
  const std::optional<std::string> behind =
      text.wrappedBookmark ? std::optional<std::string>("") : std::nullopt;
  if (WriteBookmarkInPlace(text, files, BookmarkToLayout(text, bookmark), TableBytesOf(text),
                           behind)) {
    text.wrappedBookmark.reset();
  }
}

void SaveWrappedBookmark(PagedText& text, FilePrimitives& files, int wrapWidth, int64_t offset) {
  if (text.indexPlace != IndexPlace::kBeside || text.indexFile.get() < 0) return;
  // The table in use is the wrapped one: the file's own is as long as its
  // header says.
  std::array<uint8_t, kHeaderSize> header;
  if (files.ReadBytesAt(text.indexFile.get(), header.data(), header.size(), 0) != header.size()) {
    return;
  }
  const int64_t tableBytes = kHeaderSize + int64_t{kOffsetSize} * Get16(&header[10]);
  std::string behind(kWrappedBookmarkTag);
  Put16(behind, wrapWidth);
  Put32(behind, offset);
  if (WriteBookmarkInPlace(text, files, PlainLineHolding(text, files, offset), tableBytes,
                           behind)) {
    text.wrappedBookmark = PagedText::WrappedBookmark{wrapWidth, offset};
  }
}
