#pragma once
// The file primitives: every failure is recorded in one status word,
// FileStatus, which each primitive clears when it starts; callers ask
// FileError right after the call that matters. Nothing here throws or
// shows a message.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// FileStatus codes (the DOS error they stand for).
namespace file_status {
constexpr int16_t kOk = 0;
constexpr int16_t kDiskFull = 61;       // short write, ENOSPC
constexpr int16_t kEndOfFile = 62;      // short read
constexpr int16_t kBadName = 64;        // empty or longer than PATH_MAX
constexpr int16_t kEmptyBuffer = 83;    // read or write of no bytes
constexpr int16_t kBadHandle = 52;      // a standard handle, EBADF
constexpr int16_t kNotFound = 53;       // ENOENT
constexpr int16_t kAccessDenied = 75;   // EACCES, EPERM
constexpr int16_t kPathNotFound = 76;   // ENOTDIR
constexpr int16_t kTooManyOpen = 78;    // EMFILE
constexpr int16_t kIoError = 57;        // EIO
constexpr int16_t kReadOnlyMedia = 70;  // EROFS
constexpr int16_t kOther = 127;
}  // namespace file_status

// The status that an errno value stands for.
int16_t StatusForErrno(int error);

// Writes all the bytes to fd, going on after interruptions. Returns false,
// with errno set, when a write fails; the rest of the bytes is then lost.
// Async-signal-safe, so the signal handlers use it too (and ignore the
// result: there is nothing they could do about it).
bool WriteAll(int fd, const char* bytes, size_t length);

// What start-up finds when it looks at the text's name.
struct TextFileCheck {
  bool readable = false;  // a regular file that opens for reading
  // Nothing readable stands at that name: it does not exist, or it is a
  // folder or another kind of file; a file there that cannot be read (its
  // permissions) is not missing.
  bool missing = false;
  std::string cause;  // why it cannot be read, in words; empty when readable
};
TextFileCheck CheckTextFile(const std::string& name);

// Opens a word list for reading: a file, or a pipe such as a process
// substitution, but not a folder. Returns the handle, or -1 with the cause
// in words and missing set as for CheckTextFile.
int OpenWordList(const std::string& name, std::string& cause, bool& missing);
// Closes a handle that OpenWordList gave; -1 does nothing.
void CloseWordList(int handle);
// A file's time as the file system keeps it, to the nanosecond at best.
struct FileTime {
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
  // The defaulted comparison compares with a literal 0 inside.
  auto operator<=>(const FileTime&) const = default;  // NOLINT(modernize-use-nullptr)
};

// Whether ReplaceFile can date a file later than time: not for a time
// that lies further ahead of the clock than it steps.
bool CanDateLaterThan(const FileTime& time);

// Which file a handle or a name stands for, and the version of it: its
// length and when its bytes were last changed.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = -1;
  FileTime modified;
  bool regular = false;  // a plain file, not a folder, device or FIFO
  bool directory = false;

  bool SameFile(const FileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
};

// A handle owned by one value for as long as it lives, and closed with it:
// the text, which stays open for the whole run.
class HeldFile {
 public:
  HeldFile() = default;
  explicit HeldFile(int handle) : handle_(handle) {}
  ~HeldFile() { Reset(); }
  HeldFile(HeldFile&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }
  HeldFile& operator=(HeldFile&& other) noexcept {
    if (this != &other) {
      Reset(other.handle_);
      other.handle_ = -1;
    }
    return *this;
  }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  // The handle, or -1 when none is held.
  int get() const { return handle_; }
  // Closes the handle held, if any, and holds handle instead.
  void Reset(int handle = -1);

 private:
  int handle_ = -1;
};

class FilePrimitives {
 public:
  int16_t fileStatus = file_status::kOk;
  // The errno of the last failure, or 0 (a short read or write, a bad name).
  int lastErrno = 0;
  // Whether ReplaceFile may make its new file without a name. Tests turn
  // it off to go the way of the file systems that cannot.
  bool unnamedNewFiles = true;
  // The permissions a file that ReplaceFile makes asks for (the umask
  // takes its part): those of any new file of the user's, or the user's
  // alone for the files of the cache and the state folder.
  unsigned newFileMode = 0666;

