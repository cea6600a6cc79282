// The forward scan, in two profiles: Folio's line profile (the next line
// holding the scan text) and Concord's word profile (the next page on which
// a word stands whole). Both test the loaded block row by row; past it they
// read the rest of the text in raw 4,096-byte windows, only to pick the next
// block worth loading, where the row test decides again.

#include <algorithm>
#include <cstdlib>
#include <string>

#include "console/character_search.h"
#include "console/pattern_search.h"
#include "console/text_screen.h"
#include "store/paged_text.h"
#include "store/read_ahead.h"

namespace {

constexpr int kScanSpinnerPeriod = 8;
constexpr uint8_t kMessageAttribute = 7;
constexpr int kLastTextRow = kLinesPerPage - 1;  // 23
constexpr int kLastPageTested = kPagesPerBlock - 1;

// Everything in which the two profiles differ.
struct ScanProfile {
  const StoreProfile& store;  // how LoadBlock reports a read error
  bool ignoreCase;
  bool wholeWord;
  int lastRow;
  std::string_view message;
  int messageRow;
  int messageColumn;
  int spinnerRow;
  int spinnerColumn;
  bool cursorOnSpinner;
};

// The line profile's message covers the whole status line.
constexpr std::string_view kLineMessage =
    "Scanning . . .                                                                  ";
static_assert(kLineMessage.size() == kScreenColumns);

ScanProfile LineProfile(bool ignoreCase) {
  return {.store = kFolioStore,
          .ignoreCase = ignoreCase,
          .wholeWord = false,
          .lastRow = kLastTextRow,
          .message = kLineMessage,
          .messageRow = 25,
          .messageColumn = 1,
          .spinnerRow = 25,
          .spinnerColumn = 16,
          .cursorOnSpinner = true};
}

ScanProfile WordProfile() {
  return {.store = kConcordStore,
          .ignoreCase = true,
          .wholeWord = true,
          .lastRow = kRowsPerPage - 1,
          .message = "Scanning . . . ",
          .messageRow = 1,
          .messageColumn = 60,
          .spinnerRow = 1,
          .spinnerColumn = 75,
          .cursorOnSpinner = false};
}

// What one scan looks for: the pattern as bytes (CP437), or as the
// characters of a Unicode text.
struct Pattern {
  std::string_view bytes;
  const TextEncoding& encoding;
  CharacterPattern characters;
  // The most bytes an occurrence can take in the text, which the carried
  // tail of a window must cover; 0 when no row can hold the pattern.
  size_t longestOccurrence = 0;
};

Pattern MakePattern(const PagedText& text, std::string_view bytes, bool ignoreCase) {
  Pattern pattern{bytes, text.Encoding(), {}, 0};
  if (!pattern.encoding.IsUnicode()) return pattern;
  pattern.characters = MakeCharacterPattern(bytes, pattern.encoding, ignoreCase);
  const size_t characters = pattern.characters.codes.size();
  if (characters <= static_cast<size_t>(kRowLength)) {
    const size_t widest = text.encoding == EncodingKind::kUtf8 ? 4 : 1;
    pattern.longestOccurrence = characters * widest;
  }
  return pattern;
}

bool Contains(const ScanProfile& profile, std::string_view text, std::string_view pattern) {
  return (profile.ignoreCase ? FindPatternNoCase(1, text, pattern)
                             : FindPattern(1, text, pattern)) > 0;
}

bool RowPasses(const ScanProfile& profile, std::string_view row, const Pattern& pattern) {
  if (pattern.encoding.IsUnicode()) {
    if (profile.wholeWord) return WholeWordInCharacters(row, pattern.encoding, pattern.characters);
    return FindCharacters(row, pattern.encoding, pattern.characters).has_value();
  }
  return profile.wholeWord ? WholeWordInRow(row, pattern.bytes)
                           : Contains(profile, row, pattern.bytes);
}

// The window test of a Unicode text: the window's characters hold the
// pattern. Its carried tail covers the longest occurrence, so an
// occurrence across a window edge is always seen.
bool WindowHolds(const Pattern& pattern, std::string_view window, std::string& scratch) {
  if (pattern.longestOccurrence == 0) return false;
  return HoldsCharacters(window, pattern.encoding, pattern.characters, scratch);
}

// A place in the book: block, page within it and row within the page.
struct ScanPlace {
  int block;
  int page;
  int row;
};

// The file pass from block first on: the first block whose bytes hold the
// pattern in one of its windows, or 0. A window is 4,096 bytes of the block
// with the last 40 bytes before them in the same block in front, so an
// occurrence across a window boundary is seen when it has at most 41
// characters. For Folio reads are not checked: a short one only means fewer
// bytes to look at, and the row test of the block then decides. For Concord
// a read that comes up short ends the program through ReadErrorExit: a
// page list must never be silently shorter than the text's.
int FindCandidateBlock(PagedText& text, Console& console, const ScanProfile& profile,
                       const Pattern& pattern, int first) {
  FilePrimitives& files = console.files;
  const int handle = text.textFile.get();
  files.SeekFile(handle, text.blockTable[first]);
  if (profile.cursorOnSpinner) {
    MoveCursor(console.screen, profile.spinnerRow, profile.spinnerColumn);
  }
  ReadAhead bytes(files, handle, text.blockTable[first], text.blockTable[text.lastBlock + 1]);
  const bool characters = pattern.encoding.IsUnicode();
  const int64_t tail =
      characters ? static_cast<int64_t>(pattern.longestOccurrence) : int64_t{kCarriedTail};
  std::string scratch;
  int candidate = 0;
  for (int k = first; k <= text.lastBlock && candidate == 0; ++k) {
    StepSpinner(text.spinner, console, kScanSpinnerPeriod, profile.spinnerRow,
                profile.spinnerColumn);
    const int64_t start = text.blockTable[k];
    const int64_t end = text.blockTable[k + 1];
    for (int64_t window = start; window < end; window += kChunkSize) {
      const int64_t from = std::max(start, window - tail);
      const std::string_view bytesSeen = bytes.Bytes(from, std::min(end, window + kChunkSize));
      const bool holds = characters ? WindowHolds(pattern, bytesSeen, scratch)
                                    : Contains(profile, bytesSeen, pattern.bytes);
      if (holds) {
        candidate = k;
        break;
      }
    }
  }
  // A short read after the candidate was found reads nothing it needs.
  if (bytes.ShortRead() && candidate == 0 && !profile.store.pager) {
    ReadErrorExit(text, console, profile.store, bytes.failure());
  }
  return candidate;
}

// Loads the start block and tests its rows from the start place to the end
// of page 9, then goes on through the file; every candidate block is loaded
// and tested from its first row. On a find, place names it. candidate is
// the last candidate block, or 0; loaded the block in the line buffer.
bool Scan(PagedText& text, Console& console, const ScanProfile& profile, const Pattern& pattern,
          ScanPlace& place, int& candidate, int& loaded) {
  candidate = 0;
  for (;;) {
    PrintAt(console.screen, profile.message, profile.messageRow, profile.messageColumn,
            kMessageAttribute);
    ShowProgress(console);
    LoadBlock(text, console, profile.store, place.block);
    loaded = place.block;
    for (int p = place.page; p <= kLastPageTested; ++p) {
      for (int r = p == place.page ? place.row : 0; r <= profile.lastRow; ++r) {
        if (RowPasses(profile, text.lineBuffer.RowText(p, r), pattern)) {
          place.page = p;
          place.row = r;
          return true;
        }
      }
    }
    int next = FindCandidateBlock(text, console, profile, pattern, place.block + 1);
    if (next == 0) return false;
    candidate = next;
    place = ScanPlace{next, 0, 0};
  }
}

}  // namespace

