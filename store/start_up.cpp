// The start-up both programs share up to their loops, and the error exit
// that ends them after a usage or file error.

#include <algorithm>

#include "files/mapped_file.h"
#include "console/messages.h"
#include "console/text_screen.h"
#include "store/paged_text.h"

namespace {

constexpr uint8_t kMessageAttribute = 7;
constexpr int kReadingRow = 25;
constexpr int kInvalidRow = 24;

std::string_view ReasonText(int exitReason) {
  switch (exitReason) {
    case kExitNotFound:
      return "ERROR! File not found. ";
    case kExitEmptyFile:
      return "ERROR! Empty file.";
    default:
      return "ERROR! Unexpected file error.";
  }
}

std::string_view DefaultCause(int exitReason) {
  switch (exitReason) {
    case kExitNotFound:
      return "No such file or directory";
    case kExitEmptyFile:
      return "Empty file";
    default:
      return "Unexpected file error";
  }
}

}  // namespace

bool OpenText(PagedText& text, FilePrimitives& files) {
  text.textFile.Reset(files.OpenFile(text.textFileName));
  if (files.FileError()) return false;
  return files.IdentifyFile(text.textFile.get(), text.textIdentity);
}

void ChooseEncoding(PagedText& text, Console& console) {
  // Auto looks at the first megabyte; UTF-8 only at its byte-order mark.
  size_t wanted = 0;
  if (text.encodingChoice == EncodingChoice::kAuto) wanted = kEncodingSampleBytes;
  if (text.encodingChoice == EncodingChoice::kUtf8) wanted = kByteOrderMarkLength;
  const size_t size =
      static_cast<size_t>(std::min<int64_t>(text.textLength, static_cast<int64_t>(wanted)));
  struct Choice {
    const PagedText& text;
    std::string_view sample;
    EncodingKind encoding = EncodingKind::kCp437;
    bool byteOrderMark = false;
  } choice{text, {}};
  auto choose = [](void* context) {
    Choice& c = *static_cast<Choice*>(context);
    // A text that is still arriving may go on past the sample.
    const bool cutAtEnd =
        c.text.textLength > static_cast<int64_t>(c.sample.size()) || c.text.growing;
    c.encoding = c.text.growing && c.text.encodingChoice == EncodingChoice::kAuto
                     ? DetectPipedEncoding(c.sample, cutAtEnd)
                     : ResolveEncoding(c.text.encodingChoice, c.sample, cutAtEnd);
    c.byteOrderMark = c.encoding == EncodingKind::kUtf8 && StartsWithByteOrderMark(c.sample);
  };
  std::string read;
  bool chosen = size == 0;
  if (chosen) choose(&choice);
  // Looked at through the text's own handle, from its start.
  FilePrimitives& files = console.files;
  const int handle = text.textFile.get();
  if (!chosen && handle >= 0) {
    // The megabyte is looked at in place, through a mapping: that saves
    // copying it into fresh memory. A text cut short meanwhile (a bus
    // error where the mapping has nothing behind it) is read instead.
    const MappedFile mapped(handle, static_cast<int64_t>(size));
    if (mapped.Valid()) {
      choice.sample = std::string_view(mapped.Bytes(), size);
      chosen = RunGuarded(choose, &choice);
    }
    if (!chosen) {
      read.resize(size);
      files.SeekFile(handle, 0);
      read.resize(files.FileError() ? 0 : files.ReadBytes(handle, read.data(), read.size()));
      choice.sample = read;
      choose(&choice);
      chosen = true;
    }
  }
  if (!chosen) {
    // A text that cannot be read is taken as CP437 (or as the choice says);
    // the table pass then reports the fault.
    choice.sample = {};
    choose(&choice);
  }
  text.encoding = choice.encoding;
  text.byteOrderMark = choice.byteOrderMark;
  if (text.encoding == EncodingKind::kUtf8) {
    text.lineBuffer.UseWideRows();
  } else {
    text.lineBuffer.wideBytes.clear();
  }
  console.textEncoding = text.encoding;
}

