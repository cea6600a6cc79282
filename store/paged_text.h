#pragma once
// The paged text store shared by Folio and Concord: the geometry of the
// book, the block table and the pass that builds it, the index file beside
// the text, the block loader with its line buffer, and the forward scan.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/unicode_search.h"
#include "console/console.h"
#include "text/text_encoding.h"

constexpr int kLinesPerPage = 24;
constexpr int kPagesPerBlock = 10;
constexpr int kLinesPerBlock = kLinesPerPage * kPagesPerBlock;
constexpr int kChunkSize = 4096;
// The scan's file pass looks at each 4,096-byte window of a block with the
// last 40 bytes before it in the same block in front.
constexpr int kCarriedTail = 40;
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
  std::array<char, kBufferRows * kRowLength> bytes{};
  std::vector<char> wideBytes;  // empty unless the rows are UTF-8
  std::array<uint16_t, kBufferRows> wideLengths{};

  // From now on the rows are those of a UTF-8 text, all zero bytes.
  void UseWideRows() {
    wideBytes.assign(static_cast<size_t>(kBufferRows) * kWideRowLength, '\0');
    wideLengths.fill(kRowLength);
  }
  bool WideRows() const { return !wideBytes.empty(); }

  char* Row(int page, int row) { return bytes.data() + (page * kRowsPerPage + row) * kRowLength; }
  const char* Row(int page, int row) const {
    return bytes.data() + (page * kRowsPerPage + row) * kRowLength;
  }
  char* WideRow(int page, int row) {
    return wideBytes.data() + static_cast<size_t>(page * kRowsPerPage + row) * kWideRowLength;
  }
  std::string_view RowText(int page, int row) const {
    if (!WideRows()) return {Row(page, row), kRowLength};
    const size_t index = static_cast<size_t>(page * kRowsPerPage + row);
    return {wideBytes.data() + index * kWideRowLength, wideLengths[index]};
  }
};

// The rotating mark shown while the file is read; one counter shared by the
// table pass and the scans.
struct Spinner {
  static constexpr char kCharacters[4] = {'-', '\\', '|', '/'};
  int counter = 0;
  int index = 0;
};

// A place in the book: the block loaded, the page group at the top of the
// window (0..10) and the row of that group on screen row 1 (0..23).
struct ViewPosition {
  int block = 1;
  int page = 0;
  int line = 0;
  bool operator==(const ViewPosition&) const = default;
};

// How far the table of a text that is still arriving has been counted: the
// bytes counted, the lines of the last block so far and what the line rule
// carries from one piece to the next.
struct GrowthCount {
  int64_t counted = 0;
  int block = 1;      // the block the next lines belong to
  int64_t lines = 0;  // the lines of that block ended so far
  bool afterCr = false;
  // The block starts just after a CR that ended the last piece; an LF
  // opening the next piece moves it on by one byte.
  bool blockStartAwaitsLf = false;
  char lastByte = '\r';
  bool capped = false;  // 735 blocks are full: no later line is wanted
};

// Where the two programs use the store differently.
struct StoreProfile {
  int tableSpinnerColumn;  // the table pass's spinner on row 25
  bool pager;              // Folio: cursor on the marks, save offer, read
                           // error on the screen; Concord: none of these,
                           // and the read error on standard output
};
inline constexpr StoreProfile kFolioStore{39, true};
inline constexpr StoreProfile kConcordStore{38, false};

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
  // where the pass stopped reading. Entry 0 is never used.
  std::array<int64_t, kMaxBlocks + 2> blockTable{};
  int lastBlock = 0;
  int lastPage = 0;  // lines of the last block div 24
  std::string indexFileName;
  // The index file that start-up read or the save wrote: the bookmark is
  // written to this file only.
  FileIdentity indexIdentity;
  LineBuffer lineBuffer;
  Spinner spinner;
  // A text read from standard input, whose copy grows while it is read;
  // it has no index file.
  bool growing = false;
  GrowthCount growth;

  const TextEncoding& Encoding() const { return EncodingFor(encoding); }
};

// ---- The text ----

// Opens textFileName for the run and notes what it is in textIdentity; an
// earlier handle is closed. False, with the file status set, when it
// cannot be opened.
bool OpenText(PagedText& text, FilePrimitives& files);

