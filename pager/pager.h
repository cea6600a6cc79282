#pragma once
// Folio, the pager: its state, the screen, the commands with the position
// history and the bookmark, the two prompts, and the program's life.

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/command_line.h"
#include "console/console.h"
#include "files/input_copy.h"
#include "pager/store_screen.h"
#include "store/paged_text.h"
#include "store/word_list_lights.h"
#include "text/occurrences.h"

// What the command line asks of Folio; its options are read in one place,
// ReadFolioSettings.
struct FolioSettings {
  std::string fileName;  // the command tail; "-" for standard input
  EncodingChoice encoding = EncodingChoice::kAuto;
  // --mouse: the wheel scrolls.
  bool mouse = false;
  // --tabs=N: tabs as blanks to the next multiple of N columns (0 shows
  // their glyph); -1 when not given, which leaves the encoding's default.
  int tabs = -1;
  // --binary: a file that looks binary is shown without the question.
  bool binary = false;
  // --index=WHERE (or FOLIO_INDEX): where index files live.
  IndexPlace indexPlace = IndexPlace::kBeside;
  // --resume: the text opens at its last place.
  bool resume = false;
  // +N or --page=N: the page to open at (0: the first); +/TEXT: the text
  // whose first line to open at, lit as a scan lights it.
  int64_t startPage = 0;
  std::string startText = {};
  // --wrap[=WIDTH]: 0, or the width at which lines are wrapped into rows.
  int wrap = 0;
  // --words=FILE: the content of the word list to light; --match-case.
  std::string wordList = {};
  std::string wordListName = {};
  bool hasWordList = false;
  bool matchCase = false;
};

// The most --tabs takes: the width of a row.
constexpr int kMaxTabStop = kRowLength;

// The options Folio takes besides --help and --version.
const std::vector<OptionSpec>& FolioOptions();
// What --help says after the options: standard input, and the keys.
const std::vector<std::string>& FolioHelpNotes();
// The settings of the command line; false, with the message, when an
// option's value cannot be used.
bool ReadFolioSettings(const CommandLine& line, FolioSettings& settings, std::string& error);

constexpr int kHistoryDepth = 50;

// The last row of the screen holds the status line (StatusRow; row 25 of
// the PC's screen), with the page number from column 75; the prompts write
// over the same row.
constexpr int kStatusRow = kScreenRows;
constexpr int kPageNumberColumn = 75;
constexpr uint8_t kStatusAttribute = 15;     // bright white on black
constexpr uint8_t kPageNumberAttribute = 7;  // light grey on black
// A page number of more digits than the six columns from 75 hold starts
// further left, so that it ends in the last column.
inline int PageNumberColumnFor(int digits) {
  return std::min(kPageNumberColumn, kScreenColumns + 1 - digits);
}
// A message over the status line stops short of the page number.
constexpr int kStatusMessageColumns = kPageNumberColumn - 2;
// The mark of a wrapped layout, in the last column of a message.
constexpr int kWrapMarkColumn = kStatusMessageColumns;

// leftColumn moves in steps of 5 from 1. It stops at the last such column
// that a 16-bit value holds, so Right can never wrap it round; every column
// past 128 shows blanks anyway.
constexpr int kColumnStep = 5;
constexpr int kDefaultTabStop = 8;
constexpr int kMaxLeftColumn = 32766;

// The positions the jumps leave from, and the bookmark. A position with
// block 0 is empty; all are empty at start.
struct PositionHistory {
  // What PushPosition records, and what PopPosition takes back.
  ViewPosition transfer{0, 0, 0};
  // The recorded positions, the most recent first.
  std::array<ViewPosition, kHistoryDepth> stack;
  // Set by M and recalled by K; a valid index file brings it at start-up.
  ViewPosition bookmark{0, 0, 0};

  PositionHistory() { stack.fill(ViewPosition{0, 0, 0}); }
  bool Empty() const { return stack.front().block == 0; }
  bool operator==(const PositionHistory&) const = default;
};

