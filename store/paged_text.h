#pragma once
// The paged text store shared by Folio and Concord: the geometry of the
// book, the block table and the pass that builds it, the index file beside
// the text, the block loader with its line buffer, and the forward scan.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_primitives.h"
#include "store/reading_place.h"
#include "store/store_events.h"
#include "store/table_count.h"
#include "store/table_threads.h"
#include "text/text_encoding.h"
#include "text/unicode_search.h"
#include "text/word_bytes.h"

constexpr int kLinesPerPage = 24;
constexpr int kPagesPerBlock = 10;
constexpr int kLinesPerBlock = kLinesPerPage * kPagesPerBlock;
constexpr int kChunkSize = 4096;
// The scan's file pass looks at each 4,096-byte window of a block with the
// last 40 bytes before it in the same block in front.
constexpr int kCarriedTail = 40;
// The most blocks the index file's layout can name (176,400 lines); the
// table itself grows with the text and has no such bound.
constexpr int kMaxBlocks = 735;
constexpr int kMaxLines = kMaxBlocks * kLinesPerBlock;  // 176,400
constexpr int kRowLength = 128;
constexpr int kRowsPerPage = 25;  // row 24 of every page stays zero bytes
constexpr int kBufferPages = 11;  // a block and the first page of the next
constexpr int kBufferRows = kBufferPages * kRowsPerPage;
constexpr int kBufferLines = kBufferPages * kLinesPerPage;  // 264
constexpr int kLastPageGroup = kBufferPages - 1;
// Index files hold 32-bit offsets: texts this long are never offered one.
constexpr int64_t kIndexableLength = int64_t{1} << 31;

// A row of a UTF-8 text holds its first 128 characters, up to 4 bytes each.
constexpr int kWideRowLength = 4 * kRowLength;

// 11 pages of 25 rows of 128 bytes, page after page. A text in UTF-8 keeps
// its rows apart, in rows of up to 512 bytes: each holds the first 128
// characters of its line, padded with blanks to 128 characters.
struct LineBuffer {
  std::array<char, size_t{kBufferRows} * kRowLength> bytes{};
  std::vector<char> wideBytes;  // empty unless the rows are UTF-8
  std::array<uint16_t, kBufferRows> wideLengths{};
  // Where each of the 264 lines stored begins in the text (a row of a
  // wrapped layout may begin inside a line), or -1 where no line reached.
  std::array<int64_t, kBufferLines> lineStarts{};
  // Whether the line of each stored row goes on in the row after it, which
  // only a wrapped layout makes: a phrase may run on there with no line
  // end between.
  std::array<bool, kBufferLines> rowGoesOn{};

  // From now on the rows are those of a UTF-8 text, all zero bytes.
  void UseWideRows() {
    wideBytes.assign(static_cast<size_t>(kBufferRows) * kWideRowLength, '\0');
    wideLengths.fill(kRowLength);
  }
  bool WideRows() const { return !wideBytes.empty(); }

  char* Row(int page, int row) { return bytes.data() + RowIndex(page, row) * kRowLength; }
  const char* Row(int page, int row) const {
    return bytes.data() + RowIndex(page, row) * kRowLength;
  }
  static size_t RowIndex(int page, int row) {
    return static_cast<size_t>(page) * kRowsPerPage + static_cast<size_t>(row);
  }
  char* WideRow(int page, int row) {
    return wideBytes.data() + RowIndex(page, row) * kWideRowLength;
  }
  std::string_view RowText(int page, int row) const {
    if (!WideRows()) return {Row(page, row), kRowLength};
    const size_t index = RowIndex(page, row);
    return {wideBytes.data() + index * kWideRowLength, wideLengths[index]};
  }
};

// The rotating mark shown while the file is read; one counter shared by the
// table pass and the scans.
struct Spinner {
  static constexpr char kCharacters[4] = {'-', '\\', '|', '/'};
  int counter = 0;
  int index = 0;

  // Counts steps at once (a long word list makes millions of them): the
  // spinner turns whenever its counter reaches the period (at once, the
  // first time, for a counter that other work left at or past it). True
  // when it turned; index is then where it stopped.
  bool Step(int period, int64_t steps) {
    if (steps <= 0) return false;
    int64_t turns = 0;
    if (counter + 1 >= period) {
      turns = 1;
      counter = 0;
      --steps;
    }
    turns += (counter + steps) / period;
    counter = static_cast<int>((counter + steps) % period);
    if (turns == 0) return false;
    index = static_cast<int>((index + turns) % 4);
    return true;
  }
  char Mark() const { return kCharacters[index]; }
};

