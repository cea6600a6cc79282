// The start-up both programs share up to their loops.

#include <algorithm>

#include "files/cache_folder.h"
#include "files/mapped_file.h"
#include "store/index_capacity.h"
#include "store/paged_text.h"

namespace {

// The bytes the table pass at start-up counts between two looks at where
// the count stands: a millisecond of counting or so.
constexpr int64_t kStartUpStep = int64_t{4} << 20;

}  // namespace

bool OpenText(PagedText& text, FilePrimitives& files) {
  text.textFile.Reset(files.OpenFile(text.textFileName));
  if (files.FileError()) return false;
  return files.IdentifyFile(text.textFile.get(), text.textIdentity);
}

void ChooseEncoding(PagedText& text, FilePrimitives& files) {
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
  text.Events().EncodingChosen(text.encoding);
}

bool StartUpToTable(PagedText& text, FilePrimitives& files, const std::string& fileName,
                    ViewPosition* bookmark) {
  // Linux names are case-sensitive: the name is used exactly as typed.
  text.textFileName = fileName;
  const std::string& name = text.textFileName;
  if (name.empty()) throw StartUpFailure{ErrorReason::kUsage};
  // A folder, or a name that leads nowhere, is a file not found, as it
  // always was; a file that is there but cannot be opened for reading
  // (its permissions, or a folder on its way that may not be looked into)
  // is an unexpected file error. The cause in words goes to standard error.
  const TextFileCheck check = CheckTextFile(name);
  if (!check.readable) {
    throw StartUpFailure{check.missing ? ErrorReason::kNotFound : ErrorReason::kReadError, name,
                         check.cause};
  }
  // From here on the text is the file open on the handle, whatever comes
  // to stand at its name; its length is that file's. One that went away
  // since the check is not found, one of another kind put there since is
  // refused as it would have been.
  if (!OpenText(text, files)) {
    const bool gone = files.fileStatus == file_status::kNotFound ||
                      files.fileStatus == file_status::kPathNotFound;
    throw StartUpFailure{gone ? ErrorReason::kNotFound : ErrorReason::kReadError, name,
                         files.FailureText()};
  }
  if (!text.textIdentity.regular) {
    throw StartUpFailure{ErrorReason::kNotFound, name, "Not a regular file"};
  }
  text.textLength = text.textIdentity.size;
  if (text.textLength == 0) throw StartUpFailure{ErrorReason::kEmptyFile, name};

  ChooseEncoding(text, files);
  text.indexFileName = IndexFileName(text.textFileName);
  text.textPath = AbsolutePath(text.textFileName);
  // In the cache the table is read without a word on the screen, and
  // nothing is looked for beside the text; with no index files at all,
  // the table is always made by a pass.
  if (text.indexPlace != IndexPlace::kBeside) {
    text.Events().TableStarted();
    text.blockTable[1] = 0;
    return text.indexPlace == IndexPlace::kNever || !ReadCachedTable(text, bookmark);
  }
  // An index file has no field that names a layout, so a plain reader, and
  // the PC's programs, would take a table of wrapped rows for their own: a
  // wrapped layout neither reads one nor writes one, and makes its table
  // by a pass every time.
  const bool present = text.wrapWidth == 0 && IndexFilePresent(text, files);
  text.Events().TableStarted();
  text.blockTable[1] = 0;

  bool inUse = false;
  if (present) {
    text.Events().IndexReading();
    inUse = ReadIndexFile(text, files, bookmark);
    // A capped table is sound for what it says: no message, only a pass.
    if (!inUse && !text.cappedIndex) text.Events().IndexInvalid();
  }
  return !inUse;
}

bool StartUp(PagedText& text, FilePrimitives& files, const std::string& fileName,
             ViewPosition* bookmark, bool offerSave) {
  // The cache keys its entries by the layout; beside the text, no file
  // can say that its table is one of wrapped rows.
  offerSave = offerSave && (text.wrapWidth == 0 || text.indexPlace == IndexPlace::kCache);
  if (StartUpToTable(text, files, fileName, bookmark)) {
    BuildTableAtStartUp(text, files);
    KeepCappedBookmark(text, bookmark);
    // The pass has just put the view at the start of the text.
    // A table still being counted is kept nowhere until it is whole.
    const bool saved =
        offerSave && !text.tableCount.counting && SaveIndexFile(text, files, ViewPosition{});
    LoadBlock(text, files, 1);
    return saved;
  }
  LoadBlock(text, files, 1);
  // The first block of a table from the index file may already have shown
  // it to be another text's: it is rebuilt then, and offered as after a
  // pass.
  if (text.tableRebuilds == 0) return true;
  return offerSave && SaveIndexFile(text, files, ViewPosition{});
}

StartUpFailure TableReadFailure(const PagedText& text, const FilePrimitives& files) {
  return StartUpFailure{ErrorReason::kReadError, text.textFileName,
                        "Read error: " + files.FailureText()};
}

void BuildTableAtStartUp(PagedText& text, FilePrimitives& files) {
  if (!text.countsLater) {
    if (!BuildBlockTable(text, files)) throw TableReadFailure(text, files);
    return;
  }
  // Counted in steps until the text ends, or until its table can be none
  // that an index file holds: the program counts the rest while it waits
  // for keys, and every text that could be offered an index file still is.
  StartTablePass(text, files);
  while (text.tableCount.counting && !PastIndexLayout(text)) {
    if (!CountTableOn(text, files, kStartUpStep)) throw TableReadFailure(text, files);
  }
}
