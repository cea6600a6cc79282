// Where the reader left each text, and the bookmark, kept from one run to
// the next: in the entry of the cache when index files live there, else
// in a record of the state folder, since the index file beside the text
// keeps the PC's layout and has no room for a last place. Each is kept as
// a line anchor (store/reading_place.h), so that both survive an edit of
// the text that moves their line.

#include "pager/pager.h"
#include "pager/table_counting.h"

namespace {

bool Unchanged(const PagedText& text, const PlaceRecord& record) {
  return record.text.SameFile(text.textIdentity) && record.text.size == text.textIdentity.size &&
         record.text.modified == text.textIdentity.modified;
}

}  // namespace

void FindReadingPlaces(Pager& pager, Console& console, const FolioSettings& settings) {
  PagedText& text = pager.text;
  pager.keepsPlaces = text.indexPlace != IndexPlace::kNever;
  std::optional<PlaceRecord> record;
  if (text.indexPlace == IndexPlace::kCache) record = text.startRecord;
  if (text.indexPlace == IndexPlace::kBeside) record = ReadTextRecord(text, StateFolder());
  if (!record) return;
  // The places are found by their lines, which must have been counted.
  for (const LineAnchor* anchor : {&record->lastPlace, &record->bookmark}) {
    if (anchor->set) CountTableThrough(pager, console, anchor->line);
  }
  const bool unchanged = Unchanged(text, *record);
  ViewPosition place;
  if (FindAnchor(text, record->lastPlace, unchanged, place)) pager.lastPlace = place;
  // A bookmark that an index file (or the cache's table) gave stands; one
  // whose table was made anew is found again by its line.
  if (!pager.indexInUse || !unchanged) {
    ViewPosition bookmark;
    if (FindAnchor(text, record->bookmark, unchanged, bookmark)) {
      pager.history.bookmark = bookmark;
      if (pager.indexInUse) SaveBookmark(text, console.files, bookmark);
    }
  }
  if (settings.resume && pager.lastPlace) GoToLastPlace(pager, console);
}

void KeepReadingPlaces(Pager& pager) {
  if (!pager.keepsPlaces) return;
  const PagedText& text = pager.text;
  if (text.indexPlace == IndexPlace::kCache) {
    WriteCacheEntry(text, &pager.history.bookmark, &pager.view);
    return;
  }
  PlaceRecord record;
  record.bookmark = AnchorAt(text, pager.history.bookmark);
  record.lastPlace = AnchorAt(text, pager.view);
  WriteTextRecord(text, StateFolder(), record);
}