// A place in the book: the block loaded, the page group at the top of the
// window (0..10) and the row of that group on screen row 1 (0..23).
struct ViewPosition {
  int block = 1;
  int pageGroup = 0;  // the page of the loaded block at the top of the window
  int row = 0;        // the row of that page on screen row 1
  bool operator==(const ViewPosition&) const = default;
};

struct PagedText {
  std::string textFileName;
  // The text, open from start-up to the end of the run. The table pass,
  // every block load, the scan's file pass and Concord's one pass read it
  // through this handle, so a text that another file replaces under its
  // name meanwhile is never mixed with the one the table was made from.
  HeldFile textFile;
  // The text as start-up found it through the handle.
  FileIdentity textIdentity;
  int64_t textLength = 0;
  // The encoding asked for, and the one the text is read in (decided at
  // start-up from the choice and the text's first megabyte).
  EncodingChoice encodingChoice = EncodingChoice::kAuto;
  EncodingKind encoding = EncodingKind::kCp437;
  // A UTF-8 text that starts with a byte-order mark: it is not shown.
  bool byteOrderMark = false;
  // Entry k (1..lastBlock) is where block k begins; entry lastBlock+1 is
  // where the pass stopped reading. Entry 0 is never used. It grows with
  // the text: it always holds entries 0 to lastBlock + 1, and the table's
  // own passes leave it exactly that long.
  std::vector<int64_t> blockTable = std::vector<int64_t>(3, 0);
  int lastBlock = 0;
  int lastPage = 0;  // lines of the last block div 24
  // The lines of the last block, as the table pass counted them; a table
  // read from an index file leaves it to LineTotal to count.
  int lastBlockLines = 0;
  // 0, or the width at which lines are wrapped into rows (--wrap, w):
  // the rows are then the lines of the book, which the table, the block
  // loader and the scans count, show and search.
  int wrapWidth = 0;
  // The lines longer than a row's 128 characters, as the table pass of
  // the plain layout told them; -1 where no such pass has counted them.
  int64_t longLines = -1;
  std::string indexFileName;
  // The index file that start-up read or the save wrote, held open for the
  // run: the bookmark is written to this very file only, through the
  // handle, never to whatever file stands at its name by then.
  HeldFile indexFile;
  FileIdentity indexIdentity;
  // The table was read from an index file: each block is counted when it
  // is first loaded (confirmedBlocks), and a block that does not hold its
  // lines has the table rebuilt from the text (tableRebuilds counts that).
  bool tableUnconfirmed = false;
  // An index file of the layout's 735 full blocks for a text that goes on
  // past them, as a program that pages no further writes it: not the
  // table of the whole text, which is built anew. Its table (entries 0 to
  // 736) and bookmark wait here for that table.
  struct CappedIndex {
    std::vector<int64_t> table;
    ViewPosition bookmark;
  };
  std::optional<CappedIndex> cappedIndex;
  // A bookmark set among wrapped rows while the index file beside the text
  // was in use: the width of the rows and where the bookmarked row begins.
  // The file keeps it behind its table, where the layout's readers never
  // look, and its own bookmark names the line that holds that row.
  struct WrappedBookmark {
    int width = 0;
    int64_t offset = 0;
    bool operator==(const WrappedBookmark&) const = default;
  };
  std::optional<WrappedBookmark> wrappedBookmark;
  // Folio shows what is left of a text cut short since start-up: a load
  // that meets its end early keeps the lines it read (textCuts counts such
  // loads) instead of failing. For Concord a page list must never be
  // silently shorter than the text's, so there it stays a read error.
  bool showsCutText = false;
  int textCuts = 0;
  // Entry k is set once block k is confirmed; as long as the table.
  std::vector<bool> confirmedBlocks;
  int tableRebuilds = 0;
  LineBuffer lineBuffer;
  Spinner spinner;
  // A text read from standard input, whose copy grows while it is read;
  // it has no index file.
  bool growing = false;
  TableCount growth;
  // The table pass, which may stop part-way for Folio to show the first
  // screen of a long text at once (countsLater): the count of what is not
  // yet counted, and whether the windows of the mapping gave way to reads.
  // While counting, the table ends where the count stands, as a growing
  // text's does, and lastBlock, lastPage and the page total are those of
  // the lines counted so far.
  struct TablePass {
    TableCount count;
    bool counting = false;
    bool readsPieces = false;
    // How the mapped windows are shared out among threads.
    TableSplit split;
  };
  TablePass tableCount;
  bool countsLater = false;
  // Where the index file lives, the text's absolute path (the key of its
  // records) and the record of its places that start-up found, if any.
  IndexPlace indexPlace = IndexPlace::kBeside;
  std::string textPath;
  std::optional<PlaceRecord> startRecord;
  // Where the store reports what it does; the program sets its own. None
  // reports to no one.
  StoreEvents* events = nullptr;

