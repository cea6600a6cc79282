#pragma once
// Concord, the word indexer: start-up, the word loop and the page lists.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/command_line.h"
#include "console/console.h"
#include "console/progress_line.h"
#include "indexer/page_ranges.h"
#include "indexer/report_settings.h"
#include "indexer/store_screen.h"
#include "indexer/word_reader.h"
#include "store/list_words.h"
#include "store/paged_text.h"
#include "store/word_list_lights.h"

// What the command line asks of Concord; its options are read in one
// place, ReadConcordSettings.
struct ConcordSettings {
  std::string fileName = {};  // the command tail
  EncodingChoice encoding = EncodingChoice::kAuto;
  bool plain = false;          // --plain: "WORD: 3, 17, 40" and LF, one line a word
  bool ranges = false;         // --ranges: consecutive pages joined as "10-12"
  std::string wordsFile = {};  // --words FILE: the word list; empty for standard input
  ReportSettings report = {};  // the formats, the vocabulary, the entries
  IndexPlace indexPlace = IndexPlace::kBeside;  // --index=WHERE (or FOLIO_INDEX)
  int wrap = 0;                                 // --wrap[=WIDTH]: 0, or the width of the rows
  bool matchCase = false;                       // --match-case: compare exactly
};

// The options Concord takes besides --help and --version.
const std::vector<OptionSpec>& ConcordOptions();
// The settings of the command line; false, with the message, when an
// option's value cannot be used.
bool ReadConcordSettings(const CommandLine& line, ConcordSettings& settings, std::string& error);

// How the page lists are written. By default in the layout kept byte for
// byte since the first version: a line
// end and the echo of the word as read, then ", " and the number of every
// page, CR LF, the END line; blank lines of the list give empty lines.
struct ListStyle {
  // One line a word, "WORD: 3, 17, 40" and LF ("WORD:" for a word found
  // nowhere), WORD the word as read with the blanks at its ends trimmed; no
  // empty first line, no END line, and blank lines of the list skipped.
  bool plain = false;
  // Runs of two or more consecutive pages as "10-12" (also "10-11").
  bool ranges = false;
  // How a run is written: in full with a hyphen unless asked otherwise.
  RangeStyle rangeStyle;
  // Blank lines of the list give no line of output (--plain, --words).
  bool skipBlankWords = false;
};

// Writes the entries of one word's page list, pages given in increasing
// order, as the style has them: without ranges each page at once, with
// them each run once it is complete.
class PageListWriter {
 public:
  PageListWriter(const ListStyle& style, std::function<void(std::string_view)> write);
  void Add(int page);
  // Writes the run still open; to be called once the last page is given.
  void Finish();

 private:
  void WriteRun();
  void WriteEntry(int first, int last);
  // A run in a style of its own, after the comma and blank before it.
  void WriteStyledRun(std::string_view before, int first, int last);

  const ListStyle& style_;
  std::function<void(std::string_view)> write_;
  int entries_ = 0;
  int runFirst_ = 0;  // the open run, none when 0
  int runLast_ = 0;
};

struct Indexer {
  PagedText text;
  // What the text's store shows on the screen while it works.
  std::unique_ptr<ConcordStoreScreen> storeScreen;
  int scanBlock = 1;
  int scanPage = 0;
  std::string indexWord;
  ListStyle style;
  // The report on standard error of a run that draws nothing on the
  // terminal, and the words written so far for it.
  ProgressLine progress;
  int wordsDone = 0;
  // The word list as messages name it, and what is to be said about it on
  // standard error when the run ends.
  std::string wordListName = "(standard input)";
  std::string notes;
  // Standard input as the run began, before a word list of --words took
  // its place in the console: the text, when the command line names it "-".
  int textInFd = 0;
  bool textInIsTerminal = false;
  // The folded words of the text, once a report has needed them.
  std::shared_ptr<std::vector<std::string>> vocabularyWords;
  // --words: END ends the list only as its last line that is not blank.
  bool endOnlyAsLastLine = false;
  // --match-case: words are compared exactly, not in folded form.
  bool matchCase = false;
  // The places of indexWord's "?" that stand for themselves.
  std::vector<size_t> literalMarks;
  ListEncoding listEncoding = ListEncoding::kText;
};

// The percent that done is of total, 100 when total is 0 or less.
int ScannedPercent(int64_t done, int64_t total);

// The usage text of ErrorExit reason 1.
const std::vector<std::string>& ConcordUsage();

