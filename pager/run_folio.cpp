// The life of Folio: the start values, the start-up shared with Concord
// (file checks, the block table from the index file or from a pass, block
// 1), or the start on a text that arrives through a pipe, the command loop,
// and the closing screen after Esc.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/error_exit.h"
#include "console/messages.h"
#include "pager/pager.h"
#include "pager/table_counting.h"
#include "text/unicode.h"

namespace {

constexpr uint8_t kNoticeAttribute = 7;
constexpr uint8_t kBlinkingNoticeAttribute = 140;  // blinking light red on black

const char* const kFirstNotice = "Folio: thank you for reading.";
const char* const kSecondNotice = "Come back to your book any time.";

// The console no longer points at the copy once it is gone, however the
// run ends.
struct ArrivingTextGuard {
  Console& console;
  ~ArrivingTextGuard() { console.arrivingText = nullptr; }
};

}  // namespace

void AttachStoreScreen(Pager& pager, Console& console) {
  pager.storeScreen = std::make_unique<FolioStoreScreen>(console);
  pager.text.events = pager.storeScreen.get();
}

void EndingOnStoreFailure(Pager& pager, Console& console, const std::function<void()>& body) {
  try {
    body();
  } catch (const StartUpFailure& failure) {
    ErrorExit(console, failure.reason, FolioUsage(), failure.fileName, failure.cause);
  } catch (const TextReadFailure& failure) {
    ReadErrorExit(console, ReadErrorPlace::kClearedScreen, pager.text.textFileName, failure.cause);
  }
}

bool StartUpOnFile(Pager& pager, Console& console, const std::string& fileName) {
  AttachStoreScreen(pager, console);
  pager.text.showsCutText = true;
  // The first screen of a long text need not wait for its whole table.
  pager.text.countsLater = true;
  bool inUse = false;
  EndingOnStoreFailure(pager, console, [&] {
    inUse = StartUp(pager.text, console.files, fileName, &pager.history.bookmark,
                    /*offerSave=*/true);
    pager.tableRebuildsSeen = pager.text.tableRebuilds;
  });
  return inUse;
}

namespace {

// Standard input is the text when the name is "-", or when there is no
// name and standard input is not a terminal (a pipe, or PAGER=folio).
bool ReadsStandardInput(const Console& console, const FolioSettings& settings) {
  return settings.fileName == "-" || (settings.fileName.empty() && !console.io.inIsTerminal);
}

// The list is matched in the text's encoding, known only once the text
// is open.
void TakeWordList(Pager& pager, Console& console, const FolioSettings& settings) {
  WordList list = ReadWordList(settings.wordList, pager.text.Encoding(), settings.matchCase);
  if (list.unholdable) {
    pager.notes =
        NamedMessage(console, settings.wordListName, UnholdableWordCause(pager.text.encoding));
  }
  pager.lighting.words = WordListLights(std::move(list), pager.text.Encoding(), settings.matchCase);
  pager.wordList.active = true;
}

// A table from an index file leaves the long lines to a pass of their
// own, made once the first screen shows; a table still being counted
// tells them once it is whole.
void TellLongLinesAtStart(Pager& pager, Console& console) {
  if (pager.text.tableCount.counting) return;
  if (pager.text.longLines >= 0 || pager.text.wrapWidth > 0) {
    TellLongLines(pager, console);
  } else {
    pager.longLinesUntold = true;
  }
}

// +N, --page or +/TEXT: the table is made whole, or a pipe's text waited
// for, as far as the place needs.
void OpenWhereAsked(Pager& pager, Console& console, InputCopy& copy,
                    const FolioSettings& settings) {
  if (pager.arriving != nullptr) TakeTextForStartPlace(pager, console, copy, settings);
  EndingOnStoreFailure(pager, console, [&] {
    FinishTableCount(pager, console);
    OpenAtStartPlace(pager, console, settings);
  });
}

void RunFolioOnText(Pager& pager, Console& console, const FolioSettings& settings) {
  const bool standardInput = ReadsStandardInput(console, settings);
  // A pipe named on the command line (folio <(git log), a FIFO) is read as
  // standard input is.
  const bool namedPipe = !standardInput && NamesPipe(settings.fileName);
  pager.statusText = standardInput ? BuildStatusText(true)
                     : namedPipe   ? BuildStatusText(true, settings.fileName)
                                   : BuildStatusText();
  pager.view = ViewPosition{1, 0, 0};
  pager.leftColumn = 1;
  pager.highlightRow = 0;
  if (settings.mouse && console.terminal != nullptr) console.terminal->UseMouseWheel();

  pager.text.encodingChoice = settings.encoding;
  pager.text.wrapWidth = settings.wrap;
  if (settings.wrap > 0) pager.wrapWidth = settings.wrap;
  InputCopy copy;
  TableCounting tableCounting(pager, console);
  ArrivingTextGuard guard{console};
  if (standardInput || namedPipe) {
    StartUpOnPipe(pager, console, copy, standardInput ? std::string() : settings.fileName);
    pager.indexInUse = false;
  } else {
    // The name is used exactly as typed: Linux file names are
    // case-sensitive.
    pager.textName = settings.fileName;
    if (!settings.binary) AskBeforeBinaryFile(console, settings.fileName);
    pager.text.indexPlace = settings.indexPlace;
    pager.indexInUse = StartUpOnFile(pager, console, settings.fileName);
    // The rest of a long text's table is counted while Folio waits for keys.
    if (pager.text.tableCount.counting) console.arrivingText = &tableCounting;
    FindReadingPlaces(pager, console, settings);
  }
  // Tabs stand for the blanks up to the next multiple of 8 in every
  // encoding, so that a text looks the same opened by name as through a
  // pipe; --tabs sets the stops, and 0 shows the PC's glyph, a ring.
  pager.tabStop = kDefaultTabStop;
  if (settings.tabs >= 0) pager.tabStop = settings.tabs;
  if (settings.hasWordList) TakeWordList(pager, console, settings);
  if (settings.startPage > 0 || !settings.startText.empty()) {
    OpenWhereAsked(pager, console, copy, settings);
  }
  TellLongLinesAtStart(pager, console);

  CommandLoop(pager, console);
  // The cache's entry holds the table, which must be whole.
  if (pager.keepsPlaces && pager.text.indexPlace == IndexPlace::kCache) {
    EndingOnStoreFailure(pager, console, [&] { FinishTableCount(pager, console); });
  }
  KeepReadingPlaces(pager);

  ClearScreen(console.screen);
  // A text from a pipe is most often a moment's reading for another
  // command (man, git log): the terminal is given back without the notice,
  // so that quitting leaves nothing behind.
  if (standardInput || namedPipe) return;
  PrintAt(console.screen, kFirstNotice, 1, 1, kNoticeAttribute);
  PrintAt(console.screen, kSecondNotice, 12, 10, kBlinkingNoticeAttribute);
}

}  // namespace