// Records the position the caller put into transfer; the oldest is lost.
void PushPosition(PositionHistory& history);
// Brings the most recent position into transfer.
void PopPosition(PositionHistory& history);
// Puts view into transfer and pushes it.
void RecordPosition(PositionHistory& history, const ViewPosition& view);

// A message over the status line until the next key: "Not found" with the
// scan text, which is in the text's encoding, or what = tells, which names
// the file and so is UTF-8 as file names are.
struct StatusMessage {
  std::string text;
  bool utf8 = false;
};

// The occurrences of the last scan's text that the window lights, until
// the next scan; Alt+U turns the lighting off and on. The found line's
// first occurrence is lit more strongly while that line is highlighted.
// What n, N and i go by once --words gave a list: the pages of each word,
// worked out on the first of those keys, and the word the index chose.
struct WordListPlace {
  // n and N step through the list's pages until a scan takes them back.
  bool active = false;
  bool counted = false;
  std::vector<std::vector<int64_t>> pages;
  // The word chosen in the index, or -1 for every word of the list.
  int chosen = -1;
  // The word the index's cursor is on.
  int cursor = 0;
  // What the status line past column 80 says: the word and its hit, true
  // while the view stays where the hit put it (HitShown).
  std::string hit;
  ViewPosition hitView;
};

struct ScanLighting {
  OccurrenceFinder finder;
  bool on = true;
  // The words of --words, lit wherever they stand.
  WordListLights words;
};

// The rows of a window taller than the line buffer reaches: the next
// block's, loaded into a buffer of their own for the block named.
struct RowsBelow {
  LineBuffer rows;
  int block = 0;
  // What the rows were loaded from, so that a text that grew or a table
  // rebuilt has them loaded again.
  int64_t textLength = -1;
  int tableRebuilds = -1;
  int lastBlock = -1;
};

struct Pager {
  PagedText text;
  // What the text's store shows on the screen while it works.
  std::unique_ptr<FolioStoreScreen> storeScreen;
  // What the help screen calls the text: its file name as typed, or
  // "(standard input)".
  std::string textName;
  // The text still arriving on standard input, or null.
  ArrivingText* arriving = nullptr;
  ViewPosition view;
  int leftColumn = 1;
  // 0 none, 1..24 a find to be drawn on that row, negative once drawn.
  int highlightRow = 0;
  PositionHistory history;
  bool indexInUse = false;
  // Where the reader left the text the last time, found again at start-up
  // (' goes there), and whether this run's places are kept at the end: a
  // text named on the command line, with index files allowed.
  std::optional<ViewPosition> lastPlace;
  bool keepsPlaces = false;
  // The rebuilds of the table that the pager has answered: a table from
  // the index file that a load found to be another text's is rebuilt, and
  // its save offered, as at start-up.
  int tableRebuildsSeen = 0;
  // The loads of a text cut short since start-up that the status line has
  // told of.
  int textCutsSeen = 0;
  std::string scanText;
  bool ignoreCase = false;
  // The last scan prompt was ?, which scans backward: n repeats the scan
  // that way, N the other.
  bool scanBackward = false;
  std::string statusText;
  // Shown over the status line until the next key when its text is not
  // empty.
  StatusMessage statusMessage;
  WordListPlace wordList;
  // The page number as the last repaint wrote it.
  std::string pageNumberText;
  // Tabs show as blanks up to the next multiple of this many columns; 0
  // shows them as their PC glyph.
  int tabStop = 0;
  ScanLighting lighting;
  RowsBelow below;
  // What is said on standard error once the terminal is given back: a
  // word of the list that no page can hold.
  std::string notes;
  // The line total as the wide status line last counted it, for the table
  // it was counted by.
  int64_t lineTotal = -1;
  int lineTotalBlock = -1;
  int64_t lineTotalEnd = -1;
  // The width at which w wraps the lines: that of --wrap, else 80.
  int wrapWidth = kDefaultWrap;
  // The long lines are still to be counted and told, after the first
  // screen (the table came from an index file).
  bool longLinesUntold = false;
  // The steps the table of a long text has been counted in since the first
  // screen showed (pager/table_counting.h): they turn the status line's
  // mark.
  int countSteps = 0;
};

