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

// Writes all the bytes to fd, going on after interruptions, and gives up
// quietly on an error (the bytes are lost, as on a full disk).
// Async-signal-safe, so the signal handlers use it too.
void WriteAll(int fd, const char* bytes, size_t length);

// Removes the temporary file that ReplaceFile is writing, if there is one.
// Async-signal-safe: a handler that ends the program calls it, so a save
// cut short by a signal leaves no temporary file behind.
void RemovePendingTemporaryFile();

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

class FilePrimitives {
 public:
  int16_t fileStatus = file_status::kOk;
  // The errno of the last failure, or 0 (a short read or write, a bad name).
  int lastErrno = 0;

  // True when the last primitive failed.
  bool FileError() const { return fileStatus != file_status::kOk; }
  // The last failure in words ("Permission denied", "Unexpected end of
  // file"), or empty.
  std::string FailureText() const;

  // True when a regular file (not a directory) of that name exists.
  bool FileExists(const std::string& name);
  // The file's size in bytes, or -1.
  int64_t FileSize(const std::string& name);
  // Opens for reading only; returns the handle or -1.
  int OpenFile(const std::string& name);
  // Opens for reading and writing (the bookmark update); handle or -1.
  int OpenFileForUpdate(const std::string& name);
  // Reads exactly size bytes; fewer is an error (kEndOfFile). Returns the
  // bytes read; the rest of the buffer keeps its content.
  size_t ReadBytes(int handle, void* buffer, size_t size);
  // Writes exactly size bytes; fewer is an error (kDiskFull).
  void WriteBytes(int handle, const void* bytes, size_t size);
  void SeekFile(int handle, int64_t position);
  // The current offset, or -1.
  int64_t FilePosition(int handle);
  // The standard handles 0 to 2 and -1 are never closed (kBadHandle).
  void CloseFile(int handle);
  void DeleteFile(const std::string& name);
  // Writes content whole to a new temporary file in the same folder and
  // renames it over name, so a failure leaves any earlier file as it was
  // and a link at that name is replaced, never written through.
  void ReplaceFile(const std::string& name, std::string_view content);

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
};