// Decides the text's encoding from the choice (auto reads the first
// megabyte of the text) and sets the line buffer up for it. A text that
// cannot be read is taken as CP437; the table pass then reports the fault.
void ChooseEncoding(PagedText& text, Console& console);

// ---- Block table and index builder ----

// One pass over the text: fills blockTable 2..lastBlock+1, lastBlock and
// lastPage, with the progress message and spinner on row 25. Returns false
// after a read error (the file is closed, the failure left in the file
// status); the caller ends the program.
bool BuildBlockTable(PagedText& text, Console& console, const StoreProfile& profile);
// Counts one chunk; every period-th chunk shows the next spinner character.
void StepSpinner(Spinner& spinner, Console& console, int period, int row, int column);
// The marks that the table pass leaves on the screen, for a pass that
// makes the table another way (Concord's one pass) and must show what the
// table pass shows: the message on row 25, which starts the spinner's
// turn again, and the spinner's steps, one for each 4,096-byte chunk.
void ShowTablePassMessage(PagedText& text, Console& console);
void StepTableSpinner(PagedText& text, Console& console, const StoreProfile& profile,
                      int64_t chunks);

// ---- Index file ----

// The index file's name: from the last path component, its last dot (not
// one that starts the component) is kept and NDX appended, else ".NDX".
std::string IndexFileName(const std::string& textFileName);
// Present when the file exists with at least 14 bytes.
bool IndexFilePresent(const PagedText& text, Console& console);
// The file's bytes for the current table and the given bookmark.
std::string IndexFileContent(const PagedText& text, const ViewPosition& bookmark);
// Reads the table from the index file; false when the file is invalid: it
// does not match the text's length, is short, holds values out of range,
// was last changed no later than the text, or names a block start that
// does not follow a line end of the open text. When valid and bookmark is
// given, the bookmark fields go there.
bool ReadIndexFile(PagedText& text, Console& console, ViewPosition* bookmark);
// The offer after a pass (texts of 6 blocks or more, where the index file
// can be written): on Y the file is written, unless the text has changed
// since start-up; returns true when it was written and is now in use.
bool SaveIndexFile(PagedText& text, Console& console, const ViewPosition& view);
// Rewrites the bookmark fields (bytes 4 to 9) of the index file in use,
// when the name still stands for that very file and is no link. Failures
// pass silently.
void SaveBookmark(const PagedText& text, Console& console, const ViewPosition& bookmark);

// ---- Block loader ----

// Loads block k (pages 0..9) and the first page of block k+1 (page 10). A k
// past lastBlock does nothing. A read error ends the program through
// ReadErrorExit.
void LoadBlock(PagedText& text, Console& console, const StoreProfile& profile, int k);
// Ends the program after a read error on the text: Folio clears the screen
// and shows "Unexpected File Read Error" at row 1; Concord writes it to
// standard output when that is the terminal (through the screen, CR LF) and
// nowhere else. Both then end with ProgramExit{1} and the message that
// names the text and the cause for standard error.
[[noreturn]] void ReadErrorExit(const PagedText& text, Console& console,
                                const StoreProfile& profile, std::string_view cause);

// ---- Start-up, the same in both programs up to the loop ----

// Exit reasons of ErrorExit.
constexpr int kExitUsage = 1;
constexpr int kExitNotFound = 2;
constexpr int kExitEmptyFile = 3;
constexpr int kExitReadError = 4;

// Ends the program with code 1 after a usage or file error, the
// type-ahead emptied. When standard output is the terminal the text of the
// reason goes there as it always has (the usage lines for reason 1,
// after clearing the screen; "ERROR! File not found. " and the rest, CR
// LF), and the message naming the file and the cause follows on standard
// error. Otherwise nothing goes to standard output, so that a redirected
// page list never holds an error: standard error gets the usage lines, or
// the message, with LF line ends.
[[noreturn]] void ErrorExit(Console& console, int exitReason,
                            const std::vector<std::string>& usageLines,
                            std::string_view fileName = {}, std::string_view cause = {});

// Takes the file name from the command tail, checks the file (a missing
// name, a folder or another kind of file is reason 2, a file that cannot
// be opened for reading reason 4, an empty one reason 3), forms the
// index file's name, clears the screen, reads or builds the table (Folio
// offers to save it) and loads block 1. Returns true when an index file is
// in use. The bookmark from a valid index file goes to bookmark when given.
bool StartUp(PagedText& text, Console& console, const StoreProfile& profile,
             const std::string& commandTail, const std::vector<std::string>& usageLines,
             ViewPosition* bookmark);