// At start-up, when the plain layout leaves lines longer than a row's 128
// characters cut, the status line says how many until the next key.
void TellLongLines(Pager& pager, Console& console);
// What the help screen says of them: "" when there are none.
std::string LongLinesFact(Pager& pager, Console& console);

// The usage text of ErrorExit reason 1.
const std::vector<std::string>& FolioUsage();

// The status line; for a text from a pipe it names the text instead of
// some of the keys: "(standard input)", or the name of the pipe.
std::string BuildStatusText(bool fromPipe = false, const std::string& pipeName = {});
// The name of a text read from standard input.
constexpr const char* kStandardInputName = "(standard input)";
// (block - 1) x 10 + page + 1 + (line + 14) div 24.
int PageNumber(const ViewPosition& view);
// The pages of the book: those of the blocks before the last, and the
// last block's pages up to lastPage, which counts even when it is blank.
int PageTotal(const PagedText& text);
// The text lines of one screen: 24 (a page) on a terminal of 25 rows, 23
// on one of 24, all rows but the status line's on a larger one.
int ScreenfulLines(const Console& console);
// The row of the status line: the screen's last.
int StatusRow(const Console& console);
// The rows of text the screen holds above the status line.
int WindowLines(const Console& console);
// The most rows of text a window shows: from the lowest place the view
// can take (page group 10, the buffer's last page), the next block's rows
// reach 264 lines on.
constexpr int kMaxWindowLines = kBufferLines;
// Makes the screen as large as the terminal's window, from 80 x 25 up to
// kMaxWindowLines rows of text: a smaller window keeps 80 x 25, which the
// terminal shows as it can.
void FitScreenToWindow(Console& console);
// The PC's screen of 80 x 25, shown in the middle of a larger window: for
// what is laid out for that screen alone (the help, the binary question,
// the table's messages and the save offer). The next FitScreenToWindow
// gives the view the whole window again.
void UsePcScreen(Console& console);
// The text of window row k (from 0): a row of the line buffer, of the
// next block's rows below it, or blank past the end of the book. Row -1 is
// the line above the window (empty above the first line of the book).
std::string_view WindowRowText(Pager& pager, Console& console, int k);
// The lines of the view, from 1, for the places the status line tells.
int64_t TopLine(const ViewPosition& view);
// How far through the text the window reaches, in percent: the lines up
// to the last one on the screen, so that the last page says 100%.
int64_t PercentThrough(Pager& pager, Console& console, int64_t lines);
// LineTotal, counted again only when the table has changed at its end.
int64_t CountedLineTotal(Pager& pager, Console& console);
// 1234567 as "1,234,567", as the README writes numbers.
std::string Grouped(int64_t number);
// The longest start, or end, of a UTF-8 text that takes at most columns
// cells, so that a long name stays within its place.
std::string FittedStart(const std::string& text, int columns);
std::string FittedEnd(const std::string& text, int columns);
// The cells that a UTF-8 text takes on the screen.
int TextWidth(const std::string& text);
// A name (UTF-8, made showable) in at most columns cells: whole, or its
// end after "...", since the file's own name is at the end of a path.
std::string FittedName(const std::string& name, int columns);

