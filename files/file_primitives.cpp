/*
 * Wraps the POSIX file calls so that an interrupted call is retried where that matters and a
 * failure ends up as a status code. The FilePrimitives methods clear the last result, check the
 * name or handle, make the call, and leave the outcome in fileStatus and lastErrno, so a caller
 * must look before the next method wipes it. A failed system call sets both fields, while a
 * shortfall or a refused argument mostly sets fileStatus alone, and FailureText relies on that
 * difference. The free functions keep no state and report through their results, errno or a cause
 * in words.
 */
#include "files/file_primitives.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

// The mapping loses detail: EMFILE and ENFILE both give 78, and an unlisted value such as ELOOP
// gives 127. That is why the exact errno is kept beside the status.
int16_t StatusForErrno(int error) {
  switch (error) {
    case 0:
      return file_status::kOk;
    case ENOENT:
      return file_status::kNotFound;
    case ENOTDIR:
      return file_status::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return file_status::kTooManyOpen;
    case EACCES:
    case EPERM:
      return file_status::kAccessDenied;
    case EBADF:
      return file_status::kBadHandle;
    case ENOSPC:
      return file_status::kDiskFull;
    case EIO:
      return file_status::kIoError;
    case EROFS:
      return file_status::kReadOnlyMedia;
    default:
      return file_status::kOther;
  }
}

// A write may take only part of the bytes, so the pointer and the length move on together: of 10
// bytes with 4 taken, the next call gets the remaining 6. A length of 0 succeeds without any call.
bool WriteAll(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    ssize_t put = write(fd, bytes, length);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return false;
    // A write of nothing would come again and again; it is taken as a
    // device that is full.
    if (put == 0) {
      // A write that returns 0 does not set errno, yet callers are promised a reason there.
      errno = ENOSPC;
      return false;
    }
    bytes += put;
    length -= static_cast<size_t>(put);
  }
  return true;
}

void HeldFile::Reset(int handle) {
  // Handles 0 to 2 are let go without being closed, and -1 means none is held.
  if (handle_ > 2) close(handle_);
  handle_ = handle;
}

bool FilePrimitives::CheckName(const std::string& name) {
  // PATH_MAX counts the closing NUL, so the longest name accepted is one byte shorter. A NUL
  // inside the name would cut it short in c_str(), and the system call would then act on a
  // different file.
  if (name.empty() || name.size() >= PATH_MAX || name.find('\0') != std::string::npos) {
    fileStatus = file_status::kBadName;
    return false;
  }
  return true;
}

bool FilePrimitives::FileExists(const std::string& name) {
  Clear();
  if (!CheckName(name)) return false;
  struct stat info;
  if (stat(name.c_str(), &info) != 0) {
    // A name that matches nothing is an answer, not a failure.
    if (errno != ENOENT && errno != ENOTDIR) Fail(errno);
    return false;
  }
  // A folder, device or FIFO gives false with the status still kOk, so FileError separates a plain
  // no from a failed look.
  return S_ISREG(info.st_mode);
}

int64_t FilePrimitives::FileSize(const std::string& name) {
  Clear();
  if (!CheckName(name)) return -1;
  struct stat info;
  if (stat(name.c_str(), &info) != 0) {
    Fail(errno);
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    fileStatus = file_status::kNotFound;
    return -1;
  }
  return static_cast<int64_t>(info.st_size);
}

namespace {

// Shared by the lookups by name and by handle, so that both fill in the same fields and their
// results can be compared with SameFile.
void Describe(const struct stat& info, FileIdentity& identity) {
  identity.device = static_cast<uint64_t>(info.st_dev);
  identity.inode = static_cast<uint64_t>(info.st_ino);
  identity.size = static_cast<int64_t>(info.st_size);
  identity.modified = FileTime{static_cast<int64_t>(info.st_mtim.tv_sec),
                               static_cast<int64_t>(info.st_mtim.tv_nsec)};
  identity.regular = S_ISREG(info.st_mode);
  identity.directory = S_ISDIR(info.st_mode);
}

}  // namespace

bool FilePrimitives::IdentifyName(const std::string& name, FileIdentity& identity,
                                  bool followLinks) {
  Clear();
  if (!CheckName(name)) return false;
  struct stat info;
  // With lstat a symbolic link is described itself, so it counts as neither regular nor directory.
  // On failure identity keeps its old content.
  if ((followLinks ? stat(name.c_str(), &info) : lstat(name.c_str(), &info)) != 0) {
    Fail(errno);
    return false;
  }
  Describe(info, identity);
  return true;
}

