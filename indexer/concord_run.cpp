// The life of Concord: its options, start-up through the shared store, the
// loop that suits where its words come from, and the closing screen.

#include <string>
#include <vector>

#include "console/error_exit.h"
#include "console/messages.h"
#include "console/standard_io.h"
#include "console/text_screen.h"
#include "files/file_primitives.h"
#include "indexer/indexer.h"
#include "indexer/piped_text.h"
#include "indexer/reports.h"

namespace {

constexpr uint8_t kMessageAttribute = 7;
constexpr char kNoticeLine1[] = "Concord " FOLIO_VERSION " - the page lists of a plain-text book.";
constexpr char kNoticeLine2[] = "Its page numbers are those that Folio shows, 24 lines to a page.";

}  // namespace

void UseWordsFile(Console& console, const std::string& name) {
  std::string cause;
  bool missing = false;
  const int handle = OpenWordList(name, cause, missing);
  if (handle < 0) {
    ErrorExit(console, missing ? ErrorReason::kNotFound : ErrorReason::kReadError, ConcordUsage(),
              name, cause);
  }
  console.io.inFd = handle;
  console.io.inIsTerminal = false;
  console.io.inBuffer.clear();
  console.io.inPending = 0;
}

namespace {

// What the plain layout leaves out of the index goes to standard error
// once, after the notes on the word list.
void TellLongLines(Indexer& indexer, Console& console) {
  const int64_t longLines = LongLineTotal(indexer.text, console.files);
  if (longLines == 0) return;
  indexer.notes +=
      NamedMessage(console, indexer.text.textFileName,
                   std::to_string(longLines) + " lines are longer than " +
                       std::to_string(kRowLength) + " characters; what lies past the " +
                       std::to_string(kRowLength) + "th is not indexed (--wrap indexes it)");
}

}  // namespace

const std::vector<OptionSpec>& ConcordOptions() {
  static const std::vector<OptionSpec> options = {
      EncodingOption(),
      {"plain", 0, "", "one line a word, \"WORD: 3, 17, 40\", with LF line ends"},
      {"ranges", 0, "STYLE", "pages in a row as 10-12; =chicago as 101-8, 321-28",
       /*valueOptional=*/true},
      {"words", 0, "FILE", "read the word list from FILE instead of standard input"},
      IndexOption(),
      WrapOption(),
      {"match-case", 0, "", "compare the words exactly, not without regard to case"},
  };
  static const std::vector<OptionSpec> all = [] {
    std::vector<OptionSpec> joined = options;
    joined.insert(joined.end(), ReportOptions().begin(), ReportOptions().end());
    return joined;
  }();
  return all;
}

bool ReadConcordSettings(const CommandLine& line, ConcordSettings& settings, std::string& error) {
  settings.fileName = line.Tail();
  settings.plain = line.Has("plain");
  settings.ranges = line.Has("ranges");
  settings.wordsFile = line.Value("words");
  if (!ReadReportSettings(line, settings.report, error)) return false;
  const bool readsWords = !settings.report.vocabulary && settings.report.entriesFile.empty();
  if (TextIsStandardInput(settings.fileName) && readsWords && settings.wordsFile.empty()) {
    error = "the text '-' is standard input: the words then need --words FILE";
    return false;
  }
  if (line.Has("index") && !ReadIndexPlace(line.Value("index"), settings.indexPlace, error)) {
    return false;
  }
  if (!ReadWrapOption(line, settings.wrap, error)) return false;
  settings.matchCase = line.Has("match-case");
  return ReadEncodingOption(line, settings.encoding, error);
}

bool ConcordUsesTerminal(const CommandLine& line, bool inIsTerminal, bool outIsTerminal) {
  if (AsksOwnReport(line)) return false;
  return (inIsTerminal && !line.Has("words")) || outIsTerminal;
}

void IndexWordList(Indexer& indexer, Console& console, bool tableDue, const BatchLimits& limits) {
  // A word list in a file can be read whole at once, and its words found
  // in one pass over the text, which makes the block table on the way
  // where start-up has not read one; typed words and words from a pipe
  // come one by one and are searched as they come, after the table pass.
  if (InputIsFile(console)) {
    if (!tableDue) EndStartUp(indexer, console);
    BatchWordLoop(indexer, console, limits, tableDue);
    return;
  }
  if (tableDue) BuildTableAtStartUp(indexer.text, console.files);
  EndStartUp(indexer, console);
  WordLoop(indexer, console);
}

void AttachStoreScreen(Indexer& indexer, Console& console) {
  indexer.storeScreen = std::make_unique<ConcordStoreScreen>(console);
  indexer.text.events = indexer.storeScreen.get();
}