void OpenAtStartPlace(Pager& pager, Console& console, const FolioSettings& settings) {
  if (settings.startPage > 0) GoToPage(pager, console, settings.startPage);
  if (settings.startText.empty()) return;
  // The text as the scan prompt would hold it once typed: the characters
  // of the command line (UTF-8) in the text's encoding. One that the
  // encoding lacks can never be found, and the scan says so.
  const TextEncoding& encoding = pager.text.Encoding();
  std::string scanText;
  const std::string& typed = settings.startText;
  for (size_t pos = 0; pos < typed.size();) {
    const Decoded character = DecodeUtf8(typed.data() + pos, typed.size() - pos);
    pos += character.length;
    const std::optional<std::string> bytes =
        character.code == kBadByte ? std::nullopt : encoding.Encode(character.code);
    scanText += bytes ? *bytes : std::string(1, '\0');
  }
  pager.scanText = scanText;
  pager.ignoreCase = true;
  pager.scanBackward = false;
  // The find is brought into the window as wide as it will be drawn.
  FitScreenToWindow(console);
  RecordPosition(pager.history, pager.view);
  RunScan(pager, console, /*backward=*/false);
  // The status line tells what was looked for as typed.
  if (!pager.statusMessage.text.empty()) pager.statusMessage = {"Not found: " + typed, true};
}

void CheckBeforeTerminal(Console& console, const FolioSettings& settings) {
  const std::string& name = settings.fileName;
  if (ReadsStandardInput(console, settings) || name.empty() || NamesPipe(name)) return;
  // The same check as the start-up's, with the same messages.
  const TextFileCheck check = CheckTextFile(name);
  if (!check.readable) {
    ErrorExit(console, check.missing ? ErrorReason::kNotFound : ErrorReason::kReadError,
              FolioUsage(), name, check.cause);
  }
  if (console.files.FileSize(name) == 0)
    ErrorExit(console, ErrorReason::kEmptyFile, FolioUsage(), name);
}

void RunFolio(Pager& pager, Console& console, const FolioSettings& settings) {
  EndingOnStoreFailure(pager, console, [&] { RunFolioOnText(pager, console, settings); });
}
