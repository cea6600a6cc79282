// The life of Folio: the start values, the start-up shared with Concord
// (file checks, the block table from the index file or from a pass, block
// 1), the command loop, and the closing screen after Esc.

#include <optional>
#include <string>
#include <vector>

#include "console/error_exit.h"
#include "pager/pager.h"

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
  bool inUse = false;
  EndingOnStoreFailure(pager, console, [&] {
    inUse = StartUp(pager.text, console.files, fileName, &pager.history.bookmark,
                    /*offerSave=*/true);
    pager.tableRebuildsSeen = pager.text.tableRebuilds;
  });
  return inUse;
}

namespace {

void RunFolioOnText(Pager& pager, Console& console, const FolioSettings& settings) {
  // A file named "-" is read as ./-; no name at all, with standard input
  // not a terminal, is standard input too (a pipe, or PAGER=folio).
  const bool standardInput =
      settings.fileName == "-" || (settings.fileName.empty() && !console.io.inIsTerminal);
  pager.statusText = BuildStatusText(standardInput);
  pager.view = ViewPosition{1, 0, 0};
  pager.leftColumn = 1;
  pager.highlightRow = 0;
  if (settings.mouse && console.terminal != nullptr) console.terminal->UseMouseWheel();

  pager.text.encodingChoice = settings.encoding;
  InputCopy copy;
  ArrivingTextGuard guard{console};
  if (standardInput) {
    StartUpFromStandardInput(pager, console, copy);
    pager.indexInUse = false;
  } else {
    // The name is used exactly as typed: Linux file names are
    // case-sensitive.
    pager.textName = settings.fileName;
    pager.indexInUse = StartUpOnFile(pager, console, settings.fileName);
  }
  // Tabs stand for the blanks up to the next multiple of 8 in every
  // encoding, so that a text looks the same opened by name as through a
  // pipe; --tabs sets the stops, and 0 shows the PC's glyph, a ring.
  pager.tabStop = kDefaultTabStop;
  if (settings.tabs >= 0) pager.tabStop = settings.tabs;

  CommandLoop(pager, console);

  ClearScreen(console.screen);
  PrintAt(console.screen, kFirstNotice, 1, 1, kNoticeAttribute);
  PrintAt(console.screen, kSecondNotice, 12, 10, kBlinkingNoticeAttribute);
}

}  // namespace

void RunFolio(Pager& pager, Console& console, const FolioSettings& settings) {
  EndingOnStoreFailure(pager, console, [&] { RunFolioOnText(pager, console, settings); });
}
