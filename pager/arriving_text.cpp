// A text that arrives through a pipe: standard input (git log | folio,
// PAGER=folio), or a pipe named on the command line (folio <(git log), a
// FIFO). It is copied into a private temporary file as it arrives, the
// first screen comes as soon as its page has arrived, and the rest is taken
// in while Folio waits for keys, a piece at a time, so that reading a long
// pipe never holds the keys up. It is read only so far ahead of the page
// shown, and read on as the reader moves towards its end: an input that
// never ends (yes, cat /dev/zero) would otherwise keep a processor busy for
// as long as the reader reads. The table grows with the copy; no index
// file is offered or written, and the bookmark lasts for the session.

#include <algorithm>
#include <string>

#include "console/error_exit.h"
#include "console/messages.h"
#include "pager/pager.h"

namespace {

// How long the first screen waits for its page from a slow pipe before it
// shows what has come (tail -f, say); the rest follows as it arrives.
constexpr int64_t kFirstPageWaitMs = 500;
// How far past the last line shown the input is read: ten blocks, a
// hundred pages, so that paging down never waits for the pipe.
constexpr int kReadAheadBlocks = 10;
// How long the start waits for a pipe to bring the page or the text it is
// to open at (+N, +/TEXT); what has come by then is what it opens in.
constexpr int64_t kStartPlaceWaitMs = 3000;

// The lines the reader may want soon: those up to the last one the view
// shows, and the read-ahead after it.
int64_t LinesWanted(const ViewPosition& view) {
  const int64_t firstShown =
      int64_t{view.block - 1} * kLinesPerBlock + int64_t{view.pageGroup} * kLinesPerPage + view.row;
  return firstShown + kLinesPerPage + int64_t{kReadAheadBlocks} * kLinesPerBlock;
}

}  // namespace

void StartUpOnPipe(Pager& pager, Console& console, InputCopy& copy, const std::string& pipeName) {
  const std::string program = console.command.empty() ? "" : console.command + ": ";
  const bool standardInput = pipeName.empty();
  const std::string textName = standardInput ? kStandardInputName : pipeName;
  // The source as messages name it.
  const std::string source = standardInput ? "standard input" : ShowableName(pipeName);
  int inFd = console.io.inFd;
  if (standardInput && console.io.inIsTerminal) {
    // The keys are read from the terminal; it cannot be the text as well.
    throw ProgramExit{1, program + "standard input is a terminal: name a file to read\n"};
  }
  if (!standardInput) {
    std::string cause;
    inFd = OpenNamedPipe(pipeName, cause);
    if (inFd < 0) ErrorExit(console, ErrorReason::kReadError, FolioUsage(), pipeName, cause);
  }
  // An input that brings nothing at all (git log --author=nobody | folio)
  // ends Folio quietly, and best before the terminal has been touched.
  const int64_t deadline = NowMs() + kFirstPageWaitMs;
  const InputStart start = WaitForInputStart(inFd, kFirstPageWaitMs);
  if (start == InputStart::kEmpty) {
    if (!standardInput) console.files.CloseFile(inFd);
    throw ProgramExit{0};
  }
  // The terminal is set up before the copy exists, so that the signals
  // that end the program remove the copy from the first moment.
  ClearScreen(console.screen);
  if (console.terminal != nullptr) console.terminal->Present(console.screen);
  std::string error;
  const bool started = standardInput ? copy.Start(inFd, error) : copy.StartOnPipe(inFd, error);
  if (!started) {
    throw ProgramExit{1, program + source + " cannot be kept: " + ShowableName(error) + "\n"};
  }
  console.arrivingText = &copy;
  pager.arriving = &copy;
  pager.textName = textName;
  copy.WantLines(LinesWanted(pager.view));

  for (int64_t now = NowMs();
       !copy.Ended() && !copy.Paused() && copy.LinesArrived() < kLinesPerPage && now < deadline;
       now = NowMs()) {
    copy.Wait(static_cast<int>(deadline - now));
  }
  if (copy.Ended() && copy.Length() == 0) {
    // Nothing came after all: the end is as quiet, on a screen left
    // blank. An input that failed before its first byte says so.
    if (copy.failure().empty()) throw ProgramExit{0};
    ErrorExit(console, ErrorReason::kReadError, FolioUsage(), textName, copy.failure());
  }
  AttachStoreScreen(pager, console);
  EndingOnStoreFailure(pager, console, [&] {
    StartUpGrowing(pager.text, console.files, HeldFile(copy.NewReadHandle()), textName,
                   copy.Length());
    ExtendBlockTable(pager.text, console.files, copy.Length());
  });
}

void TakeArrivedText(Pager& pager, Console& console) {
  if (pager.arriving == nullptr || !pager.text.growing) return;
  pager.arriving->WantLines(LinesWanted(pager.view));
  PagedText& text = pager.text;
  const int lastBlock = text.lastBlock;
  if (pager.arriving->Length() <= text.textLength && lastBlock > 0) return;
  ExtendBlockTable(text, console.files, pager.arriving->Length());
  // The buffer holds the block shown and the first page of the next: rows
  // of the last block, or of the one before it, may have grown.
  if (pager.view.block >= lastBlock - 1) LoadBlock(text, console.files, pager.view.block);
}

void TakeTextForStartPlace(Pager& pager, Console& console, InputCopy& copy,
                           const FolioSettings& settings) {
  // A page to open at is waited for up to its last line and the read-ahead
  // past it; a text to open at, as far as the input goes. Either way no
  // further than the lines a table holds: an input that never ends (yes)
  // must not fill the copy while the start waits.
  const int64_t wanted =
      settings.startText.empty() && settings.startPage <= kMaxLines
          ? std::min<int64_t>(kMaxLines, settings.startPage * kLinesPerPage +
                                             int64_t{kReadAheadBlocks} * kLinesPerBlock)
          : kMaxLines;
  copy.WantLines(wanted);
  const int64_t deadline = NowMs() + kStartPlaceWaitMs;
  for (int64_t now = NowMs();
       !copy.Ended() && !copy.Paused() && copy.LinesArrived() < wanted && now < deadline;
       now = NowMs()) {
    copy.Wait(static_cast<int>(deadline - now));
  }
  EndingOnStoreFailure(pager, console, [&] { TakeArrivedText(pager, console); });
}
