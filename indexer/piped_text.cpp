// The text of Concord from a pipe, copied to its end before it is indexed.

#include "indexer/piped_text.h"

#include "console/error_exit.h"
#include "console/messages.h"
#include "files/input_copy.h"

namespace {

// Takes the whole input into copy. The words are searched only once the
// text is whole, so the copy is read here with no bound and no wait for
// a reader, and only its end (or a failure) stops it.
void CopyToTheEnd(const Indexer& indexer, Console& console, InputCopy& copy,
                  const std::string& fileName, const std::string& shownName) {
  const std::string program = console.command.empty() ? "" : console.command + ": ";
  std::string error;
  bool started = false;
  if (TextIsStandardInput(fileName)) {
    // Text typed at the terminal would be read with no prompt and no end
    // that anyone expects; Folio refuses it in the same words.
    if (indexer.textInIsTerminal) {
      throw ProgramExit{1, program + "standard input is a terminal: name a file to read\n"};
    }
    started = copy.Start(indexer.textInFd, error);
  } else {
    std::string cause;
    const int pipeFd = OpenNamedPipe(fileName, cause);
    if (pipeFd < 0) throw StartUpFailure{ErrorReason::kReadError, fileName, cause};
    started = copy.StartOnPipe(pipeFd, error);
  }
  if (!started) {
    const std::string source = TextIsStandardInput(fileName) ? "standard input" : shownName;
    throw ProgramExit{
        1, program + ShowableName(source) + " cannot be kept: " + ShowableName(error) + "\n"};
  }
  while (!copy.Ended()) copy.Wait(-1);
  if (!copy.failure().empty()) {
    throw StartUpFailure{ErrorReason::kReadError, shownName, "Read error: " + copy.failure()};
  }
  if (copy.Length() == 0) throw StartUpFailure{ErrorReason::kEmptyFile, shownName};
}

}  // namespace

bool TextIsStandardInput(const std::string& fileName) {
  return fileName == "-";
}

bool TextFromPipe(const std::string& fileName) {
  return TextIsStandardInput(fileName) || NamesPipe(fileName);
}

bool StartUpToTableOnPipe(Indexer& indexer, Console& console, const std::string& fileName) {
  const std::string shownName = TextIsStandardInput(fileName) ? kPipedStandardInputName : fileName;
  PagedText& text = indexer.text;
  // Such a text can never be found again by its name: no index file
  // belongs to it.
  text.indexPlace = IndexPlace::kNever;
  AttachStoreScreen(indexer, console);
  EndingOnStoreFailure(indexer, console, [&] {
    // The copy is needed only until the text's own handle is open: that
    // handle keeps the file, which has no name, for the rest of the run.
    InputCopy copy;
    CopyToTheEnd(indexer, console, copy, fileName, shownName);
    try {
      StartUpToTable(text, console.files, copy.FileName(), nullptr);
    } catch (StartUpFailure& failure) {
      failure.fileName = shownName;
      throw;
    }
  });
  // From here on messages name the text as the command line did; nothing
  // looks it up by name again.
  text.textFileName = shownName;
  text.textPath.clear();
  text.indexFileName.clear();
  return true;
}