void EndingOnStoreFailure(Indexer& indexer, Console& console, const std::function<void()>& body) {
  try {
    body();
  } catch (const StartUpFailure& failure) {
    ErrorExit(console, failure.reason, ConcordUsage(), failure.fileName, failure.cause);
  } catch (const TextReadFailure& failure) {
    ReadErrorExit(console, ReadErrorPlace::kTerminalOutput, indexer.text.textFileName,
                  failure.cause);
  }
}

bool StartUpToTableOnFile(Indexer& indexer, Console& console, const std::string& fileName) {
  if (TextFromPipe(fileName)) return StartUpToTableOnPipe(indexer, console, fileName);
  AttachStoreScreen(indexer, console);
  bool tableDue = false;
  EndingOnStoreFailure(indexer, console, [&] {
    tableDue = StartUpToTable(indexer.text, console.files, fileName, nullptr);
  });
  return tableDue;
}

void StartUpOnFile(Indexer& indexer, Console& console, const std::string& fileName) {
  if (TextFromPipe(fileName)) {
    StartUpToTableOnPipe(indexer, console, fileName);
    EndingOnStoreFailure(indexer, console, [&] {
      BuildTableAtStartUp(indexer.text, console.files);
      LoadBlock(indexer.text, console.files, 1);
    });
    return;
  }
  AttachStoreScreen(indexer, console);
  EndingOnStoreFailure(indexer, console, [&] {
    StartUp(indexer.text, console.files, fileName, nullptr, /*offerSave=*/false);
  });
}

namespace {

void RunConcordOnText(Indexer& indexer, Console& console, const ConcordSettings& settings) {
  indexer.text.encodingChoice = settings.encoding;
  indexer.text.indexPlace = settings.indexPlace;
  indexer.text.wrapWidth = settings.wrap;
  indexer.style.plain = settings.plain;
  indexer.style.ranges = settings.ranges;
  indexer.style.skipBlankWords = settings.plain || !settings.wordsFile.empty();
  if (!settings.wordsFile.empty()) indexer.wordListName = settings.wordsFile;
  indexer.endOnlyAsLastLine = !settings.wordsFile.empty();
  indexer.matchCase = settings.matchCase;
  // The words file is looked at first, so that a wrong name is told at
  // once, not after the table pass; without a text name the usage comes
  // first.
  struct WordsRelease {
    int handle = -1;
    ~WordsRelease() { CloseWordList(handle); }
  } words;
  if (!settings.wordsFile.empty() && !settings.fileName.empty()) {
    UseWordsFile(console, settings.wordsFile);
    words.handle = console.io.inFd;
  }
  const bool tableDue = StartUpToTableOnFile(indexer, console, settings.fileName);
  indexer.style.rangeStyle = RangeStyleFor(settings.report, indexer.text.encoding);

  // However the run ends, what was read ahead of a word list in a file and
  // not taken goes back to it.
  struct InputRelease {
    Console& console;
    ~InputRelease() { ReleaseInput(console); }
  } release{console};
  // What is to be said about the word list goes to standard error once the
  // terminal is given back, however the run ends.
  // The page lists written on the screen stay in the terminal after the
  // run, above the closing notice.
  console.keepOutput = true;
  try {
    IndexWordList(indexer, console, tableDue);
  } catch (ProgramExit& exit) {
    exit.errorText = indexer.notes + exit.errorText;
    throw;
  }
  indexer.progress.Erase();
  TellLongLines(indexer, console);
  // A table made by this run goes to the cache, for folio and the next
  // run, once it is whole: a run that ended early may not have made all
  // of it.
  const PagedText& text = indexer.text;
  if (tableDue && text.indexPlace == IndexPlace::kCache && text.lastBlock > 0 &&
      text.blockTable[static_cast<size_t>(text.lastBlock) + 1] == text.textLength) {
    WriteCacheEntry(text, nullptr, nullptr);
  }

  ClearScreen(console.screen);
  PrintAt(console.screen, kNoticeLine1, 3, 1, kMessageAttribute);
  PrintAt(console.screen, kNoticeLine2, 4, 1, kMessageAttribute);
  if (!indexer.notes.empty()) throw ProgramExit{0, indexer.notes};
}

}  // namespace

void RunConcord(Indexer& indexer, Console& console, const ConcordSettings& settings) {
  indexer.textInFd = console.io.inFd;
  indexer.textInIsTerminal = console.io.inIsTerminal;
  AttachStoreScreen(indexer, console);
  EndingOnStoreFailure(indexer, console, [&] {
    if (settings.report.OwnReport()) {
      RunReport(indexer, console, settings);
    } else {
      RunConcordOnText(indexer, console, settings);
    }
  });
}
