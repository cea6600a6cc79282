// The forward scan, in two profiles: Folio's line profile (the next line
// holding the scan text) and Concord's word profile (the next page on which
// a word stands whole). Both test the loaded block row by row; past it they
// read the rest of the text in raw 4,096-byte windows, only to pick the next
// block worth loading, where the row test decides again.

#include <algorithm>
#include <cstdlib>
#include <string>

#include "store/paged_text.h"
#include "store/read_ahead.h"
#include "store/whole_words.h"
#include "text/byte_search.h"
#include "text/unicode_search.h"

namespace {

constexpr int kLastTextRow = kLinesPerPage - 1;  // 23
constexpr int kLastPageTested = kPagesPerBlock - 1;

// Everything in which the two profiles differ.
struct ScanProfile {
  StoreWork work;
  bool ignoreCase;
  bool wholeWord;
  int lastRow;
  // A read that comes up short fails the scan: a page list must never be
  // silently shorter than the text's. Folio's reads are not checked: a
  // short one only means fewer bytes to look at.
  bool checkReads;
};

ScanProfile LineProfile(bool ignoreCase) {
  return {.work = StoreWork::kLineScan,
          .ignoreCase = ignoreCase,
          .wholeWord = false,
          .lastRow = kLastTextRow,
          .checkReads = false};
}

ScanProfile WordProfile(bool ignoreCase) {
  return {.work = StoreWork::kWordScan,
          .ignoreCase = ignoreCase,
          .wholeWord = true,
          .lastRow = kRowsPerPage - 1,
          .checkReads = true};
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
  // A phrase of the word profile, which may stand across a line end: a
  // block's windows then hold at least its part before its first blank.
  bool phrase = false;
  std::string_view firstPart = {};
  CharacterPattern firstPartCharacters = {};
  bool ignoreCase = true;
  // The word's "?" that stand for themselves, by their places in it.
  const std::vector<size_t>* literals = nullptr;
};

Pattern MakePattern(const PagedText& text, std::string_view bytes, bool ignoreCase,
                    bool wholeWord = false) {
  static const std::vector<size_t> kNoLiterals;
  Pattern pattern{bytes, text.Encoding(), {}, 0};
  pattern.literals = &kNoLiterals;
  pattern.ignoreCase = ignoreCase;
  if (wholeWord && HoldsInnerBlank(bytes)) {
    pattern.phrase = true;
    pattern.firstPart = bytes.substr(0, bytes.find(' '));
    if (pattern.encoding.IsUnicode()) {
      pattern.firstPartCharacters =
          MakeCharacterPattern(pattern.firstPart, pattern.encoding, ignoreCase);
    }
  }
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
    if (profile.wholeWord) {
      return WholeWordInCharacters(row, pattern.encoding, pattern.characters, *pattern.literals);
    }
    return FindCharacters(row, pattern.encoding, pattern.characters).has_value();
  }
  return profile.wholeWord
             ? WholeWordInRow(row, pattern.bytes, !profile.ignoreCase, *pattern.literals)
             : Contains(profile, row, pattern.bytes);
}

// Row r of page p and the rows after it that a phrase beginning there may
// run on into: the rest of its line where a wrapped layout broke it into
// rows, then the next line's rows, as far as the phrase's characters can
// reach. The next row after row 23 is the first of the next page (the
// buffer holds the first page of the next block too); row 24 of a page,
// its zero bytes, is no line.
std::vector<PhraseRow> RowsFrom(const PagedText& text, const Pattern& pattern, int p, int r) {
  std::vector<PhraseRow> rows;
  if (r > kLastTextRow) return rows;
  const LineBuffer& buffer = text.lineBuffer;
  const size_t reach = pattern.bytes.size() + 1;
  int lineEnds = 0;
  for (int line = p * kLinesPerPage + r; line < kBufferLines; ++line) {
    const auto at = static_cast<size_t>(line);
    PhraseRow row{buffer.RowText(line / kLinesPerPage, line % kLinesPerPage), buffer.rowGoesOn[at]};
    // A word cut by the row's end goes on at once in the next row: the
    // row's bytes reach where the next row begins.
    if (row.goesOn && line + 1 < kBufferLines) {
      const size_t kept = row.text.find_last_not_of(' ') + 1;
      row.cut = buffer.lineStarts[at + 1] - buffer.lineStarts[at] == static_cast<int64_t>(kept);
    }
    if (rows.empty() && !PhraseMayRunOn(row, pattern.bytes, pattern.ignoreCase)) break;
    rows.push_back(row);
    if (rows.size() > reach) break;
    if (!row.goesOn && ++lineEnds > 1) break;
  }
  return rows;
}