// NormaliseWord, IsEndWord and ListEncoding: store/list_words.h, which the
// pager shares.

// Writes the entry of every page on which indexWord stands as a whole word,
// in increasing order, as the pages are found (", " and the page number in
// the default layout).
void WritePageList(Indexer& indexer, Console& console);
// The same pages as numbers (from 1), with nothing written.
std::vector<int64_t> FindIndexWordPages(Indexer& indexer, Console& console);
// The line end of --plain: LF, or CR LF where the output goes through the
// screen.
std::string_view PlainLineEnd(const Console& console);

// Prompts for words on standard input until END. A word ends at CR, or at
// an LF that does not directly follow a CR; the end of the input completes
// the word in progress and then ends the loop as END does.
void WordLoop(Indexer& indexer, Console& console);

// What a group of words of the batch may take at most while it waits to
// be written: the automaton's table, the pages found and the words as
// read. A list of ten thousand words on the longest book is one group.
struct BatchLimits {
  size_t tableBytes = 10 << 20;
  size_t pageBytes = 10 << 20;
  size_t wordTextBytes = 1 << 20;
};

// The same run for a word list in a file: the words are read ahead a group
// at a time, the page lists of a group are found in one pass over the text,
// and the output and the screen are then written exactly as WordLoop writes
// them; words holding "?" go through the same pass. All words of a group
// are searched one by one as WordLoop searches them whenever the text does
// not match the block table (for instance a file cut since the table was
// made).
// With tableDue start-up has left the table to be made (StartUpToTable):
// the first group's pass makes it, where the table pass would, with the
// table pass's marks on the screen and its end after a read error, and
// start-up then ends (EndStartUp).
// With a sink, the page lists go to it instead, for a writer of their own
// (the formats for programs): each word of the list but the blank ones, as
// read with the blanks at its ends left out, with its pages; nothing is
// written for them.
using PageListSink = std::function<void(std::string word, std::vector<int64_t> pages)>;
void BatchWordLoop(Indexer& indexer, Console& console, const BatchLimits& limits = {},
                   bool tableDue = false, const PageListSink* sink = nullptr);
// The end of start-up, once the table is made: block 1 is loaded, the
// screen cleared with the cursor at its top left, where the output on the
// console starts, and the progress report started where nothing is drawn.
void EndStartUp(Indexer& indexer, Console& console);

// The steps of the word loop that the batch shares.
// Ends the previous output line, prompts on row 1 and blanks the word field.
void PromptForWord(Console& console);
// The prompt and the blanked word field only, with no output.
void ShowPrompt(Console& console);
// Shows the word as it was read in the word field.
void ShowWordRead(Console& console, const std::string& word);
// Says once, on standard error when the run ends, that a word of the list
// was longer than what is kept of it.
void NoteOverlongWord(Indexer& indexer, const Console& console);

// Whether a run of Concord opens the terminal: when the words are typed
// there (standard input is the terminal and no --words is given) or the
// page lists go there. Otherwise it is a filter in a pipeline and draws
// nothing on the terminal.
bool ConcordUsesTerminal(const CommandLine& line, bool inIsTerminal, bool outIsTerminal);

// The words of the list indexed after StartUpToTable (tableDue as it
// returned), by the loop that suits where they come from.
void IndexWordList(Indexer& indexer, Console& console, bool tableDue,
                   const BatchLimits& limits = {});
// Takes the word list from the file named by --words; it then stands for
// standard input, which stays free.
void UseWordsFile(Console& console, const std::string& name);
// From now on the text's store shows its work on the console's screen.
void AttachStoreScreen(Indexer& indexer, Console& console);
// Runs body, with a failure of the text's store in it ending the program as
// Concord shows it: a start-up failure through ErrorExit with the usage
// lines, a read error on standard output when that is the terminal.
void EndingOnStoreFailure(Indexer& indexer, Console& console, const std::function<void()>& body);
// Start-up on the named file up to the table pass (StartUpToTable), with
// the store's work on the screen and its failures ending the program as
// Concord shows them; true when the table is still to be made.
bool StartUpToTableOnFile(Indexer& indexer, Console& console, const std::string& fileName);
// The whole of start-up on the named file, block 1 loaded, as the word
// loop expects it.
void StartUpOnFile(Indexer& indexer, Console& console, const std::string& fileName);
// The whole life of Concord: start-up, the word loop and the closing screen.
void RunConcord(Indexer& indexer, Console& console, const ConcordSettings& settings);
