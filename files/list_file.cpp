// Reading a list file whole.

#include "files/list_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/file_primitives.h"

bool ReadListFile(const std::string& name, std::string& content, std::string& cause,
                  bool& missing) {
  content.clear();
  const int handle = OpenWordList(name, cause, missing);
  if (handle < 0) return false;
  char piece[65536];
  for (;;) {
    const ssize_t got = read(handle, piece, sizeof piece);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // The words are taken from errno before the handle is closed, since closing may change it.
      // content keeps whatever arrived before the failure.
      cause = std::strerror(errno);
      CloseWordList(handle);
      return false;
    }
    // Zero is the end of the input; a shorter piece is not, because a pipe may bring fewer bytes
    // than asked for.
    if (got == 0) break;
    content.append(piece, static_cast<size_t>(got));
  }
  CloseWordList(handle);
  return true;
}