// A phrase that begins in row r of page p and goes on in the rows after it.
bool PhraseFromRow(const PagedText& text, const Pattern& pattern, int p, int r) {
  return PhraseRunningOn(RowsFrom(text, pattern, p, r), pattern.encoding, pattern.bytes,
                         pattern.ignoreCase, *pattern.literals)
      .has_value();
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

// Whether the bytes of one block, from start to end, hold the pattern in one
// of its windows: 4,096 bytes of the block with the tail bytes before them
// in the same block in front.
bool BlockHolds(ReadAhead& bytes, const ScanProfile& profile, const Pattern& pattern, int64_t start,
                int64_t end, int64_t tail, std::string& scratch) {
  const bool characters = pattern.encoding.IsUnicode();
  for (int64_t window = start; window < end; window += kChunkSize) {
    const int64_t from = std::max(start, window - tail);
    const std::string_view bytesSeen = bytes.Bytes(from, std::min(end, window + kChunkSize));
    if (characters ? WindowHolds(pattern, bytesSeen, scratch)
                   : Contains(profile, bytesSeen, pattern.bytes)) {
      return true;
    }
    if (pattern.phrase && (characters ? HoldsCharacters(bytesSeen, pattern.encoding,
                                                        pattern.firstPartCharacters, scratch)
                                      : Contains(profile, bytesSeen, pattern.firstPart))) {
      return true;
    }
  }
  return false;
}

// The carried tail that a window of the pattern needs: 40 bytes, or in a
// Unicode text the most bytes an occurrence can take.
int64_t CarriedTail(const Pattern& pattern) {
  return pattern.encoding.IsUnicode() ? static_cast<int64_t>(pattern.longestOccurrence)
                                      : int64_t{kCarriedTail};
}

// The file pass from block first on: the first block whose bytes hold the
// pattern in one of its windows, or 0. A window is 4,096 bytes of the block
// with the last 40 bytes before them in the same block in front, so an
// occurrence across a window boundary is seen when it has at most 41
// characters. For Folio reads are not checked: a short one only means fewer
// bytes to look at, and the row test of the block then decides. For Concord
// a read that comes up short throws TextReadFailure.
int FindCandidateBlock(PagedText& text, FilePrimitives& files, const ScanProfile& profile,
                       const Pattern& pattern, int first) {
  const int handle = text.textFile.get();
  files.SeekFile(handle, text.blockTable[first]);
  text.Events().FilePassStarted(profile.work);
  ReadAhead bytes(files, handle, text.blockTable[first], text.blockTable[text.lastBlock + 1]);
  const int64_t tail = CarriedTail(pattern);
  std::string scratch;
  int candidate = 0;
  for (int k = first; k <= text.lastBlock && candidate == 0; ++k) {
    StepSpinner(text, profile.work, 1);
    if (BlockHolds(bytes, profile, pattern, text.blockTable[k], text.blockTable[k + 1], tail,
                   scratch)) {
      candidate = k;
    }
  }
  // A short read after the candidate was found reads nothing it needs.
  if (bytes.ShortRead() && candidate == 0 && profile.checkReads) {
    throw TextReadFailure{bytes.failure()};
  }
  return candidate;
}

// The file pass backwards, the mirror of the one above for Folio's
// backward scan: block first, then the blocks before it down to block 1,
// each read on its own through the same windows; the first that holds the
// pattern, or 0. Reads are not checked, as in Folio's forward pass.
int FindCandidateBlockBefore(PagedText& text, FilePrimitives& files, const ScanProfile& profile,
                             const Pattern& pattern, int first) {
  const int handle = text.textFile.get();
  text.Events().FilePassStarted(profile.work);
  const int64_t tail = CarriedTail(pattern);
  std::string scratch;
  int candidate = 0;
  for (int k = first; k >= 1 && candidate == 0; --k) {
    StepSpinner(text, profile.work, 1);
    files.SeekFile(handle, text.blockTable[k]);
    ReadAhead bytes(files, handle, text.blockTable[k], text.blockTable[k + 1]);
    if (BlockHolds(bytes, profile, pattern, text.blockTable[k], text.blockTable[k + 1], tail,
                   scratch)) {
      candidate = k;
    }
  }
  return candidate;
}

// Loads the start block and tests its rows from the start place to the end
// of page 9, then goes on through the file; every candidate block is loaded
// and tested from its first row. On a find, place names it. candidate is
// the last candidate block, or 0; loaded the block in the line buffer.
bool Scan(PagedText& text, FilePrimitives& files, const ScanProfile& profile,
          const Pattern& pattern, ScanPlace& place, int& candidate, int& loaded) {
  candidate = 0;
  for (;;) {
    text.Events().WorkStarted(profile.work);
    LoadBlock(text, files, place.block);
    loaded = place.block;
    for (int p = place.page; p <= kLastPageTested; ++p) {
      for (int r = p == place.page ? place.row : 0; r <= profile.lastRow; ++r) {
        if (RowPasses(profile, text.lineBuffer.RowText(p, r), pattern) ||
            (pattern.phrase && PhraseFromRow(text, pattern, p, r))) {
          place.page = p;
          place.row = r;
          return true;
        }
      }
    }
    int next = FindCandidateBlock(text, files, profile, pattern, place.block + 1);
    if (next == 0) return false;
    candidate = next;
    place = ScanPlace{next, 0, 0};
  }
}

// The mirror of Scan for Folio's backward scan: the start block's rows from
// the start place back to row 0 of page 0, then the blocks before it
// through the file pass backwards, every candidate tested from row 23 of
// page 9 back. On a find, place names it; loaded is the block in the line
// buffer.
bool ScanBack(PagedText& text, FilePrimitives& files, const ScanProfile& profile,
              const Pattern& pattern, ScanPlace& place, int& loaded) {
  for (;;) {
    text.Events().WorkStarted(profile.work);
    LoadBlock(text, files, place.block);
    loaded = place.block;
    for (int p = place.page; p >= 0; --p) {
      for (int r = p == place.page ? place.row : profile.lastRow; r >= 0; --r) {
        if (RowPasses(profile, text.lineBuffer.RowText(p, r), pattern)) {
          place.page = p;
          place.row = r;
          return true;
        }
      }
    }
    if (place.block <= 1) return false;
    int next = FindCandidateBlockBefore(text, files, profile, pattern, place.block - 1);
    if (next == 0) return false;
    place = ScanPlace{next, kLastPageTested, profile.lastRow};
  }
}

}  // namespace

