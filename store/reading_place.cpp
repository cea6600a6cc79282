// The records of reading places, in the cache and the state folder, and
// the line anchors they keep. The format is this system's own, written by
// one version and read by the same: a magic line with the version, then
// little-endian 64-bit fields, the path, and the table's 64-bit offsets.

#include <algorithm>
#include <cstdio>

#include "files/cache_folder.h"
#include "files/mapped_file.h"
#include "files/small_file.h"
#include "store/paged_text.h"
#include "text/line_ends.h"

namespace {

constexpr std::string_view kMagic = "folio places 1\n";
// A record holds at most the table of the largest text and a long path.
constexpr size_t kLargestRecord = size_t{1} << 24;

uint64_t Fnv(std::string_view bytes, uint64_t hash = 0xcbf29ce484222325u) {
  for (const char c : bytes) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 0x100000001b3u;
  }
  return hash;
}

void Put64(std::string& out, int64_t value) {
  const auto bits = static_cast<uint64_t>(value);
  for (int shift = 0; shift < 64; shift += 8)
    out.push_back(static_cast<char>((bits >> shift) & 0xFF));
}

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool Get(int64_t& value) {
    if (bytes_.size() < 8) return false;
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
      bits = (bits << 8) | static_cast<uint8_t>(bytes_[static_cast<size_t>(i)]);
    bytes_.remove_prefix(8);
    value = static_cast<int64_t>(bits);
    return true;
  }
  bool Take(size_t size, std::string_view& out) {
    if (bytes_.size() < size) return false;
    out = bytes_.substr(0, size);
    bytes_.remove_prefix(size);
    return true;
  }
  bool Done() const { return bytes_.empty(); }

 private:
  std::string_view bytes_;
};

void PutAnchor(std::string& out, const LineAnchor& anchor) {
  Put64(out, anchor.set ? 1 : 0);
  Put64(out, anchor.line);
  Put64(out, static_cast<int64_t>(anchor.hash));
}

bool GetAnchor(Reader& in, LineAnchor& anchor) {
  int64_t set = 0;
  int64_t line = 0;
  int64_t hash = 0;
  if (!in.Get(set) || !in.Get(line) || !in.Get(hash) || (set != 0 && set != 1) || line < 0)
    return false;
  anchor = {set == 1, line, static_cast<uint64_t>(hash)};
  return true;
}

int64_t LineOf(const ViewPosition& view) {
  return int64_t{view.block - 1} * kLinesPerBlock + int64_t{view.pageGroup} * kLinesPerPage +
         view.row;
}

// The view whose top line is line, within the text's table.
ViewPosition ViewAt(const PagedText& text, int64_t line) {
  const int64_t last = int64_t{text.lastBlock - 1} * kLinesPerBlock +
                       int64_t{text.lastPage} * kLinesPerPage + (kLinesPerPage - 1);
  line = std::clamp<int64_t>(line, 0, std::max<int64_t>(last, 0));
  return ViewPosition{static_cast<int>(line / kLinesPerBlock) + 1,
                      static_cast<int>(line % kLinesPerBlock / kLinesPerPage),
                      static_cast<int>(line % kLinesPerPage)};
}

// Calls each(number, bytes) for the text's lines in order, by the line
// rule of the table pass, until it returns false or the lines of the book
// end; the text is looked at through a mapping of its open handle.
template <typename Each>
void ForEachLine(const PagedText& text, int64_t from, Each each) {
  // A text cut short since start-up is looked at as far as it goes now:
  // a mapping past its end would end the program at the first touch.
  FilePrimitives files;
  FileIdentity now;
  if (!files.IdentifyFile(text.textFile.get(), now)) return;
  const int64_t length = std::min(text.textLength, now.size);
  if (length <= 0 || from >= length) return;
  const MappedFile mapped(text.textFile.get(), length);
  if (!mapped.Valid()) return;
  const char* bytes = mapped.Bytes();
  const auto size = static_cast<size_t>(length);
  size_t pos = static_cast<size_t>(from);
  int64_t number = 0;
  // The first line is found from the table's block start.
  bool lfMayFollow = false;
  while (pos < size) {
    const size_t end = FindLineEnd(bytes, pos, size);
    if (!each(number, std::string_view(bytes + pos, end - pos))) return;
    ++number;
    if (end >= size) return;
    pos = NextLineStart(bytes, end, size, lfMayFollow);
  }
}

}  // namespace

