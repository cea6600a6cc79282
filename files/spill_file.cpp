/*
 * Keeps bytes in a temporary file and gives them back by offset. Open must succeed before Append
 * or Read is used. Append writes at length_ and hands out the offset where the bytes begin; the
 * file records no boundaries, so the caller must remember that offset and the length for Read.
 * Both work at explicit positions, so reads may come between appends without disturbing them.
 */
#include "files/spill_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "files/temporary_files.h"

SpillFile::~SpillFile() {
  if (fd_ >= 0) close(fd_);
}

bool SpillFile::Open(const std::string& prefix, std::string& error) {
  const char* folder = std::getenv("TMPDIR");
  if (folder == nullptr || *folder == '\0') folder = "/tmp";
  folder_ = folder;
  std::string name = folder_ + "/" + prefix + "-XXXXXX";
  if (name.size() >= PATH_MAX) {
    error = folder_ + ": File name too long";
    return false;
  }
  int fd = -1;
  int made = 0;
  {
    // The name is registered before a signal can end the program, and
    // removed before the signals come again: no handler finds it after,
    // and no signal leaves it behind.
    HeldSignals held;
    fd = mkostemp(name.data(), O_CLOEXEC);
    // Saved at once, because unlink and the return of the signals may change errno before the
    // message is made.
    made = errno;
    if (fd >= 0) {
      RegisteredTemporary registered(name);
      unlink(name.c_str());
    }
  }
  if (fd < 0) {
    error = folder_ + ": " + std::strerror(made);
    return false;
  }
  // Only the owner reads what the text holds, whatever the umask says.
  fchmod(fd, S_IRUSR | S_IWUSR);
  fd_ = fd;
  length_ = 0;
  return true;
}

bool SpillFile::Append(const void* bytes, size_t length, uint64_t& offset, std::string& error) {
  offset = length_;
  const auto* at = static_cast<const char*>(bytes);
  size_t left = length;
  while (left > 0) {
    // A write may take only a part: with length_ at 100 and 50 bytes to add, a write of 30 moves
    // length_ to 130 and the last 20 go there, while offset stays 100. After a failure length_
    // still counts the part written.
    const ssize_t written = pwrite(fd_, at, left, static_cast<off_t>(length_));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      error = folder_ + ": " + std::strerror(written < 0 ? errno : ENOSPC);
      return false;
    }
    at += written;
    left -= static_cast<size_t>(written);
    length_ += static_cast<uint64_t>(written);
  }
  return true;
}

bool SpillFile::Read(uint64_t offset, void* bytes, size_t length, std::string& error) const {
  auto* at = static_cast<char*>(bytes);
  size_t left = length;
  while (left > 0) {
    const ssize_t read = pread(fd_, at, left, static_cast<off_t>(offset));
    if (read < 0 && errno == EINTR) continue;
    // Zero means that the file ends before length bytes came; errno is not set then, so the
    // message has words of its own.
    if (read <= 0) {
      error =
          folder_ + ": " + (read < 0 ? std::strerror(errno) : "the file is shorter than written");
      return false;
    }
    at += read;
    left -= static_cast<size_t>(read);
    offset += static_cast<uint64_t>(read);
  }
  return true;
}