bool FilePrimitives::IdentifyFile(int handle, FileIdentity& identity) {
  Clear();
  struct stat info;
  if (fstat(handle, &info) != 0) {
    Fail(errno);
    return false;
  }
  Describe(info, identity);
  return true;
}

namespace {

// Expects the caller to have cleared the status and checked the name. It stands outside the class,
// where Fail is out of reach, and so sets the two public fields itself.
int OpenWith(FilePrimitives& files, const std::string& name, int flags) {
  int handle;
  do {
    handle = open(name.c_str(), flags | O_CLOEXEC);
  } while (handle < 0 && errno == EINTR);
  if (handle < 0) {
    files.fileStatus = StatusForErrno(errno);
    files.lastErrno = errno;
    return -1;
  }
  return handle;
}

}  // namespace

int FilePrimitives::OpenFile(const std::string& name) {
  Clear();
  if (!CheckName(name)) return -1;
  // Without O_NONBLOCK the open of a FIFO waits for a writer, which may
  // never come; a plain file reads the same either way. No terminal named
  // here becomes the program's own.
  return OpenWith(*this, name, O_RDONLY | O_NONBLOCK | O_NOCTTY);
}

int FilePrimitives::OpenFileForUpdate(const std::string& name) {
  Clear();
  if (!CheckName(name)) return -1;
  return OpenWith(*this, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
}

int FilePrimitives::ReopenForUpdate(int handle) {
  Clear();
  if (handle < 0) {
    Fail(EBADF);
    return -1;
  }
  // The process's own link to the open file leads to its inode, even when
  // its name has been removed or given to another file since.
  const std::string self = "/proc/self/fd/" + std::to_string(handle);
  // O_NOFOLLOW must stay out here, because the /proc entry is itself a link and the open would be
  // refused. The new handle has its own file position and must be closed separately.
  return OpenWith(*this, self, O_RDWR | O_NONBLOCK | O_NOCTTY);
}

// Gathers partial reads: for size 100, reads of 60 and 40 fill the buffer. If the file ends after
// the 60, the next read gives 0, the status becomes kEndOfFile and 60 is returned. An error also
// returns the bytes read before it.
template <typename ReadSome>
size_t FilePrimitives::ReadUntilFull(size_t size, ReadSome readSome) {
  size_t done = 0;
  while (done < size) {
    const ssize_t got = readSome(done);
    if (got < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
      return done;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  if (done < size) fileStatus = file_status::kEndOfFile;
  return done;
}

size_t FilePrimitives::ReadBytes(int handle, void* buffer, size_t size) {
  Clear();
  if (size == 0) {
    fileStatus = file_status::kEmptyBuffer;
    return 0;
  }
  char* into = static_cast<char*>(buffer);
  return ReadUntilFull(size, [&](size_t done) { return read(handle, into + done, size - done); });
}

size_t FilePrimitives::ReadBytesAt(int handle, void* buffer, size_t size, int64_t offset) {
  Clear();
  if (size == 0) {
    fileStatus = file_status::kEmptyBuffer;
    return 0;
  }
  if (offset < 0) {
    Fail(EINVAL);
    return 0;
  }
  char* into = static_cast<char*>(buffer);
  return ReadUntilFull(size, [&](size_t done) {
    // pread does not move the file position, so each further call must add the bytes already read
    // to the offset.
    return pread(handle, into + done, size - done,
                 static_cast<off_t>(offset + static_cast<int64_t>(done)));
  });
}

void FilePrimitives::WriteBytes(int handle, const void* bytes, size_t size) {
  Clear();
  if (size == 0) {
    fileStatus = file_status::kEmptyBuffer;
    return;
  }
  const char* from = static_cast<const char*>(bytes);
  size_t done = 0;
  while (done < size) {
    ssize_t put = write(handle, from + done, size - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
      return;
    }
    // A write of nothing ends the loop and becomes kDiskFull below, with lastErrno left at 0.
    if (put == 0) break;
    done += static_cast<size_t>(put);
  }
  if (done < size) fileStatus = file_status::kDiskFull;
}

void FilePrimitives::SeekFile(int handle, int64_t position) {
  Clear();
  if (handle == 0) {
    fileStatus = file_status::kBadHandle;
    return;
  }
  if (lseek(handle, static_cast<off_t>(position), SEEK_SET) < 0) Fail(errno);
}

int64_t FilePrimitives::FilePosition(int handle) {
  Clear();
  // Seeking by 0 from the current place reports the offset without moving it. A pipe has none and
  // fails.
  off_t position = lseek(handle, 0, SEEK_CUR);
  if (position < 0) {
    Fail(errno);
    return -1;
  }
  return static_cast<int64_t>(position);
}

void FilePrimitives::CloseFile(int handle) {
  Clear();
  // The standard handles are never closed. Unlike DOS, Linux hands out 3
  // and 4 to ordinary files, so only 0 to 2 (and no handle at all) are
  // refused.
  if (handle <= 2) {
    fileStatus = file_status::kBadHandle;
    return;
  }
  // A close interrupted by a signal has still released the handle on Linux.
  if (close(handle) != 0 && errno != EINTR) Fail(errno);
}

void FilePrimitives::SetModifiedTime(int handle, const FileTime& modified) {
  Clear();
  // futimens takes the access time first and the modification time second.
  const timespec times[2] = {
      {0, UTIME_OMIT},
      {static_cast<time_t>(modified.seconds), static_cast<long>(modified.nanoseconds)}};
  if (futimens(handle, times) != 0) Fail(errno);
}

void FilePrimitives::TruncateFile(int handle, int64_t size) {
  Clear();
  // A size beyond the end lengthens the file with zero bytes. The file position does not move in
  // either case.
  while (ftruncate(handle, static_cast<off_t>(size)) != 0) {
    if (errno != EINTR) {
      Fail(errno);
      return;
    }
  }
}

void FilePrimitives::DeleteFile(const std::string& name) {
  Clear();
  if (!CheckName(name)) return;
  // Removes only the name: a symbolic link goes without its target, and a file still open
  // elsewhere keeps its bytes until it is closed.
  if (unlink(name.c_str()) != 0) Fail(errno);
}

std::string FilePrimitives::FailureText() const {
  if (fileStatus == file_status::kOk) return std::string();
  // The errno gives the most exact words, so it comes first. A short read has status 62 and errno
  // 0, and so falls through to the fixed text.
  if (lastErrno != 0) return std::strerror(lastErrno);
  if (fileStatus == file_status::kEndOfFile) return "Unexpected end of file";
  if (fileStatus == file_status::kBadName) return "Invalid file name";
  return "Unexpected file error";
}

TextFileCheck CheckTextFile(const std::string& name) {
  TextFileCheck check;
  if (name.empty() || name.size() >= PATH_MAX || name.find('\0') != std::string::npos) {
    check.cause = "Invalid file name";
    return check;
  }
  struct stat info;
  if (stat(name.c_str(), &info) != 0) {
    // Saved at once, since strerror may change errno before the tests below.
    const int error = errno;
    check.cause = std::strerror(error);
    check.missing = error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG || error == ELOOP;
    return check;
  }
  if (S_ISDIR(info.st_mode)) {
    check.cause = std::strerror(EISDIR);
    check.missing = true;
    return check;
  }
  if (!S_ISREG(info.st_mode)) {
    check.cause = "Not a regular file";
    check.missing = true;
    return check;
  }
  // A FIFO put at the name since the look must not hold the open up.
  int handle;
  do {
    handle = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (handle < 0 && errno == EINTR);
  if (handle < 0) {
    check.cause = std::strerror(errno);
    return check;
  }
  // The open only proved that reading is permitted; no handle is passed on.
  close(handle);
  check.readable = true;
  return check;
}

int OpenWordList(const std::string& name, std::string& cause, bool& missing) {
  missing = false;
  if (name.empty() || name.size() >= PATH_MAX || name.find('\0') != std::string::npos) {
    cause = "Invalid file name";
    missing = true;
    return -1;
  }
  int handle;
  do {
    // Without O_NONBLOCK, opening a FIFO waits for its writer and later reads wait for data, as a
    // list coming through a pipe needs.
    handle = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (handle < 0 && errno == EINTR);
  if (handle < 0) {
    const int error = errno;
    cause = std::strerror(error);
    missing = error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG || error == ELOOP;
    return -1;
  }
  struct stat info;
  // Opening a folder for reading succeeds on Linux, so it has to be turned away afterwards, and
  // its handle closed here.
  if (fstat(handle, &info) == 0 && S_ISDIR(info.st_mode)) {
    close(handle);
    cause = std::strerror(EISDIR);
    missing = true;
    return -1;
  }
  return handle;
}

void CloseWordList(int handle) {
  if (handle > 2) close(handle);
}