std::optional<IndexPlace> ParseIndexPlace(std::string_view name) {
  if (name == "beside") return IndexPlace::kBeside;
  if (name == "cache") return IndexPlace::kCache;
  if (name == "never") return IndexPlace::kNever;
  return std::nullopt;
}

bool ReadIndexPlace(const std::string& value, IndexPlace& place, std::string& error) {
  const std::optional<IndexPlace> parsed = ParseIndexPlace(value);
  if (!parsed) {
    error = "invalid index place '" + value + "': beside, cache or never";
    return false;
  }
  place = *parsed;
  return true;
}

std::string PlaceRecordBytes(const PlaceRecord& record) {
  std::string out(kMagic);
  Put64(out, static_cast<int64_t>(record.text.device));
  Put64(out, static_cast<int64_t>(record.text.inode));
  Put64(out, record.text.size);
  Put64(out, record.text.modified.seconds);
  Put64(out, record.text.modified.nanoseconds);
  Put64(out, record.layout);
  PutAnchor(out, record.bookmark);
  PutAnchor(out, record.lastPlace);
  Put64(out, static_cast<int64_t>(record.path.size()));
  out += record.path;
  Put64(out, record.lastBlock);
  Put64(out, record.lastPage);
  for (const int64_t offset : record.table) Put64(out, offset);
  return out;
}

bool ReadPlaceRecord(std::string_view bytes, PlaceRecord& record) {
  if (bytes.substr(0, kMagic.size()) != kMagic) return false;
  Reader in(bytes.substr(kMagic.size()));
  int64_t device = 0;
  int64_t inode = 0;
  int64_t pathSize = 0;
  int64_t layout = 0;
  int64_t lastBlock = 0;
  int64_t lastPage = 0;
  PlaceRecord read;
  std::string_view path;
  if (!in.Get(device) || !in.Get(inode) || !in.Get(read.text.size) ||
      !in.Get(read.text.modified.seconds) || !in.Get(read.text.modified.nanoseconds) ||
      !in.Get(layout) || !GetAnchor(in, read.bookmark) || !GetAnchor(in, read.lastPlace) ||
      !in.Get(pathSize) || pathSize < 0 || pathSize > 65536 ||
      !in.Take(static_cast<size_t>(pathSize), path) || !in.Get(lastBlock) || !in.Get(lastPage)) {
    return false;
  }
  // Each block's offset takes 8 bytes: a count that the bytes cannot hold
  // is refused before anything is made for it.
  if (lastBlock < 0 || lastBlock > static_cast<int64_t>(bytes.size() / 8) || lastPage < 0 ||
      lastPage > kLastPageGroup)
    return false;
  int64_t previous = 0;
  for (int64_t k = 0; k < lastBlock; ++k) {
    int64_t offset;
    if (!in.Get(offset) || offset < previous || offset > read.text.size) return false;
    read.table.push_back(offset);
    previous = offset;
  }
  if (!in.Done() || layout < 0 || layout > 1 << 16) return false;
  read.text.device = static_cast<uint64_t>(device);
  read.text.inode = static_cast<uint64_t>(inode);
  read.text.regular = true;
  read.layout = static_cast<int>(layout);
  read.path = std::string(path);
  read.lastBlock = static_cast<int>(lastBlock);
  read.lastPage = static_cast<int>(lastPage);
  record = std::move(read);
  return true;
}

std::string PlaceRecordName(const std::string& path, int layout) {
  std::string key = path;
  key.push_back('\0');
  Put64(key, layout);
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.places", static_cast<unsigned long long>(Fnv(key)));
  return name;
}

LineAnchor AnchorAt(const PagedText& text, const ViewPosition& view) {
  LineAnchor anchor;
  // Block 0 is no place at all: the bookmark of a text that has none.
  if (view.block < 1 || text.lastBlock < 1) return anchor;
  const int64_t line = LineOf(view);
  // From the start of the view's block, as the table has it.
  const int block = std::clamp(view.block, 1, std::max(text.lastBlock, 1));
  const int64_t first = int64_t{block - 1} * kLinesPerBlock;
  ForEachLine(text, text.blockTable[static_cast<size_t>(block)],
              [&](int64_t number, std::string_view bytes) {
                if (first + number < line) return true;
                anchor = {true, line, Fnv(bytes)};
                return false;
              });
  return anchor;
}

