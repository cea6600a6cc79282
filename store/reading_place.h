#pragma once
// Where index files live, and the record of a text's reading places.
//
// Beside the text (the default), the index file keeps the PC's layout
// byte for byte; the last place, which that layout has no room for, lives
// in a record of the state folder. In the cache, one entry holds the table,
// the bookmark and the last place, written without asking. Never: nothing
// is written and nothing asked.
//
// A place is kept as a line anchor: the number of the line at the top of
// the view and a hash of that line's bytes. After the text is edited, or
// grows, the anchor finds the line by its hash, at the number it had or
// the nearest line that holds the same bytes, so that a bookmark still
// points at its line when lines are added or removed above it. The hash
// is 64 bits of FNV-1a: a line that differs and yet hashes the same is
// rare enough that a record need not keep the line's text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_primitives.h"

struct PagedText;
struct ViewPosition;

enum class IndexPlace { kBeside, kCache, kNever };
std::optional<IndexPlace> ParseIndexPlace(std::string_view name);
// The value of --index (or FOLIO_INDEX) into place; false with the message
// both programs give when it names no place.
bool ReadIndexPlace(const std::string& value, IndexPlace& place, std::string& error);

struct LineAnchor {
  bool set = false;
  int64_t line = 0;  // from 0
  uint64_t hash = 0;
};

// What an entry of the cache or a record of the state folder holds.
struct PlaceRecord {
  // The text the record was written for, and its layout (0: the plain
  // pages; a wrapped layout would give its width), which are its key.
  std::string path;
  FileIdentity text;
  int layout = 0;
  LineAnchor bookmark;
  LineAnchor lastPlace;
  // The table (entries 2..lastBlock+1), in an entry of the cache only.
  int lastBlock = 0;
  int lastPage = 0;
  std::vector<int64_t> table;
};

std::string PlaceRecordBytes(const PlaceRecord& record);
// False for bytes that are not a whole record.
bool ReadPlaceRecord(std::string_view bytes, PlaceRecord& record);
// The file name of the record of a text: a hash of its absolute path and
// its layout, so that two texts never share one. The record is found by
// its name even after an editor has put a new file there (a new inode);
// its table is used only while the text's identity (device, inode, length
// and time) is the one it holds, and its places are found again by their
// lines otherwise.
std::string PlaceRecordName(const std::string& path, int layout);

// The anchor of the line at the top of view.
LineAnchor AnchorAt(const PagedText& text, const ViewPosition& view);
// The view whose top line is the anchor's line: the line as it was when
// the text is unchanged, else the line that holds the anchor's bytes,
// nearest the number it had. False when no line of the text holds them.
bool FindAnchor(const PagedText& text, const LineAnchor& anchor, bool textUnchanged,
                ViewPosition& view);

// The record of the text in folder (the cache or the state folder), when
// there is one for it: never read through a link.
std::optional<PlaceRecord> ReadTextRecord(const PagedText& text, const std::string& folder);
// Writes the record into folder, made the user's alone, as a file of the
// user's alone that replaces the earlier one in one step. Failures pass
// silently: the places then last for the session.
void WriteTextRecord(const PagedText& text, const std::string& folder, PlaceRecord record);

// The folders: $XDG_CACHE_HOME/folio and $XDG_STATE_HOME/folio.
std::string CacheFolder();
std::string StateFolder();

// Start-up's read of a table from the cache entry: true, with the table
// and the bookmark, when the entry is the open text's as it is now.
bool ReadCachedTable(PagedText& text, ViewPosition* bookmark);
// Writes the cache entry of the text with its table and the places given
// (anchors not set are those of the entry read at start-up).
void WriteCacheEntry(const PagedText& text, const ViewPosition* bookmark,
                     const ViewPosition* lastPlace);
