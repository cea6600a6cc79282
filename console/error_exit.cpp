/*
 * Ends a run by exception: both functions drop the kept output, write any screen text, and throw
 * ProgramExit with code 1 and the text for standard error. Whether standard output is the terminal
 * decides what ErrorExit shows, and where usage lines go. A handler between the caller and main
 * that catches everything would stop the exit.
 */
#include "console/error_exit.h"

#include <utility>

#include "console/messages.h"
#include "console/standard_io.h"
#include "console/text_screen.h"

namespace {

constexpr uint8_t kMessageAttribute = 7;
constexpr std::string_view kReadErrorMessage = "Unexpected File Read Error";

// ErrorExit deals with kUsage before it comes here, so the default stands for the remaining file
// errors.
std::string_view ReasonText(ErrorReason reason) {
  switch (reason) {
    case ErrorReason::kNotFound:
      return "ERROR! File not found. ";
    case ErrorReason::kEmptyFile:
      return "ERROR! Empty file.";
    default:
      return "ERROR! Unexpected file error.";
  }
}

std::string_view DefaultCause(ErrorReason reason) {
  switch (reason) {
    case ErrorReason::kNotFound:
      return "No such file or directory";
    case ErrorReason::kEmptyFile:
      return "Empty file";
    default:
      return "Unexpected file error";
  }
}

// An error ends the run with the screen as it stands, which shows the
// last of the output already: what was kept of it would come twice.
void DropKeptOutput(Console& console) {
  // Keeping is switched off as well as emptied, and before any WriteLine, or the error lines
  // themselves would be kept.
  console.keepOutput = false;
  console.keptOutput.clear();
}

}  // namespace

void ErrorExit(Console& console, ErrorReason reason, const std::vector<std::string>& usageLines,
               std::string_view fileName, std::string_view cause) {
  ProgramExit exit{1};
  const bool onScreen = console.io.outIsTerminal;
  DropKeptOutput(console);
  if (reason == ErrorReason::kUsage) {
    if (onScreen) {
      // Usage lines go to one place only: here errorText stays empty, so they do not appear again
      // on standard error.
      ClearScreen(console.screen);
      for (const std::string& line : usageLines) WriteLine(console, line);
    } else {
      for (const std::string& line : usageLines) exit.errorText += line + "\n";
    }
  } else {
    // On the console the line starts wherever the cursor stands.
    if (onScreen) WriteLine(console, ReasonText(reason));
    // The caller's cause wins over the default: kEmptyFile without one gives "Empty file".
    exit.errorText = NamedMessage(console, fileName, cause.empty() ? DefaultCause(reason) : cause);
  }
  FlushKeyboard(console);
  throw std::move(exit);
}

void ReadErrorExit(Console& console, ReadErrorPlace place, std::string_view textName,
                   std::string_view cause) {
  DropKeptOutput(console);
  // The cleared screen is used without asking where standard output goes; only the other place
  // depends on that.
  if (place == ReadErrorPlace::kClearedScreen) {
    ClearScreen(console.screen);
    PrintAt(console.screen, kReadErrorMessage, 1, 1, kMessageAttribute);
    ShowProgress(console);
  } else if (console.io.outIsTerminal) {
    WriteLine(console, kReadErrorMessage);
  }
  // The cause has no default here, unlike in ErrorExit. It is copied into a string so that it can
  // be joined to the literal.
  throw ProgramExit{1, NamedMessage(console, textName, "Read error: " + std::string(cause))};
}