bool LiteralsHold(std::string_view row, size_t start, const TextEncoding& encoding,
                  const std::vector<size_t>& literals) {
  if (literals.empty()) return true;
  size_t index = 0;
  size_t next = 0;
  bool holds = true;
  ForEachCharacter(encoding, row.substr(start), [&](char32_t code, size_t, size_t) {
    if (next < literals.size() && literals[next] == index) {
      holds = holds && code == U'?';
      ++next;
    }
    ++index;
  });
  return holds && next == literals.size();
}

bool WholeWordInCharacters(std::string_view row, const TextEncoding& encoding,
                           const CharacterPattern& word, const std::vector<size_t>& literals) {
  bool found = false;
  ForEachWholeWordInCharacters(row, encoding, word, literals, [&](size_t, size_t) {
    found = true;
    return false;
  });
  return found;
}

bool WholeWordInRow(std::string_view row, std::string_view word, bool matchCase,
                    const std::vector<size_t>& literals) {
  bool found = false;
  ForEachWholeWordInRow(row, word, matchCase, literals, [&](size_t, size_t) {
    found = true;
    return false;
  });
  return found;
}

std::vector<RowOccurrence> OccurrencesInRow(const PagedText& text, int page, int row,
                                            std::string_view indexWord, bool matchCase,
                                            const std::vector<size_t>& literals) {
  Pattern pattern = MakePattern(text, indexWord, !matchCase, /*wholeWord=*/true);
  pattern.literals = &literals;
  std::vector<RowOccurrence> found;
  const std::string_view bytes = text.lineBuffer.RowText(page, row);
  auto take = [&](size_t start, size_t end) {
    found.push_back(RowOccurrence{start, end - start, 0});
    return true;
  };
  if (pattern.encoding.IsUnicode()) {
    ForEachWholeWordInCharacters(bytes, pattern.encoding, pattern.characters, literals, take);
  } else {
    ForEachWholeWordInRow(bytes, indexWord, matchCase, literals, take);
  }
  // A phrase may also begin here and go on in the next line's row, as the
  // page test sees it.
  if (pattern.phrase && row <= kLastTextRow) {
    const std::optional<PhraseSplit> split =
        PhraseRunningOn(RowsFrom(text, pattern, page, row), pattern.encoding, indexWord,
                        pattern.ignoreCase, literals);
    if (split) found.push_back(RowOccurrence{split->start, split->length, split->nextLength});
  }
  return found;
}