// A row of the line buffer: page group 0..10, row 0..23 of that page.
struct BufferRow {
  int page = 0;
  int row = 0;
  bool operator==(const BufferRow&) const = default;
};
// The row of the line buffer that screen row k + 1 of the window shows:
// the window holds consecutive lines of the text, so the never written
// row 24 of every page is passed over.
BufferRow WindowRow(const ViewPosition& view, int k);
// Repaints the whole screen from the line buffer and the position values,
// at the window's size. The last line of a page is underlined when the
// next page's first line is in the window too: that marks the page break
// without taking a line's place or hiding a character.
void DrawScreen(Pager& pager, Console& console);
// Carries out the command of one key, as the key list binds it; a key
// that it does not hold does nothing.
void RunCommand(Pager& pager, Console& console, int key);
// Repaints, reads a key and runs its command until Esc, q or Q.
void CommandLoop(Pager& pager, Console& console);
// The keys that end Folio: Esc, q and Q.
bool EndsFolio(int key);

// The verbs on the pager's state that the keys call (pager/key_list.cpp
// binds them). Those that move change only the position values, loading a
// block whenever the block changes, and do nothing at an edge of the book.
void LineUp(Pager& pager, Console& console);
void LineDown(Pager& pager, Console& console);
// PgUp, and PgDn with the row offset kept.
void PageUp(Pager& pager, Console& console);
void NextPage(Pager& pager, Console& console);
// Ten pages, with the page and the row kept.
void BlockUp(Pager& pager, Console& console);
void BlockDown(Pager& pager, Console& console);
// Back to column 1, or, from column 1, to the first page.
void Home(Pager& pager, Console& console);
// The first and the last page; each records where it leaves from.
void FirstPage(Pager& pager, Console& console);
void LastPage(Pager& pager, Console& console);
// A screenful back and on: a page where the terminal shows a whole page.
void ScreenBack(Pager& pager, Console& console);
void ScreenForward(Pager& pager, Console& console);
// Half a screenful back and on, line by line: 12 lines where the terminal
// shows a whole page, 11 where it shows 23 lines.
void HalfScreenBack(Pager& pager, Console& console);
void HalfScreenForward(Pager& pager, Console& console);
void ColumnsLeft(Pager& pager, Console& console);
void ColumnsRight(Pager& pager, Console& console);
// Alt+U: the lighting of the scan text off, or on again.
void ToggleLighting(Pager& pager, Console& console);
// The lighting of the scan text that the scan has just run for.
void LightScanText(Pager& pager);
// After a find, which shows the text from column 1: the view moves
// sideways in steps of 5 columns until the whole of the find's first
// occurrence in its line shows (the moves after it keep that column).
void BringFindIntoView(Pager& pager, Console& console);
// To page number (from 1) as the page-number prompt goes there, recorded
// in the history; a page past the end of the book is the last page.
void GoToPage(Pager& pager, Console& console, int64_t number);
void Align(Pager& pager, Console& console);
void SetBookmark(Pager& pager, Console& console);
void GoToBookmark(Pager& pager, Console& console);
void GoToLastPlace(Pager& pager, Console& console);

// The reading places (pager/reading_places.cpp): after start-up, the last
// place and, where the table had to be made anew, the bookmark are found
// again from the text's record, and --resume opens at the last place; at
// the end, both are kept for the next run.
void FindReadingPlaces(Pager& pager, Console& console, const FolioSettings& settings);
void KeepReadingPlaces(Pager& pager);
// The last scan again: forward, the way of the last scan prompt, the other
// way.
void RepeatScanForward(Pager& pager, Console& console);
void RepeatScanSameWay(Pager& pager, Console& console);
void RepeatScanOtherWay(Pager& pager, Console& console);
// A notch of the mouse wheel: three lines.
void WheelUp(Pager& pager, Console& console);
void WheelDown(Pager& pager, Console& console);
// The prompts on row 25, opened by S, s, / or ?, and by Enter or a digit.
void ScanPrompt(Pager& pager, Console& console, int key);
void PageNumberPrompt(Pager& pager, Console& console, int key);
// The scan of the scan text in one direction, with "Not found" on the
// status line when no line holds it.
void RunScan(Pager& pager, Console& console, bool backward);
// Every key and what it does, and what the text is; any key returns.
void ShowHelp(Pager& pager, Console& console);
// n and N with a word list: the next and the previous page that holds a
// word of it (or the word the index chose); false when no list is active.
bool StepThroughWordList(Pager& pager, Console& console, bool backward);
// i: the word list as an index of pages.
void ShowWordIndex(Pager& pager, Console& console);
// The hit of the last n or N (or Enter in the index) while it is still
// true: the view where it put it, its list's words stepped through and
// lit; else empty.
std::string_view HitShown(const Pager& pager);
// The text's name, the line and page of the view, the lines and pages in
// all and how far through the text the view reaches, on the status line
// until the next key.
void ShowPlace(Pager& pager, Console& console);
// The whole screen drawn anew on the terminal, every cell.
void Redraw(Pager& pager, Console& console);
// w: wraps the lines longer than the wrap width into rows, or shows them
// as lines again, with the text at the top of the window kept in view.
void ToggleWrap(Pager& pager, Console& console);