void ShowWordScanMessage(Console& console) {
  const ScanProfile profile = WordProfile();
  PrintAt(console.screen, profile.message, profile.messageRow, profile.messageColumn,
          kMessageAttribute);
  ShowProgress(console);
}

void StepWordScanSpinner(PagedText& text, Console& console, int blocks) {
  const ScanProfile profile = WordProfile();
  for (int i = 0; i < blocks; ++i) {
    StepSpinner(text.spinner, console, kScanSpinnerPeriod, profile.spinnerRow,
                profile.spinnerColumn);
  }
}

void ShowWordScanSpinner(Console& console, int index) {
  const ScanProfile profile = WordProfile();
  PrintAt(console.screen, std::string_view(&Spinner::kCharacters[index % 4], 1), profile.spinnerRow,
          profile.spinnerColumn, kMessageAttribute);
  ShowProgress(console);
}

bool WholeWordInCharacters(std::string_view row, const TextEncoding& encoding,
                           const CharacterPattern& word) {
  const std::optional<CharacterMatch> match = FindCharacters(row, encoding, word);
  if (!match) return false;
  auto inWord = [&](char32_t code) { return code != kNoCharacter && encoding.InWord(code); };
  return !inWord(match->before) && !inWord(match->after);
}

bool WholeWordInRow(std::string_view row, std::string_view word) {
  int pos = FindPatternNoCase(1, row, word);
  if (pos == 0) return false;
  return WholeWordAt(row, static_cast<size_t>(pos - 1), word.size());
}

void ScanForward(PagedText& text, Console& console, std::string_view scanText, bool ignoreCase,
                 ViewPosition& view, int& highlightRow, int& leftColumn) {
  // Right after a find the scan goes on from the row below it; at any other
  // time from the line on top of the screen, that line included.
  ScanPlace place{view.block, view.page, highlightRow != 0 ? std::abs(highlightRow) : view.line};
  highlightRow = 0;
  if (place.row > kLastTextRow) {
    place.row = 0;
    ++place.page;
  }
  if (place.page > kLastPageTested) {
    place.page = 0;
    ++place.block;
  }
  if (place.block < 1 || place.block > text.lastBlock || place.page < 0 || place.row < 0) return;

  const ScanProfile profile = LineProfile(ignoreCase);
  const Pattern pattern = MakePattern(text, scanText, ignoreCase);
  int candidate;
  int loaded;
  if (Scan(text, console, profile, pattern, place, candidate, loaded)) {
    view = ViewPosition{place.block, place.page, 0};
    highlightRow = place.row + 1;
    leftColumn = 1;
    return;
  }
  // Nothing found: the view stays, or stands at the last candidate block,
  // and the line buffer must hold the block the view names.
  if (candidate != 0) view = ViewPosition{candidate, 0, 0};
  if (loaded != view.block) LoadBlock(text, console, profile.store, view.block);
}

bool FindNextPage(PagedText& text, Console& console, std::string_view indexWord, int& scanBlock,
                  int& scanPage) {
  if (scanPage > kLastPageTested) {
    scanPage = 0;
    ++scanBlock;
  }
  if (scanBlock < 1 || scanBlock > text.lastBlock || scanPage < 0) return false;

  ScanPlace place{scanBlock, scanPage, 0};
  int candidate;
  int loaded;
  const Pattern pattern = MakePattern(text, indexWord, /*ignoreCase=*/true);
  bool found = Scan(text, console, WordProfile(), pattern, place, candidate, loaded);
  if (found || candidate != 0) {
    scanBlock = place.block;
    scanPage = place.page;
  }
  return found;
}