bool FindAnchor(const PagedText& text, const LineAnchor& anchor, bool textUnchanged,
                ViewPosition& view) {
  if (!anchor.set) return false;
  if (textUnchanged) {
    view = ViewAt(text, anchor.line);
    return true;
  }
  int64_t best = -1;
  ForEachLine(text, 0, [&](int64_t number, std::string_view bytes) {
    if (number >= kMaxLines) return false;
    if (Fnv(bytes) == anchor.hash &&
        (best < 0 || std::abs(number - anchor.line) < std::abs(best - anchor.line))) {
      best = number;
    }
    // Past the anchor's number, a later match can only be further away.
    return best < 0 || number <= anchor.line || number - anchor.line < anchor.line - best;
  });
  if (best < 0) return false;
  view = ViewAt(text, best);
  return true;
}

std::string CacheFolder() {
  return UserFolder("XDG_CACHE_HOME", ".cache");
}
std::string StateFolder() {
  return UserFolder("XDG_STATE_HOME", ".local/state");
}

std::optional<PlaceRecord> ReadTextRecord(const PagedText& text, const std::string& folder) {
  if (folder.empty() || text.textPath.empty()) return std::nullopt;
  const std::string name = folder + "/" + PlaceRecordName(text.textPath, text.wrapWidth);
  std::string bytes;
  PlaceRecord record;
  if (!ReadSmallFile(name, bytes, /*followLinks=*/false, kLargestRecord) ||
      !ReadPlaceRecord(bytes, record) || record.path != text.textPath ||
      record.layout != text.wrapWidth) {
    return std::nullopt;
  }
  return record;
}

void WriteTextRecord(const PagedText& text, const std::string& folder, PlaceRecord record) {
  if (folder.empty() || text.textPath.empty() || !PreparePrivateFolder(folder)) return;
  record.path = text.textPath;
  record.text = text.textIdentity;
  record.layout = text.wrapWidth;
  FilePrimitives privateFiles;
  privateFiles.newFileMode = 0600;
  privateFiles.ReplaceFile(folder + "/" + PlaceRecordName(text.textPath, text.wrapWidth),
                           PlaceRecordBytes(record));
}

bool ReadCachedTable(PagedText& text, ViewPosition* bookmark) {
  text.startRecord = ReadTextRecord(text, CacheFolder());
  if (!text.startRecord) return false;
  const PlaceRecord& record = *text.startRecord;
  const bool unchanged = record.text.SameFile(text.textIdentity) &&
                         record.text.size == text.textIdentity.size &&
                         record.text.modified == text.textIdentity.modified;
  if (!unchanged || record.lastBlock < 1) return false;
  if (record.table.back() != text.textLength) return false;
  text.blockTable.assign(static_cast<size_t>(record.lastBlock) + 2, 0);
  for (int k = 2; k <= record.lastBlock + 1; ++k)
    text.blockTable[static_cast<size_t>(k)] = record.table[static_cast<size_t>(k - 2)];
  text.lastBlock = record.lastBlock;
  text.lastPage = record.lastPage;
  // Counted block by block as they are loaded, as a table of an index file
  // is: a text changed within one tick of the clock keeps its time.
  text.tableUnconfirmed = true;
  text.confirmedBlocks.assign(text.blockTable.size(), false);
  if (bookmark != nullptr) FindAnchor(text, record.bookmark, true, *bookmark);
  return true;
}

void WriteCacheEntry(const PagedText& text, const ViewPosition* bookmark,
                     const ViewPosition* lastPlace) {
  PlaceRecord record;
  if (text.startRecord) {
    record.bookmark = text.startRecord->bookmark;
    record.lastPlace = text.startRecord->lastPlace;
  }
  if (bookmark != nullptr) record.bookmark = AnchorAt(text, *bookmark);
  if (lastPlace != nullptr) record.lastPlace = AnchorAt(text, *lastPlace);
  record.lastBlock = text.lastBlock;
  record.lastPage = text.lastPage;
  for (int k = 2; k <= text.lastBlock + 1; ++k)
    record.table.push_back(text.blockTable[static_cast<size_t>(k)]);
  WriteTextRecord(text, CacheFolder(), record);
}