// A text from a pipe: standard input when pipeName is empty, else the pipe
// of that name. It is copied as it arrives, the first screen shows as soon
// as its first page has come. An input that brings nothing ends the
// program quietly (ProgramExit with code 0); one that cannot be opened or
// copied ends it with its message.
void StartUpOnPipe(Pager& pager, Console& console, InputCopy& copy, const std::string& pipeName);
// Carries the table on over what has arrived since, and loads the block
// shown again when its rows may have grown.
void TakeArrivedText(Pager& pager, Console& console);
// Before a pipe's text opens at the place the command line names: waits a
// while for the input to bring that page (and the read-ahead past it) or,
// for a text to find, to end, and takes in what came.
void TakeTextForStartPlace(Pager& pager, Console& console, InputCopy& copy,
                           const FolioSettings& settings);
// Opens at the place the command line names: the page, as the page-number
// prompt goes there, then the first line holding the text, as s finds it;
// each is recorded in the history as a jump.
void OpenAtStartPlace(Pager& pager, Console& console, const FolioSettings& settings);

// From now on the text's store shows its work on the console's screen.
void AttachStoreScreen(Pager& pager, Console& console);
// Start-up on the named file, shared with Concord: the table from the
// index file or from a pass (and the offer to save it), block 1 loaded, the
// bookmark from the index file. Returns true when an index file is in use.
// A failure ends the program as Folio shows it.
bool StartUpOnFile(Pager& pager, Console& console, const std::string& fileName);
// Runs body, with a failure of the text's store in it ending the program as
// Folio shows it.
void EndingOnStoreFailure(Pager& pager, Console& console, const std::function<void()>& body);

// The whole life of Folio: start-up, the loop, and the closing screen.
void RunFolio(Pager& pager, Console& console, const FolioSettings& settings);
// What Folio checks when it has no terminal, before it says so: a file
// named on the command line that cannot be read, or is empty, ends it
// with that file's message, as it would with a terminal, since that is
// the fault to mend first.
void CheckBeforeTerminal(Console& console, const FolioSettings& settings);

// The share of a sample's bytes above which it counts as mostly control
// bytes, in percent.
constexpr int kMostlyControlsPercent = 30;
// The bytes at the start of a file that tell whether it may be binary.
constexpr int kBinarySampleBytes = 4096;
// The start of a file looks binary: it holds a NUL byte, or more than 30%
// of its bytes are controls other than tab, line feed, form feed, carriage
// return and Esc (bytes 1 to 31, and 127).
bool LooksBinary(std::string_view sample);
// For a file whose start looks binary: "FILE may be a binary file. See it
// anyway? (Y/N)", answered only by a key pressed once it shows. Y goes on;
// N or Esc ends the program with exit code 0 and nothing shown. A file
// that cannot be read is not asked about: the start-up reports it.
void AskBeforeBinaryFile(Console& console, const std::string& fileName);