namespace {

// Runs a scan again from where it began when a block it loaded showed the
// table from the index file to be another text's: the table it went by is
// rebuilt, and what it found by the old one may be wrong.
template <typename RunScan>
bool ScanWithConfirmedTable(PagedText& text, RunScan run) {
  for (;;) {
    const int rebuilds = text.tableRebuilds;
    const bool found = run();
    if (text.tableRebuilds == rebuilds) return found;
  }
}

bool ScanForwardOnce(PagedText& text, FilePrimitives& files, std::string_view scanText,
                     bool ignoreCase, ViewPosition& view, int& highlightRow, int& leftColumn) {
  // Right after a find the scan goes on from the row below it; at any other
  // time from the line on top of the screen, that line included.
  ScanPlace place{view.block, view.pageGroup,
                  highlightRow != 0 ? std::abs(highlightRow) : view.row};
  highlightRow = 0;
  if (place.row > kLastTextRow) {
    place.row = 0;
    ++place.page;
  }
  if (place.page > kLastPageTested) {
    place.page = 0;
    ++place.block;
  }
  if (place.block < 1 || place.block > text.lastBlock || place.page < 0 || place.row < 0) {
    return false;
  }

  const ScanProfile profile = LineProfile(ignoreCase);
  const Pattern pattern = MakePattern(text, scanText, ignoreCase);
  int candidate;
  int loaded;
  if (Scan(text, files, profile, pattern, place, candidate, loaded)) {
    view = ViewPosition{place.block, place.page, 0};
    highlightRow = place.row + 1;
    leftColumn = 1;
    return true;
  }
  // Nothing found: the view stays where the scan began, also after a
  // candidate block in which nothing was found (the reader keeps their
  // place), and the line buffer must hold the block the view names.
  if (loaded != view.block) LoadBlock(text, files, view.block);
  return false;
}

bool ScanBackwardOnce(PagedText& text, FilePrimitives& files, std::string_view scanText,
                      bool ignoreCase, ViewPosition& view, int& highlightRow, int& leftColumn) {
  // Right after a find the scan goes on from the row above it; at any
  // other time from the line above the top of the screen.
  const int row = highlightRow != 0 ? std::abs(highlightRow) - 1 : view.row;
  highlightRow = 0;
  const int64_t start =
      int64_t{view.block - 1} * kLinesPerBlock + int64_t{view.pageGroup} * kLinesPerPage + row - 1;
  if (start < 0 || view.block < 1 || view.block > text.lastBlock || row < 0) return false;
  ScanPlace place{static_cast<int>(start / kLinesPerBlock) + 1,
                  static_cast<int>(start % kLinesPerBlock) / kLinesPerPage,
                  static_cast<int>(start % kLinesPerPage)};
  if (place.block > text.lastBlock) return false;

  const ScanProfile profile = LineProfile(ignoreCase);
  const Pattern pattern = MakePattern(text, scanText, ignoreCase);
  int loaded;
  if (ScanBack(text, files, profile, pattern, place, loaded)) {
    view = ViewPosition{place.block, place.page, 0};
    highlightRow = place.row + 1;
    leftColumn = 1;
    return true;
  }
  if (loaded != view.block) LoadBlock(text, files, view.block);
  return false;
}

bool FindNextPageOnce(PagedText& text, FilePrimitives& files, std::string_view indexWord,
                      int& scanBlock, int& scanPage, bool matchCase,
                      const std::vector<size_t>& literals) {
  if (scanPage > kLastPageTested) {
    scanPage = 0;
    ++scanBlock;
  }
  if (scanBlock < 1 || scanBlock > text.lastBlock || scanPage < 0) return false;

  ScanPlace place{scanBlock, scanPage, 0};
  int candidate;
  int loaded;
  Pattern pattern = MakePattern(text, indexWord, !matchCase, /*wholeWord=*/true);
  pattern.literals = &literals;
  bool found = Scan(text, files, WordProfile(!matchCase), pattern, place, candidate, loaded);
  if (found || candidate != 0) {
    scanBlock = place.block;
    scanPage = place.page;
  }
  return found;
}

}  // namespace

bool ScanForward(PagedText& text, FilePrimitives& files, std::string_view scanText, bool ignoreCase,
                 ViewPosition& view, int& highlightRow, int& leftColumn) {
  const ViewPosition startView = view;
  const int startRow = highlightRow;
  return ScanWithConfirmedTable(text, [&] {
    view = startView;
    highlightRow = startRow;
    return ScanForwardOnce(text, files, scanText, ignoreCase, view, highlightRow, leftColumn);
  });
}

bool ScanBackward(PagedText& text, FilePrimitives& files, std::string_view scanText,
                  bool ignoreCase, ViewPosition& view, int& highlightRow, int& leftColumn) {
  const ViewPosition startView = view;
  const int startRow = highlightRow;
  return ScanWithConfirmedTable(text, [&] {
    view = startView;
    highlightRow = startRow;
    return ScanBackwardOnce(text, files, scanText, ignoreCase, view, highlightRow, leftColumn);
  });
}

bool FindNextPage(PagedText& text, FilePrimitives& files, std::string_view indexWord,
                  int& scanBlock, int& scanPage, bool matchCase,
                  const std::vector<size_t>& literals) {
  const int startBlock = scanBlock;
  const int startPage = scanPage;
  return ScanWithConfirmedTable(text, [&] {
    scanBlock = startBlock;
    scanPage = startPage;
    return FindNextPageOnce(text, files, indexWord, scanBlock, scanPage, matchCase, literals);
  });
}
