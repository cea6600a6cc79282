#include "files/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

bool ReadSmallFile(const std::string& path, std::string& content, bool followLinks, size_t limit) {
  // Never waits: a FIFO put at the name does not hold the program up.
  int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  if (!followLinks) flags |= O_NOFOLLOW;
  const int handle = open(path.c_str(), flags);
  if (handle < 0) return false;
  struct stat info;
  bool ok = fstat(handle, &info) == 0 && S_ISREG(info.st_mode) &&
            static_cast<size_t>(info.st_size) <= limit;
  content.clear();
  if (ok) {
    content.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < content.size()) {
      const ssize_t got = read(handle, content.data() + done, content.size() - done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    // A file cut short while it was read is taken as far as it went.
    content.resize(done);
  }
  close(handle);
  return ok;
}