  const TextEncoding& Encoding() const { return EncodingFor(encoding); }
  StoreEvents& Events() const { return events != nullptr ? *events : QuietStoreEvents(); }
};

// ---- The text ----

// Opens textFileName for the run and notes what it is in textIdentity; an
// earlier handle is closed. False, with the file status set, when it
// cannot be opened.
bool OpenText(PagedText& text, FilePrimitives& files);

// Decides the text's encoding from the choice (auto reads the first
// megabyte of the text) and sets the line buffer up for it. A text that
// cannot be read is taken as CP437; the table pass then reports the fault.
void ChooseEncoding(PagedText& text, FilePrimitives& files);

// ---- Block table and index builder ----

// One pass over the text: fills blockTable 2..lastBlock+1, lastBlock and
// lastPage, reporting the table pass and its spinner. Returns false after a
// read error (the failure left in the file status).
bool BuildBlockTable(PagedText& text, FilePrimitives& files);
// The same pass in steps: StartTablePass begins it, and CountTableOn
// counts at least bytes more of the text (or what is left of it), leaving
// the table of what is counted so far; tableCount.counting is false once
// the table is whole. False after a read error, as BuildBlockTable.
void StartTablePass(PagedText& text, FilePrimitives& files);
bool CountTableOn(PagedText& text, FilePrimitives& files, int64_t bytes);
// Reports that a table pass begins: its message, the spinner's mark back
// at its start (a counter left part-way by a scan carries on). A pass that
// makes the table another way (Concord's one pass) reports it too.
void ReportTablePass(PagedText& text);
// The spinner, shared by the table pass and the scans: steps chunks (or
// blocks) read by the work, which turns it once every period steps of
// that work; a turn is reported with the spinner's new mark.
void StepSpinner(PagedText& text, StoreWork work, int64_t steps);

// ---- Index file ----

// The index file's name: from the last path component, its last dot (not
// one that starts the component) is kept and NDX appended, else ".NDX".
std::string IndexFileName(const std::string& textFileName);
// Present when the file exists with at least 14 bytes.
bool IndexFilePresent(const PagedText& text, FilePrimitives& files);
// The file's bytes for the current table and the given bookmark.
std::string IndexFileContent(const PagedText& text, const ViewPosition& bookmark);
// Reads the table from the index file; false when the file is invalid: it
// does not match the text's length, is short, holds values out of range,
// was last changed no later than the text, or names a block start that
// does not follow a line end of the open text. When valid and bookmark is
// given, the bookmark fields go there.
bool ReadIndexFile(PagedText& text, FilePrimitives& files, ViewPosition* bookmark);
// The offer after a pass (texts of 6 blocks or more, where the index file
// can be written): when the program's answer is yes the file is written,
// unless the text has changed since start-up; returns true when it was
// written and is now in use.
bool SaveIndexFile(PagedText& text, FilePrimitives& files, const ViewPosition& view);
// Rewrites the bookmark fields (bytes 4 to 9) of the index file in use,
// through the handle held since it was read or written, when that file
// still holds this text's length and the table it was read with. Failures
// pass silently: the bookmark then lasts for the session. A wrapped
// bookmark kept behind the table is dropped, so that the file is again
// exactly the layout's.
void SaveBookmark(PagedText& text, FilePrimitives& files, const ViewPosition& bookmark);
// The bookmark set on the row of wrapWidth-wide rows that begins at
// offset, in the index file in use beside the text: its bookmark fields
// name the line that holds the row, and behind its table the width and
// the offset are kept (wrappedBookmark), for the rows of that width to
// go back to. Failures pass silently, as for SaveBookmark.
void SaveWrappedBookmark(PagedText& text, FilePrimitives& files, int wrapWidth, int64_t offset);

// ---- A table read from an index file, confirmed by the text ----

// Whether block k holds its lines as the table has them: 240 lines up to
// where the next block begins, or for the last block the lines of the
// last page group, up to the text's end (or a full block at the cap).
bool BlockHoldsItsLines(const PagedText& text, FilePrimitives& files, int k);
// Where the block that begins at start ends by the table's line rule: the
// start of the line after its 240th, the text's end when that line is the
// last; -1 when it has fewer lines or cannot be read.
int64_t NextBlockStart(const PagedText& text, FilePrimitives& files, int64_t start);
// Counts block k the first time it is loaded from an unconfirmed table;
// when it does not hold its lines, the table is rebuilt.
void ConfirmBlock(PagedText& text, FilePrimitives& files, int k);
// Counts every block not yet confirmed, for a program that reads the whole
// text by the table before it shows anything of it (Concord).
void ConfirmWholeTable(PagedText& text, FilePrimitives& files);
// When the table is still unconfirmed: reports the index file invalid and
// rebuilds the table from the text (a read error throws TextReadFailure);
// true when it did so.
bool RebuildUnconfirmedTable(PagedText& text, FilePrimitives& files);

