#include "console/standard_io.h"

#include <unistd.h>

#include <cerrno>

#include "console/console.h"

void WriteText(Console& console, std::string_view text) {
  if (text.empty()) return;
  if (console.io.outIsTerminal && console.terminal != nullptr) {
    TeletypeWrite(console.screen, text);
    return;
  }
  size_t done = 0;
  while (done < text.size()) {
    ssize_t put = write(console.io.outFd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;  // lost, as on a full disk
    done += static_cast<size_t>(put);
  }
}

void WriteLine(Console& console, std::string_view text) {
  WriteText(console, text);
  WriteText(console, "\r\n");
}

std::string ReadChars(Console& console, int count) {
  std::string result;
  if (count <= 0) return result;
  if (console.io.inIsTerminal && console.terminal != nullptr) {
    // Single keystrokes, unechoed; a key without a character arrives as a
    // zero byte, which the callers ignore like any control code.
    for (int i = 0; i < count; ++i) {
      int key = console.terminal->WaitKey(console.screen);
      result.push_back(key > 0 ? static_cast<char>(key) : '\0');
    }
    return result;
  }
  result.resize(static_cast<size_t>(count));
  ssize_t got;
  do {
    got = read(console.io.inFd, result.data(), result.size());
  } while (got < 0 && errno == EINTR);
  result.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return result;
}

std::string CommandTail(int argc, const char* const* argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail.push_back(' ');
    tail += argv[i];
  }
  std::string::size_type first = tail.find_first_not_of(" \t");
  return first == std::string::npos ? std::string() : tail.substr(first);
}