  // True when the last primitive failed.
  bool FileError() const { return fileStatus != file_status::kOk; }
  // The last failure in words ("Permission denied", "Unexpected end of
  // file"), or empty.
  std::string FailureText() const;

  // True when a regular file (not a directory) of that name exists.
  bool FileExists(const std::string& name);
  // The file's size in bytes, or -1.
  int64_t FileSize(const std::string& name);
  // What the name stands for, following symbolic links unless told not
  // to; false when it names nothing.
  bool IdentifyName(const std::string& name, FileIdentity& identity, bool followLinks = true);
  // What the open handle stands for; false when it is no handle.
  bool IdentifyFile(int handle, FileIdentity& identity);
  // Opens for reading only; returns the handle or -1. The open never
  // waits: a FIFO or a device put at the name does not hold it up.
  int OpenFile(const std::string& name);
  // Opens for reading and writing (the bookmark update); handle or -1. A
  // symbolic link at the name is refused, never followed.
  int OpenFileForUpdate(const std::string& name);
  // Opens the very file that handle holds open, for reading and writing,
  // through the handle (never through a name, which may stand for another
  // file by now); handle or -1.
  int ReopenForUpdate(int handle);
  // Reads exactly size bytes; fewer is an error (kEndOfFile). Returns the
  // bytes read; the rest of the buffer keeps its content.
  size_t ReadBytes(int handle, void* buffer, size_t size);
  // The same at offset, in one call, leaving the file position as it was.
  size_t ReadBytesAt(int handle, void* buffer, size_t size, int64_t offset);
  // Writes exactly size bytes; fewer is an error (kDiskFull).
  void WriteBytes(int handle, const void* bytes, size_t size);
  void SeekFile(int handle, int64_t position);
  // The current offset, or -1.
  int64_t FilePosition(int handle);
  // The standard handles 0 to 2 and -1 are never closed (kBadHandle).
  void CloseFile(int handle);
  void DeleteFile(const std::string& name);
  // Sets the time of the last change of the open file; the time it was
  // last read is left alone.
  void SetModifiedTime(int handle, const FileTime& modified);
  // Cuts the open file to size bytes.
  void TruncateFile(int handle, int64_t size);

  // Whether ReplaceFile can write name: its folder may be written, or else
  // a plain file of that name with no other name may be written in place.
  // Judged with the effective user and group, as the writes will be.
  bool CanReplaceFile(const std::string& name);
  // Puts a file of exactly content at name, whose last change is later
  // than newerThan (unless that time lies ahead of the clock), and returns
  // what it is in written. In a folder that may be written the file is
  // made complete without a name (or under a temporary name of the form
  // .folio-index-XXXXXXXXXXXX.tmp where the file system cannot do that)
  // and then takes the name at once, so a failure leaves any earlier file
  // as it was and a link at that name is replaced, never written through.
  // The temporary files that killed saves left in the folder are removed
  // first: only those whose name and bytes prove them one (see
  // files/file_replace.cpp). In a folder that may not be written, a plain
  // file at the name is emptied and written in place; after a failure it
  // is left empty, which counts as no file.
  void ReplaceFile(const std::string& name, std::string_view content,
                   const FileTime& newerThan = {}, FileIdentity* written = nullptr);

 private:
  bool CheckName(const std::string& name);
  void Clear() {
    fileStatus = file_status::kOk;
    lastErrno = 0;
  }
  void Fail(int error) {
    fileStatus = StatusForErrno(error);
    lastErrno = error;
  }
  // The loop of ReadBytes and ReadBytesAt: readSome(done) reads the rest
  // after done bytes, once or again after a signal, until size are in or
  // the file ends.
  template <typename ReadSome>
  size_t ReadUntilFull(size_t size, ReadSome readSome);
  int16_t FillFile(int handle, std::string_view content, const FileTime& newerThan,
                   FileIdentity* written);
  int16_t WriteNewFile(const std::string& name, std::string_view content, const FileTime& newerThan,
                       FileIdentity* written);
  int16_t WriteInPlace(const std::string& name, std::string_view content, const FileTime& newerThan,
                       FileIdentity* written);
};
