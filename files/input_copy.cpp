#include "files/input_copy.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "files/temporary_files.h"
#include "text/line_count.h"

namespace {

// The bytes taken from the input at a time: what a pipe holds at most.
constexpr size_t kPieceSize = size_t{64} * 1024;
// The bytes of one line kept in the copy. A row shows and is searched in
// the first 128 characters of its line, 512 bytes at most; the rest of a
// longer line is never seen, and kept it would let a pipe that never ends
// a line (cat /dev/zero) fill the temporary folder.
constexpr int64_t kLongestLineKept = 4096;

}  // namespace

InputCopy::~InputCopy() {
  if (inFd_ >= 0) close(inFd_);
  if (fileFd_ >= 0) close(fileFd_);
  if (readFd_ >= 0) close(readFd_);
  if (!keptName_.empty()) {
    registered_.Release();
    unlink(keptName_.c_str());
  }
}

bool InputCopy::MakeFile(std::string& error) {
  const char* folder = std::getenv("TMPDIR");
  if (folder == nullptr || *folder == '\0') folder = "/tmp";
  std::string name = std::string(folder) + "/folio-XXXXXX";
  if (name.size() >= PATH_MAX) {
    error = std::string(folder) + ": File name too long";
    return false;
  }
  int fd;
  int made;
  {
    // Registered for the signal handlers before anything else can go
    // wrong.
    HeldSignals held;
    fd = mkostemp(name.data(), O_CLOEXEC);
    made = errno;
    if (fd >= 0) registered_ = RegisteredTemporary(name);
  }
  if (fd < 0) {
    error = std::string(folder) + ": " + std::strerror(made);
    return false;
  }
  keptName_ = name;
  fileFd_ = fd;
  // The text may be private: only its owner reads the copy, whatever the
  // umask says.
  fchmod(fd, S_IRUSR | S_IWUSR);
  // The reader's own handle, with a file position apart from the writer's.
  readFd_ = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (readFd_ < 0) {
    error = name + ": " + std::strerror(errno);
    return false;
  }
  // Through /proc the file can be opened again without its name, so the
  // name goes at once: a copy killed with SIGKILL, whose handlers never
  // run, leaves nothing behind either.
  const std::string alias = "/proc/self/fd/" + std::to_string(readFd_);
  const int reopened = open(alias.c_str(), O_RDONLY | O_CLOEXEC);
  if (reopened >= 0) {
    close(reopened);
    unlink(name.c_str());
    registered_.Release();
    keptName_.clear();
    fileName_ = alias;
  } else {
    fileName_ = name;
  }
  return true;
}

bool InputCopy::Start(int inFd, std::string& error) {
  if (!MakeFile(error)) return false;
  // The input gets a handle of its own, and the standard one reads
  // /dev/null from now on: closing the copy's handle then really closes
  // the pipe, and no other reader can take bytes from it.
  inFd_ = fcntl(inFd, F_DUPFD_CLOEXEC, 3);
  if (inFd_ < 0) {
    error = std::string("standard input: ") + std::strerror(errno);
    return false;
  }
  const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null >= 0) {
    dup2(null, inFd);
    close(null);
  }
  return true;
}

int InputCopy::NewReadHandle() const {
  if (fileName_.empty()) {
    errno = EBADF;
    return -1;
  }
  return open(fileName_.c_str(), O_RDONLY | O_CLOEXEC);
}

bool InputCopy::Paused() const {
  if (inFd_ < 0 || wantedLines_ < 0) return false;
  return lines_ >= wantedLines_ || readInLine_ >= longLineStretch_;
}

void InputCopy::WantLines(int64_t lines) {
  wantedLines_ = std::max(wantedLines_, lines);
  if (readInLine_ < longLineStretch_) return;
  if (stretchEndShown_) {
    stretchEndShown_ = false;
    return;
  }
  readInLine_ = 0;
}

