// Replacing a file whole, which is how the index file is saved. The new
// file is complete before it takes the name, so no reader ever finds half
// of it. Where the file system allows it the file has no name at all until
// then; only one that replaces an earlier file takes a temporary name, for
// the moment between its link and its rename over the earlier one. While a
// temporary file has its name, it is registered for the signal handlers
// that end the program, and locked: what a SIGKILL leaves (no handler runs
// then) is known for a leftover by the next save in the folder, and
// removed.

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

#include "files/file_primitives.h"
#include "files/index_layout.h"
#include "files/temporary_files.h"

namespace {

// A save's temporary file is named ".folio-index-", twelve letters or
// digits and ".tmp": a name no one gives a file of their own, whose random
// part keeps two saves in one folder apart.
constexpr char kTemporaryPrefix[] = ".folio-index-";
constexpr char kTemporarySuffix[] = ".tmp";
constexpr size_t kTemporaryLetters = 12;
// Saves of earlier versions named it ".ndx-" and six letters or digits, as
// mkostemp makes them. A user may well name a file of their own so
// (.ndx-backup, .ndx-Notes1), so such a file counts as a leftover only
// when its bytes are an index file's as well.
constexpr char kEarlierPrefix[] = ".ndx-";
constexpr size_t kEarlierLetters = 6;
constexpr char kTemporaryAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// A temporary file older than this belongs to no save that still runs:
// a save takes milliseconds. The earlier versions took no lock on their
// temporary files, so for theirs the age is the only sign.
constexpr int64_t kStaleSeconds = 60;
// Temporary names tried before a save gives up, all of them taken.
constexpr int kNameAttempts = 100;

std::string FolderOf(const std::string& name) {
  std::string::size_type slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

bool FolderWritable(const std::string& folder) {
  return faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// A plain file with no other name: writing it in place changes no other
// file and writes through no link.
bool PlainSingleFile(const struct stat& info) {
  return S_ISREG(info.st_mode) && info.st_nlink == 1;
}

enum class TemporaryName { kNone, kOurs, kEarlier };

// Whether name runs on from its start as prefix, then letters letters or
// digits, then suffix, and ends there.
bool NamePattern(const char* name, std::string_view prefix, size_t letters,
                 std::string_view suffix) {
  const std::string_view whole(name);
  if (whole.size() != prefix.size() + letters + suffix.size()) return false;
  if (!whole.starts_with(prefix) || !whole.ends_with(suffix)) return false;
  const std::string_view random = whole.substr(prefix.size(), letters);
  return random.find_first_not_of(kTemporaryAlphabet) == std::string_view::npos;
}

TemporaryName KindOfName(const char* name) {
  if (NamePattern(name, kTemporaryPrefix, kTemporaryLetters, kTemporarySuffix)) {
    return TemporaryName::kOurs;
  }
  if (NamePattern(name, kEarlierPrefix, kEarlierLetters, "")) return TemporaryName::kEarlier;
  return TemporaryName::kNone;
}

// Whether the open file's bytes, all of them, are an index file's.
bool ReadsAsIndexFile(int handle, int64_t size) {
  char bytes[kLargestIndexFile + 1];
  // One byte more than the file should hold: a file that grew since it
  // was looked at does not pass.
  const ssize_t got = pread(handle, bytes, static_cast<size_t>(size) + 1, 0);
  return got == size && HoldsIndexLayout(std::string_view(bytes, static_cast<size_t>(got)));
}

// Removes the file called name in the folder when it is a temporary file
// that a killed save left behind: a plain file of the user's own, no
// larger than an index file, whose bytes are an index file's, and that no
// save still running holds. A save holds its temporary file locked for as
// long as the file has a name, and the lock goes with the process however
// it ends; where the file system keeps no locks, and for the earlier
// versions' files, a minute of age stands in for it.
// The named way makes its file empty and writes it as soon as it holds
// the lock: a save killed in between leaves an empty file of this
// version's name, which holds nothing of anyone's. It goes once it is a
// minute old, as until then it may be a save that has not taken its lock.
void RemoveIfLeftover(int folderHandle, const char* name, TemporaryName kind, int64_t now) {
  struct stat named;
  // Looked at before it is opened: opening a device or a FIFO of that
  // name could do something, and a link is never followed.
  if (fstatat(folderHandle, name, &named, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (!S_ISREG(named.st_mode) || named.st_uid != geteuid()) return;
  if (named.st_size > static_cast<off_t>(kLargestIndexFile)) return;
  const int handle =
      openat(folderHandle, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (handle < 0) return;
  struct stat opened;
  bool leftover = false;
  if (fstat(handle, &opened) == 0 && opened.st_dev == named.st_dev &&
      opened.st_ino == named.st_ino) {
    const bool stale = now - static_cast<int64_t>(opened.st_mtim.tv_sec) > kStaleSeconds;
    const bool emptyOfOurs = kind == TemporaryName::kOurs && opened.st_size == 0 && stale;
    if (emptyOfOurs || ReadsAsIndexFile(handle, opened.st_size)) {
      if (flock(handle, LOCK_SH | LOCK_NB) == 0) {
        leftover = kind == TemporaryName::kOurs || stale;
      } else {
        leftover = errno != EWOULDBLOCK && stale;
      }
    }
  }
  // Removed while the lock is held, so that no save can take the file up
  // meanwhile.
  if (leftover) unlinkat(folderHandle, name, 0);
  close(handle);
}

// Removes from folder the temporary files that killed saves left there
// (see RemoveIfLeftover); everything else stays, whatever its name.
void RemoveLeftoverTemporaryFiles(const std::string& folder) {
  DIR* entries = opendir(folder.c_str());
  if (entries == nullptr) return;
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  const int folderHandle = dirfd(entries);
  while (const dirent* entry = readdir(entries)) {
    const TemporaryName kind = KindOfName(entry->d_name);
    if (kind != TemporaryName::kNone) {
      RemoveIfLeftover(folderHandle, entry->d_name, kind, static_cast<int64_t>(now.tv_sec));
    }
  }
  closedir(entries);
}

// A temporary name in folder that no one can guess.
std::string RandomTemporaryName(const std::string& folder) {
  unsigned char random[kTemporaryLetters];
  if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    // Only a kernel without getrandom gets here; the clock and the process
    // id still make a name that a second try will not repeat.
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t mix = static_cast<uint64_t>(now.tv_nsec) * 2654435761u ^
                   static_cast<uint64_t>(getpid()) << 20 ^ static_cast<uint64_t>(now.tv_sec);
    for (unsigned char& byte : random) {
      byte = static_cast<unsigned char>(mix);
      mix = mix >> 8 | mix << 56;
    }
  }
  std::string name = folder + "/" + kTemporaryPrefix;
  for (unsigned char byte : random) {
    name.push_back(kTemporaryAlphabet[byte % (sizeof kTemporaryAlphabet - 1)]);
  }
  return name + kTemporarySuffix;
}

FileTime ModifiedTime(const struct stat& info) {
  return {static_cast<int64_t>(info.st_mtim.tv_sec), static_cast<int64_t>(info.st_mtim.tv_nsec)};
}

// The largest step MakeNewerThan takes past a time.
constexpr int64_t kLargestStepSeconds = 2;

// Gives the open file a last change later than newerThan when it does not
// have one already: a text changed within the same tick of the clock as
// its index is written, or one on a file system that keeps times to the
// second or two, would otherwise leave an index that never counts as newer
// than its text. The smallest step that the file system keeps is taken.
// A time further ahead of the clock than such a step is not followed: the
// file would then pass as newer than a change made to the text before
// that time comes.
void MakeNewerThan(int handle, const FileTime& newerThan) {
  constexpr FileTime kSteps[] = {{0, 1}, {1, 0}, {2, 0}};
  if (!CanDateLaterThan(newerThan)) return;
  for (const FileTime& step : kSteps) {
    struct stat info;
    if (fstat(handle, &info) != 0 || ModifiedTime(info) > newerThan) return;
    FileTime later{newerThan.seconds + step.seconds, newerThan.nanoseconds + step.nanoseconds};
    if (later.nanoseconds >= 1000000000) {
      later.nanoseconds -= 1000000000;
      ++later.seconds;
    }
    const timespec times[2] = {
        {0, UTIME_OMIT},
        {static_cast<time_t>(later.seconds), static_cast<long>(later.nanoseconds)}};
    if (futimens(handle, times) != 0) return;
  }
}

// Gives the file without a name open on handle the name target. False,
// with errno, when it cannot; EEXIST when something has that name.
bool LinkUnnamed(int handle, const std::string& target) {
  // Allowed to privileged users only; others go through /proc.
  if (linkat(handle, "", AT_FDCWD, target.c_str(), AT_EMPTY_PATH) == 0) return true;
  if (errno == EEXIST) return false;
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", handle);
  return linkat(AT_FDCWD, path, AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Holds the new file open on handle against the cleanup of other saves:
// it is locked from before it has a name until it takes its own (see
// RemoveIfLeftover). The lock never waits, as no one else can know the
// file yet; a file system that keeps no locks leaves the age for the
// cleanup to go by.
void HoldAgainstCleanup(int handle) {
  flock(handle, LOCK_EX | LOCK_NB);
}

// The file named temporary, complete, takes name in one step; it is
// removed when it cannot.
int16_t RenameIntoPlace(const std::string& temporary, const std::string& name,
                        RegisteredTemporary& registered) {
  int16_t status = file_status::kOk;
  if (rename(temporary.c_str(), name.c_str()) != 0) {
    status = StatusForErrno(errno);
    unlink(temporary.c_str());
  }
  registered.Release();
  return status;
}

// Links the complete file without a name open on handle at name. What
// stands at name already is replaced in one step: the file takes a
// temporary name first and is renamed over it. linkable is false when the
// file cannot be linked at all (a user without privileges, and no /proc),
// so the caller goes the named way instead.
int16_t PlaceUnnamed(int handle, const std::string& name, const std::string& folder,
                     bool& linkable) {
  linkable = true;
  if (LinkUnnamed(handle, name)) return file_status::kOk;
  if (errno != EEXIST) {
    linkable = false;
    return StatusForErrno(errno);
  }
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string temporary = RandomTemporaryName(folder);
    if (temporary.size() >= PATH_MAX) return file_status::kBadName;
    bool linked;
    int error;
    RegisteredTemporary registered;
    {
      HeldSignals held;
      linked = LinkUnnamed(handle, temporary);
      error = errno;
      if (linked) registered = RegisteredTemporary(temporary);
    }
    if (linked) return RenameIntoPlace(temporary, name, registered);
    if (error != EEXIST) return StatusForErrno(error);
  }
  return StatusForErrno(EEXIST);
}

}  // namespace

bool CanDateLaterThan(const FileTime& time) {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return time.seconds <= static_cast<int64_t>(now.tv_sec) + kLargestStepSeconds;
}

bool FilePrimitives::CanReplaceFile(const std::string& name) {
  Clear();
  if (!CheckName(name)) return false;
  // A name longer than the folder's file system takes, or a folder at the
  // name, would make every write fail.
  const std::string folder = FolderOf(name);
  const size_t slash = name.rfind('/');
  const size_t component = name.size() - (slash == std::string::npos ? 0 : slash + 1);
  const long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
  if (longest > 0 && component > static_cast<size_t>(longest)) return false;
  struct stat info;
  const bool present = lstat(name.c_str(), &info) == 0;
  if (present && S_ISDIR(info.st_mode)) return false;
  if (FolderWritable(folder)) return true;
  if (!present || !PlainSingleFile(info)) return false;
  return faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) == 0;
}

void FilePrimitives::ReplaceFile(const std::string& name, std::string_view content,
                                 const FileTime& newerThan, FileIdentity* written) {
  Clear();
  if (!CheckName(name)) return;
  const std::string folder = FolderOf(name);
  const int16_t status = FolderWritable(folder) ? WriteNewFile(name, content, newerThan, written)
                                                : WriteInPlace(name, content, newerThan, written);
  fileStatus = status;
}

// Writes content to the new file open on handle, gives it its time and
// puts it on the disk; written then describes it.
int16_t FilePrimitives::FillFile(int handle, std::string_view content, const FileTime& newerThan,
                                 FileIdentity* written) {
  WriteBytes(handle, content.data(), content.size());
  if (FileError()) return fileStatus;
  MakeNewerThan(handle, newerThan);
  if (fsync(handle) != 0) return StatusForErrno(errno);
  if (written != nullptr && !IdentifyFile(handle, *written)) return fileStatus;
  return file_status::kOk;
}

int16_t FilePrimitives::WriteNewFile(const std::string& name, std::string_view content,
                                     const FileTime& newerThan, FileIdentity* written) {
  const std::string folder = FolderOf(name);
  RemoveLeftoverTemporaryFiles(folder);
  if (unnamedNewFiles) {
    const int handle = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, newFileMode);
    if (handle >= 0) {
      HoldAgainstCleanup(handle);
      bool linkable = true;
      int16_t status = FillFile(handle, content, newerThan, written);
      if (status == file_status::kOk) status = PlaceUnnamed(handle, name, folder, linkable);
      close(handle);
      if (linkable) return status;
    } else if (errno != EOPNOTSUPP && errno != EISDIR) {
      // Those two say that the file system, or the kernel, makes no files
      // without a name; any other failure would meet the named way too.
      return StatusForErrno(errno);
    }
  }

  std::string temporary;
  int handle = -1;
  int error = EEXIST;
  RegisteredTemporary registered;
  for (int attempt = 0; attempt < kNameAttempts && handle < 0 && error == EEXIST; ++attempt) {
    temporary = RandomTemporaryName(folder);
    if (temporary.size() >= PATH_MAX) return file_status::kBadName;
    HeldSignals held;
    // The index gets the permissions of any new file the user makes,
    // unless newFileMode asks for fewer.
    handle =
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, newFileMode);
    error = errno;
    if (handle >= 0) registered = RegisteredTemporary(temporary);
  }
  if (handle < 0) return StatusForErrno(error);
  // Until the lock is taken the file is empty, which no cleanup takes for
  // a leftover while it is young.
  HoldAgainstCleanup(handle);
  int16_t status = FillFile(handle, content, newerThan, written);
  if (status != file_status::kOk) {
    unlink(temporary.c_str());
    registered.Release();
    close(handle);
    return status;
  }
  // Renamed while it is still open, so that the lock holds until it has
  // its own name; fsync has put its bytes on the disk and told of any
  // failure, so the close has nothing left to report.
  status = RenameIntoPlace(temporary, name, registered);
  close(handle);
  return status;
}

namespace {

// Writes all of bytes at offset; false, with errno, when a write fails.
bool WriteAllAt(int handle, const char* bytes, size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t done = pwrite(handle, bytes, size, offset);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += done;
    size -= static_cast<size_t>(done);
    offset += done;
  }
  return true;
}

// Whether the open file may be written in place: file_status::kOk for a
// plain file of one name, else why not.
int16_t InPlaceStatus(int handle) {
  struct stat info;
  if (fstat(handle, &info) != 0) return StatusForErrno(errno);
  return PlainSingleFile(info) ? file_status::kOk : file_status::kAccessDenied;
}

// Without a folder to write a new file in, no save can replace the file at
// once. So the file is made invalid first and valid last: its length field
// (the first four bytes, which a reader checks against the text and which
// is never 0 for a text) is zeroed and put on the disk, the rest is
// written, and the field comes last. A save cut short at any moment leaves
// the earlier file, or one seen as invalid and rebuilt, never a file that
// is trusted with half of a new table. False, with errno, when a step
// fails.
bool WriteLengthFieldLast(int handle, std::string_view content) {
  const size_t field = std::min(content.size(), kIndexLengthFieldBytes);
  const char zeros[kIndexLengthFieldBytes] = {};
  return WriteAllAt(handle, zeros, field, 0) && fdatasync(handle) == 0 &&
         WriteAllAt(handle, content.data() + field, content.size() - field,
                    static_cast<off_t>(field)) &&
         ftruncate(handle, static_cast<off_t>(content.size())) == 0 && fdatasync(handle) == 0 &&
         WriteAllAt(handle, content.data(), field, 0);
}

}  // namespace

int16_t FilePrimitives::WriteInPlace(const std::string& name, std::string_view content,
                                     const FileTime& newerThan, FileIdentity* written) {
  const int handle = open(name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (handle < 0) return StatusForErrno(errno);
  int16_t status = InPlaceStatus(handle);
  if (status == file_status::kOk) {
    if (!WriteLengthFieldLast(handle, content)) {
      status = StatusForErrno(errno);
    } else {
      MakeNewerThan(handle, newerThan);
      if (fsync(handle) != 0) {
        status = StatusForErrno(errno);
      } else if (written != nullptr && !IdentifyFile(handle, *written)) {
        status = fileStatus;
      }
    }
  }
  if (close(handle) != 0 && status == file_status::kOk) status = StatusForErrno(errno);
  return status;
}
