// The index file beside the text: its name, its bytes, the reader that
// checks them, the save offer after a table pass, and the bookmark update.
//
// Layout, little-endian: the negated text length (4 bytes), the bookmark's
// block, page and line (2 bytes each), lastBlock and lastPage (2 bytes
// each), then blockTable entries 2..lastBlock+1 (4 bytes each).

#include <array>
#include <cstdint>
#include <string>

#include "console/text_screen.h"
#include "store/paged_text.h"

namespace {

constexpr int kHeaderSize = 14;
constexpr int kBookmarkOffset = 4;
constexpr int kOffsetSize = 4;
// Texts of five blocks or fewer load fast enough without an index.
constexpr int kSmallestOffered = 6;
constexpr int kMessageRow = 25;
constexpr int kOfferCursorColumn = 75;
constexpr uint8_t kMessageAttribute = 7;
constexpr int kToneFrequency = 500;
constexpr int kToneTicks = 1;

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
  Put16(bytes, bookmark.page);
  Put16(bytes, bookmark.line);
  return bytes;
}

// An index file named like the text itself (a text called story.NDX) would
// be the text: it is never read as an index nor written over.
bool NamesTheText(const PagedText& text) {
  return text.indexFileName == text.textFileName;
}

// Reads and checks the open file. Nothing of the file reaches the table
// before every field has passed, so a rejected file leaves it untouched.
bool ReadCheckedTable(PagedText& text, FilePrimitives& files, int handle, ViewPosition* bookmark) {
  std::array<uint8_t, kHeaderSize> header;
  files.ReadBytes(handle, header.data(), header.size());
  if (files.FileError()) return false;
  // A text of 2 GiB or more cannot be named by a 32-bit length.
  if (text.textLength >= kIndexableLength || Get32(&header[0]) != -text.textLength) return false;

  ViewPosition mark{Get16(&header[4]), Get16(&header[6]), Get16(&header[8])};
  int lastBlock = Get16(&header[10]);
  int lastPage = Get16(&header[12]);
  if (lastBlock < 1 || lastBlock > kMaxBlocks) return false;
  if (lastPage < 0 || lastPage > kLastPageGroup) return false;
  if (mark.block < 1 || mark.block > lastBlock || mark.page < 0 || mark.page > kLastPageGroup ||
      mark.line < 0 || mark.line >= kLinesPerPage) {
    return false;
  }

  std::array<uint8_t, kMaxBlocks * kOffsetSize + kOffsetSize> offsets;
  const size_t offsetBytes = static_cast<size_t>(lastBlock) * kOffsetSize;
  files.ReadBytes(handle, offsets.data(), offsetBytes);
  if (files.FileError()) return false;
  std::array<int64_t, kMaxBlocks + 2> table{};
  int64_t previous = 0;  // entry 1, where block 1 begins
  for (int k = 2; k <= lastBlock + 1; ++k) {
    int64_t offset = Get32(&offsets[static_cast<size_t>(k - 2) * kOffsetSize]);
    if (offset < previous || offset > text.textLength) return false;
    table[k] = offset;
    previous = offset;
  }

  table[1] = 0;
  text.blockTable = table;
  text.lastBlock = lastBlock;
  text.lastPage = lastPage;
  if (bookmark != nullptr) *bookmark = mark;
  return true;
}

}  // namespace

std::string IndexFileName(const std::string& textFileName) {
  std::string::size_type slash = textFileName.rfind('/');
  std::string::size_type component = slash == std::string::npos ? 0 : slash + 1;
  // A dot that starts the component (.profile) marks a hidden file, not a
  // type, so the search begins after it.
  std::string::size_type dot = textFileName.find('.', component + 1);
  if (dot == std::string::npos) return textFileName + ".NDX";
  return textFileName.substr(0, dot + 1) + "NDX";
}

bool IndexFilePresent(const PagedText& text, Console& console) {
  if (NamesTheText(text)) return false;
  FilePrimitives& files = console.files;
  return files.FileExists(text.indexFileName) && files.FileSize(text.indexFileName) >= kHeaderSize;
}

std::string IndexFileContent(const PagedText& text, const ViewPosition& bookmark) {
  std::string content;
  content.reserve(kHeaderSize + static_cast<size_t>(text.lastBlock) * kOffsetSize);
  Put32(content, -text.textLength);
  content += BookmarkBytes(bookmark);
  Put16(content, text.lastBlock);
  Put16(content, text.lastPage);
  for (int k = 2; k <= text.lastBlock + 1; ++k) Put32(content, text.blockTable[k]);
  return content;
}

bool ReadIndexFile(PagedText& text, Console& console, ViewPosition* bookmark) {
  FilePrimitives& files = console.files;
  int handle = files.OpenFile(text.indexFileName);
  if (files.FileError()) return false;
  bool valid = ReadCheckedTable(text, files, handle, bookmark);
  files.CloseFile(handle);
  return valid;
}

bool SaveIndexFile(PagedText& text, Console& console, const ViewPosition& view) {
  if (text.lastBlock < kSmallestOffered || text.textLength >= kIndexableLength) return false;
  if (NamesTheText(text)) return false;
  const std::string size = std::to_string(kHeaderSize + kOffsetSize * text.lastBlock);
  MoveCursor(console.screen, kMessageRow, kOfferCursorColumn);
  Tone(console, kToneFrequency, kToneTicks);
  PrintAt(console.screen,
          "Save Index to disk for faster future loading (Y/N - only " + size + " bytes) ?  ",
          kMessageRow, 1, kMessageAttribute);
  ShowProgress(console);
  int key = ReadKey(console);
  if (key != 'Y' && key != 'y') return false;

  // Written whole to a new file that then takes the name, so a failure
  // leaves an earlier index file as it was.
  FilePrimitives& files = console.files;
  files.ReplaceFile(text.indexFileName, IndexFileContent(text, view));
  if (!files.FileError()) return true;
  Tone(console, kToneFrequency, kToneTicks);
  // The message is shorter than the offer it replaces; the rest of the row
  // is blanked so that no tail of the question stands behind it.
  PrintAt(console.screen, std::string(kScreenColumns, ' '), kMessageRow, 1, kMessageAttribute);
  PrintAt(console.screen, "Error creating Index file.  Any key . . .", kMessageRow, 1,
          kMessageAttribute);
  ShowProgress(console);
  ReadKey(console);
  return false;
}

void SaveBookmark(const PagedText& text, Console& console, const ViewPosition& bookmark) {
  FilePrimitives& files = console.files;
  int handle = files.OpenFileForUpdate(text.indexFileName);
  if (files.FileError()) return;
  // Reading the length field both checks that the file still holds it and
  // moves the position to the bookmark fields.
  std::array<uint8_t, kBookmarkOffset> length;
  files.ReadBytes(handle, length.data(), length.size());
  if (!files.FileError()) {
    std::string bytes = BookmarkBytes(bookmark);
    files.WriteBytes(handle, bytes.data(), bytes.size());
  }
  files.CloseFile(handle);
}