// ---- Block loader ----

// Loads block k (pages 0..9) and the first page of block k+1 (page 10). A k
// past lastBlock does nothing. A read error throws TextReadFailure; the end
// of a text cut short since start-up is one too, unless showsCutText. A block
// of a table read from an index file is counted first (ConfirmBlock); when
// that rebuilds the table, block k of the new table is loaded (the last
// one, when the text has fewer).
void LoadBlock(PagedText& text, FilePrimitives& files, int k);

// ---- Start-up, the same in both programs up to the loop ----

// Takes the text's name, checks the file (a missing name is a usage error;
// a missing file, a folder or another kind of file is not found; a file
// that cannot be opened for reading a read error; an empty one an empty
// file: each throws StartUpFailure), forms the index file's name, reads or
// builds the table (with offerSave, the save is offered after a pass) and
// loads block 1. Returns true when an index file is in use. The bookmark
// from a valid index file goes to bookmark when given.
bool StartUp(PagedText& text, FilePrimitives& files, const std::string& fileName,
             ViewPosition* bookmark, bool offerSave);
// StartUp in two steps, for Concord, whose first pass over its words can
// make the table on the way: StartUpToTable does all that comes before
// the table pass, and returns true when the table is still to be made (no
// index file is in use); BuildTableAtStartUp is the table pass of
// start-up, which fails as start-up does after a read error (a read error,
// "Read error: " and the cause). Block 1 is then for the caller to load.
bool StartUpToTable(PagedText& text, FilePrimitives& files, const std::string& fileName,
                    ViewPosition* bookmark);
void BuildTableAtStartUp(PagedText& text, FilePrimitives& files);
// The failure of a table pass at start-up, the file status telling why.
StartUpFailure TableReadFailure(const PagedText& text, const FilePrimitives& files);

// The number of lines of the whole text, counted
// by the line rule of the table pass. A read error throws TextReadFailure.
int64_t LineTotal(PagedText& text, FilePrimitives& files);
// The lines longer than a row's 128 characters, whose rest the plain
// layout neither shows nor searches: counted by the table pass, else by a
// pass of the same count now (kept for later calls); 0 for a wrapped
// layout, which shows them whole. A read error throws TextReadFailure.
int64_t LongLineTotal(PagedText& text, FilePrimitives& files);

// ---- Places that outlast a change of layout ----

// Where the row at place begins in the text (its block is loaded); the
// text's end for a row that no line reached.
int64_t OffsetOfRow(PagedText& text, FilePrimitives& files, const ViewPosition& place);
// The row of the current layout that holds the byte at offset (its block
// is loaded): the last row that begins at or before it.
ViewPosition RowHolding(PagedText& text, FilePrimitives& files, int64_t offset);

// ---- A text that is still arriving ----

// Start-up for the copy of standard input held open as copy (named name
// in messages), of which length bytes have arrived: the encoding from what
// has arrived (auto takes plain ASCII from a pipe as UTF-8), the table of
// what has arrived and block 1 loaded. No index file is looked for.
void StartUpGrowing(PagedText& text, FilePrimitives& files, HeldFile copy, const std::string& name,
                    int64_t length);
// Carries the table on over the bytes that have arrived since, up to
// length, with the line rule of the table pass; a last line without its
// end yet counts as a line, as at the end of a text. The table grows for
// as long as the text does.
void ExtendBlockTable(PagedText& text, FilePrimitives& files, int64_t length);

// ---- Text scan ----

// The line profile (Folio's S, s and Repeat): moves the view to the next
// line holding scanText, from the view or from the row after a find shown
// (highlightRow negative), with the line to be highlighted. False when no
// line holds it: the view then stays where it was.
bool ScanForward(PagedText& text, FilePrimitives& files, std::string_view scanText, bool ignoreCase,
                 ViewPosition& view, int& highlightRow, int& leftColumn);
// The same backwards (Folio's ?): the nearest line before the top of the
// window, or before a find shown, that holds scanText, with the same
// matchers, the same look and the same position as a forward find.
bool ScanBackward(PagedText& text, FilePrimitives& files, std::string_view scanText,
                  bool ignoreCase, ViewPosition& view, int& highlightRow, int& leftColumn);