bool InputCopy::StartOnPipe(int pipeFd, std::string& error) {
  if (!MakeFile(error)) {
    close(pipeFd);
    return false;
  }
  inFd_ = pipeFd;
  return true;
}

bool InputCopy::Wait(int timeoutMs) {
  if (inFd_ < 0 || Paused()) return false;
  pollfd input{inFd_, POLLIN, 0};
  const int ready = poll(&input, 1, timeoutMs);
  if (ready <= 0) return false;
  char piece[kPieceSize];
  const ssize_t got = read(inFd_, piece, sizeof piece);
  if (got < 0) {
    if (errno == EINTR || errno == EAGAIN) return false;
    failure_ = std::strerror(errno);
    EndInput();
    return true;
  }
  if (got == 0) {
    EndInput();
    return true;
  }
  std::string plain;
  filter_.Feed(std::string_view(piece, static_cast<size_t>(got)), plain);
  const int64_t before = length_;
  const int64_t linesBefore = lines_;
  Append(plain);
  readInLine_ = lines_ > linesBefore ? 0 : readInLine_ + got;
  const bool grew = length_ > before || inFd_ < 0;
  if (grew && wantedLines_ >= 0 && readInLine_ >= longLineStretch_) stretchEndShown_ = true;
  return grew;
}

void InputCopy::StopReading() {
  if (inFd_ < 0) return;
  close(inFd_);
  inFd_ = -1;
}

void InputCopy::EndInput() {
  std::string rest;
  filter_.Finish(rest);
  StopReading();
  Append(rest);
}

void InputCopy::Append(const std::string& arrived) {
  std::string bytes;
  bytes.reserve(arrived.size());
  for (char byte : arrived) {
    const bool lineEnd = byte == '\r' || byte == '\n';
    if (lineEnd || lineBytes_ < kLongestLineKept) bytes.push_back(byte);
    lineBytes_ = lineEnd ? 0 : lineBytes_ + 1;
  }
  size_t done = 0;
  while (done < bytes.size() && fileFd_ >= 0) {
    const ssize_t put = write(fileFd_, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      // A full disk ends the copy where it stands: the text is what the
      // file holds, and the failure is told.
      failure_ = put < 0 ? std::strerror(errno) : "No space left on device";
      StopReading();
      close(fileFd_);
      fileFd_ = -1;
      break;
    }
    // The lines so far, by the text's one line rule.
    int64_t counted = 0;
    FindLineEndNumber(bytes.data() + done, 0, static_cast<size_t>(put),
                      std::numeric_limits<int64_t>::max(), counted, afterCr_);
    lines_ += counted;
    done += static_cast<size_t>(put);
    length_ += put;
  }
}

bool NamesPipe(const std::string& name) {
  struct stat info;
  return !name.empty() && stat(name.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

int OpenNamedPipe(const std::string& name, std::string& cause) {
  int handle;
  do {
    handle = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (handle < 0 && errno == EINTR);
  if (handle < 0) cause = std::strerror(errno);
  return handle;
}

InputStart WaitForInputStart(int fd, int timeoutMs) {
  struct stat info;
  if (fstat(fd, &info) != 0) return InputStart::kBytes;
  if (S_ISREG(info.st_mode)) {
    const off_t at = lseek(fd, 0, SEEK_CUR);
    return at >= 0 && info.st_size <= at ? InputStart::kEmpty : InputStart::kBytes;
  }
  // A pipe says it has been closed without a byte by its hang-up alone;
  // anything else (a socket, a device) is left to the copy to find out.
  if (!S_ISFIFO(info.st_mode)) return InputStart::kBytes;
  pollfd input{fd, POLLIN, 0};
  int ready;
  do {
    ready = poll(&input, 1, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return InputStart::kNotYet;
  if ((input.revents & POLLIN) == 0 && (input.revents & (POLLHUP | POLLERR)) != 0) {
    return InputStart::kEmpty;
  }
  return InputStart::kBytes;
}