// StartUp in two steps, for Concord, whose first pass over its words can
// make the table on the way: StartUpToTable does all that comes before
// the table pass, and returns true when the table is still to be made (no
// index file is in use); BuildTableAtStartUp is the table pass of
// start-up, which ends the program as start-up does after a read error,
// through TableReadErrorExit ("ERROR! Unexpected file error.", reason 4).
// Block 1 is then for the caller to load.
bool StartUpToTable(PagedText& text, Console& console, const StoreProfile& profile,
                    const std::string& commandTail, const std::vector<std::string>& usageLines,
                    ViewPosition* bookmark);
void BuildTableAtStartUp(PagedText& text, Console& console, const StoreProfile& profile,
                         const std::vector<std::string>& usageLines);
[[noreturn]] void TableReadErrorExit(const PagedText& text, Console& console,
                                     const std::vector<std::string>& usageLines);

// The number of lines of the text (of the first 176,400 at most), counted
// by the line rule of the table pass. A read error ends the program as
// LoadBlock does.
int64_t LineTotal(PagedText& text, Console& console);

// ---- A text that is still arriving ----

// Start-up for the copy of standard input at fileName, of which length
// bytes have arrived: the encoding from what has arrived (auto takes
// plain ASCII from a pipe as UTF-8), the screen cleared, the table of
// what has arrived and block 1 loaded. No index file is looked for.
void StartUpGrowing(PagedText& text, Console& console, const std::string& fileName, int64_t length);
// Carries the table on over the bytes that have arrived since, up to
// length, with the line rule of the table pass; a last line without its
// end yet counts as a line, as at the end of a text. Returns true once the
// table holds its 735 blocks: no later line will ever be shown.
bool ExtendBlockTable(PagedText& text, Console& console, int64_t length);

// ---- Text scan ----

// The line profile (Folio's S, s and Repeat): moves the view to the next
// line holding scanText, from the view or from the row after a find shown
// (highlightRow negative), with the line to be highlighted. False when no
// line holds it: the view then stays where it was.
bool ScanForward(PagedText& text, Console& console, std::string_view scanText, bool ignoreCase,
                 ViewPosition& view, int& highlightRow, int& leftColumn);
// The same backwards (Folio's ?): the nearest line before the top of the
// window, or before a find shown, that holds scanText, with the same
// matchers, the same look and the same position as a forward find.
bool ScanBackward(PagedText& text, Console& console, std::string_view scanText, bool ignoreCase,
                  ViewPosition& view, int& highlightRow, int& leftColumn);
// The word profile (Concord): the next page at or after (scanBlock,
// scanPage) on which indexWord stands as a whole word in some row.
bool FindNextPage(PagedText& text, Console& console, std::string_view indexWord, int& scanBlock,
                  int& scanPage);
// The marks that the word profile leaves on the screen, for a caller that
// finds the pages another way and must leave the screen as FindNextPage
// would: the message shown as each search starts, and the spinner's steps,
// one for each block that a file pass reads.
void ShowWordScanMessage(Console& console);
void StepWordScanSpinner(PagedText& text, Console& console, int blocks);
// Shows the spinner character of that index (0 to 3) in the word profile's
// spinner cell, leaving the spinner's own state alone.
void ShowWordScanSpinner(Console& console, int index);
// The whole-word test: the first occurrence of word in the row is neither
// preceded nor followed by a character of code 64 to 127.
bool WholeWordInRow(std::string_view row, std::string_view word);
// The same test on the characters of a Unicode text: the characters next
// to the first occurrence are not word characters of the encoding (the
// codes 64 to 127, and every letter and mark above ASCII).
bool WholeWordInCharacters(std::string_view row, const TextEncoding& encoding,
                           const CharacterPattern& word);
// A byte of a CP437 text that belongs to a word: codes 64 to 127.
inline bool InWordByte(char c) {
  const uint8_t code = static_cast<uint8_t>(c);
  return code >= 64 && code <= 127;
}
// The same test for the length bytes at start in the row, wherever they
// were found. Inline: the batch runs it for every word found in a row.
inline bool WholeWordAt(std::string_view row, size_t start, size_t length) {
  if (start > 0 && InWordByte(row[start - 1])) return false;
  const size_t after = start + length;
  return after >= row.size() || !InWordByte(row[after]);
}