// The word profile (Concord): the next page at or after (scanBlock,
// scanPage) on which indexWord stands as a whole word in some row. A read
// that comes up short throws TextReadFailure: a page list is never
// silently shorter than the text's.
// With matchCase the word is compared exactly, else without regard to case.
// literals: the places (in characters, from 0) of the word's "?" that stand
// for themselves, where every other "?" matches any one character.
bool FindNextPage(PagedText& text, FilePrimitives& files, std::string_view indexWord,
                  int& scanBlock, int& scanPage, bool matchCase = false,
                  const std::vector<size_t>& literals = {});
// The whole-word test: some occurrence of word in the row is neither
// preceded nor followed by a word character (a byte whose glyph is a
// letter or a digit).
bool WholeWordInRow(std::string_view row, std::string_view word, bool matchCase = false,
                    const std::vector<size_t>& literals = {});
// The same test on the characters of a Unicode text: the characters next
// to some occurrence are not word characters of the encoding (letters,
// marks and numbers).
bool WholeWordInCharacters(std::string_view row, const TextEncoding& encoding,
                           const CharacterPattern& word, const std::vector<size_t>& literals = {});
// One occurrence of a word in a row of the loaded block: where it begins
// in the row and how many bytes it takes there; a phrase across a line end
// goes on for nextLength bytes at the start of the next line's row.
struct RowOccurrence {
  size_t start = 0;
  size_t length = 0;
  size_t nextLength = 0;
};
// Every occurrence of indexWord in row r of page p of the loaded block, by
// the very test that FindNextPage makes of the row (the same arguments),
// leftmost first, a phrase across the line end after it last.
std::vector<RowOccurrence> OccurrencesInRow(const PagedText& text, int page, int row,
                                            std::string_view indexWord, bool matchCase = false,
                                            const std::vector<size_t>& literals = {});
// Whether the word holds a blank between characters that are no blanks: a
// phrase, which may also stand across a line end.
bool HoldsInnerBlank(std::string_view word);
// Whether the word, a phrase, stands whole split at one of its blanks: its
// part before the blank ends the row (blanks after it aside), its part
// after the blank starts the next row (blanks before it aside), "?"
// matching any one character, compared in folded form unless case counts.
// The line end between the rows, and the blanks around it, stand for the
// blank.
bool PhraseAcrossRows(std::string_view row, std::string_view next, const TextEncoding& encoding,
                      std::string_view word, bool ignoreCase,
                      const std::vector<size_t>& literals = {});
// Where a phrase stands split across a line end (PhraseAcrossRows): its
// first byte in the row, its bytes there up to the row's end (blanks after
// it aside) and its bytes at the start of the next row (from its first
// that is no blank).
struct PhraseSplit {
  size_t start = 0;
  size_t length = 0;
  size_t nextLength = 0;
};
std::optional<PhraseSplit> PhraseSplitAcrossRows(std::string_view row, std::string_view next,
                                                 const TextEncoding& encoding,
                                                 std::string_view word, bool ignoreCase,
                                                 const std::vector<size_t>& literals = {});
// A row and how it meets the row after it: at a line end, at a row break
// of a wrapped line (its blanks), or where a wrapped line cuts a word
// longer than a row (no blank at all).
struct PhraseRow {
  std::string_view text;
  bool goesOn = false;  // the line goes on in the next row
  bool cut = false;     // the next row goes on with the same word
};
// The same for a phrase that begins in rows[0] and runs on into the rows
// after it, across any number of breaks of a wrapped line and at most one
// line end, where a line longer than a row is wrapped; the split is told
// for the first two rows.
// Whether a phrase may end the row at one of its blanks or where the row
// cuts a word: a test of its last bytes that most rows fail, before the
// rows after it are gathered.
bool PhraseMayRunOn(const PhraseRow& row, std::string_view word, bool ignoreCase);
std::optional<PhraseSplit> PhraseRunningOn(const std::vector<PhraseRow>& rows,
                                           const TextEncoding& encoding, std::string_view word,
                                           bool ignoreCase,
                                           const std::vector<size_t>& literals = {});
// The whole-word test for the length bytes at start in the row, wherever
// they were found. Inline: the batch runs it for every word found in a row.
inline bool WholeWordAt(std::string_view row, size_t start, size_t length) {
  if (start > 0 && IsCp437WordByte(row[start - 1])) return false;
  const size_t after = start + length;
  return after >= row.size() || !IsCp437WordByte(row[after]);
}