void ErrorExit(Console& console, int exitReason, const std::vector<std::string>& usageLines,
               std::string_view fileName, std::string_view cause) {
  ProgramExit exit{1};
  const bool onScreen = console.io.outIsTerminal;
  if (exitReason == kExitUsage) {
    if (onScreen) {
      ClearScreen(console.screen);
      for (const std::string& line : usageLines) WriteLine(console, line);
    } else {
      for (const std::string& line : usageLines) exit.errorText += line + "\n";
    }
  } else {
    // On the console the line starts wherever the cursor stands.
    if (onScreen) WriteLine(console, ReasonText(exitReason));
    exit.errorText =
        NamedMessage(console, fileName, cause.empty() ? DefaultCause(exitReason) : cause);
  }
  FlushKeyboard(console);
  throw exit;
}

bool StartUpToTable(PagedText& text, Console& console, const StoreProfile& profile,
                    const std::string& commandTail, const std::vector<std::string>& usageLines,
                    ViewPosition* bookmark) {
  FilePrimitives& files = console.files;
  // Linux names are case-sensitive: the name is used exactly as typed.
  text.textFileName = commandTail;
  const std::string& name = text.textFileName;
  if (name.empty()) ErrorExit(console, kExitUsage, usageLines);
  // A folder, or a name that leads nowhere, is a file not found, as it
  // always was; a file that is there but cannot be opened for reading
  // (its permissions, or a folder on its way that may not be looked into)
  // is an unexpected file error. The cause in words goes to standard error.
  const TextFileCheck check = CheckTextFile(name);
  if (!check.readable) {
    ErrorExit(console, check.missing ? kExitNotFound : kExitReadError, usageLines, name,
              check.cause);
  }
  // From here on the text is the file open on the handle, whatever comes
  // to stand at its name; its length is that file's. One that went away
  // since the check is not found, one of another kind put there since is
  // refused as it would have been.
  if (!OpenText(text, files)) {
    const bool gone = files.fileStatus == file_status::kNotFound ||
                      files.fileStatus == file_status::kPathNotFound;
    ErrorExit(console, gone ? kExitNotFound : kExitReadError, usageLines, name,
              files.FailureText());
  }
  if (!text.textIdentity.regular) {
    ErrorExit(console, kExitNotFound, usageLines, name, "Not a regular file");
  }
  text.textLength = text.textIdentity.size;
  if (text.textLength == 0) ErrorExit(console, kExitEmptyFile, usageLines, name);

  ChooseEncoding(text, console);
  text.indexFileName = IndexFileName(text.textFileName);
  const bool present = IndexFilePresent(text, console);
  ClearScreen(console.screen);
  text.blockTable[1] = 0;

  bool inUse = false;
  if (present) {
    PrintAt(console.screen, "Reading Page Index, Please wait ...", kReadingRow, 1,
            kMessageAttribute);
    ShowProgress(console);
    inUse = ReadIndexFile(text, console, bookmark);
    if (!inUse) {
      if (profile.pager) MoveCursor(console.screen, kInvalidRow, 1);
      PrintAt(console.screen, "Invalid Page Index File ...", kInvalidRow, 1, kMessageAttribute);
      ShowProgress(console);
    }
  }
  return !inUse;
}

bool StartUp(PagedText& text, Console& console, const StoreProfile& profile,
             const std::string& commandTail, const std::vector<std::string>& usageLines,
             ViewPosition* bookmark) {
  bool inUse = !StartUpToTable(text, console, profile, commandTail, usageLines, bookmark);
  if (!inUse) {
    BuildTableAtStartUp(text, console, profile, usageLines);
    // The pass has just put the view at the start of the text.
    if (profile.pager) inUse = SaveIndexFile(text, console, ViewPosition{});
  }
  LoadBlock(text, console, profile, 1);
  return inUse;
}

void TableReadErrorExit(const PagedText& text, Console& console,
                        const std::vector<std::string>& usageLines) {
  ErrorExit(console, kExitReadError, usageLines, text.textFileName,
            "Read error: " + console.files.FailureText());
}

void BuildTableAtStartUp(PagedText& text, Console& console, const StoreProfile& profile,
                         const std::vector<std::string>& usageLines) {
  if (!BuildBlockTable(text, console, profile)) TableReadErrorExit(text, console, usageLines);
}
