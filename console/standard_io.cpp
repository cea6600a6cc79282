#include "console/standard_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/console.h"
#include "text/text_encoding.h"

namespace {

constexpr size_t kInputReadSize = size_t{64} * 1024;

// One read of up to size bytes; 0 at the end of the input or on an error.
size_t ReadInput(int fd, char* into, size_t size) {
  ssize_t got;
  do {
    got = read(fd, into, size);
  } while (got < 0 && errno == EINTR);
  return got > 0 ? static_cast<size_t>(got) : 0;
}

}  // namespace

void WriteText(Console& console, std::string_view text) {
  if (text.empty()) return;
  if (console.io.outIsTerminal && console.terminal != nullptr) {
    TeletypeWrite(console.screen, text, EncodingFor(console.textEncoding));
    if (console.keepOutput) console.keptOutput += text;
    return;
  }
  if (!WriteAll(console.io.outFd, text.data(), text.size())) {
    console.io.outError = errno;
    throw ProgramExit{1};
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
    // zero byte, which the callers ignore like any control code. A typed
    // character above ASCII comes as its bytes in the text's encoding; one
    // that the encoding lacks is refused with the bell.
    for (int i = 0; i < count; ++i) {
      int key = console.terminal->WaitKey(console.screen);
      std::string bytes;
      switch (TypedCharacter(console, key, bytes)) {
        case Typed::kCharacter:
          result += bytes;
          break;
        case Typed::kRefused:
          console.terminal->Bell();
          --i;
          break;
        case Typed::kNotACharacter:
          result.push_back(key > 0 && key < 256 ? static_cast<char>(key) : '\0');
          break;
      }
    }
    return result;
  }
  StandardIo& io = console.io;
  if (io.inIsTerminal) {
    // A terminal that the program could not take over: its lines come as
    // they are typed, one read at a time.
    result.resize(static_cast<size_t>(count));
    result.resize(ReadInput(io.inFd, result.data(), result.size()));
    return result;
  }
  // A redirected input is read in large pieces and handed out from them;
  // the bytes and their order are those of one read per call.
  if (io.inPending == io.inBuffer.size()) {
    io.inBuffer.resize(kInputReadSize);
    io.inBuffer.resize(ReadInput(io.inFd, io.inBuffer.data(), io.inBuffer.size()));
    io.inPending = 0;
  }
  const size_t taken = std::min(static_cast<size_t>(count), io.inBuffer.size() - io.inPending);
  result.assign(io.inBuffer, io.inPending, taken);
  io.inPending += taken;
  return result;
}

void ReleaseInput(Console& console) {
  StandardIo& io = console.io;
  const size_t unread = io.inBuffer.size() - io.inPending;
  if (unread > 0) lseek(io.inFd, -static_cast<off_t>(unread), SEEK_CUR);
  io.inBuffer.clear();
  io.inPending = 0;
}

int64_t InputOffset(const Console& console) {
  const StandardIo& io = console.io;
  const off_t at = lseek(io.inFd, 0, SEEK_CUR);
  if (at < 0) return -1;
  return static_cast<int64_t>(at) - static_cast<int64_t>(io.inBuffer.size() - io.inPending);
}

void ReturnInputTo(Console& console, int64_t offset) {
  StandardIo& io = console.io;
  if (offset < 0) return;
  lseek(io.inFd, static_cast<off_t>(offset), SEEK_SET);
  io.inBuffer.clear();
  io.inPending = 0;
}

bool InputBuffered(const Console& console) {
  return console.io.inPending < console.io.inBuffer.size();
}

bool InputIsFile(const Console& console) {
  struct stat status;
  return !console.io.inIsTerminal && fstat(console.io.inFd, &status) == 0 &&
         S_ISREG(status.st_mode);
}

void LookAtRestOfInput(Console& console, const std::function<bool(std::string_view)>& stop) {
  StandardIo& io = console.io;
  if (io.inIsTerminal) return;
  if (stop(std::string_view(io.inBuffer).substr(io.inPending))) return;
  if (InputIsFile(console)) {
    const off_t at = lseek(io.inFd, 0, SEEK_CUR);
    if (at < 0) return;
    std::string piece(kInputReadSize, '\0');
    for (off_t from = at;;) {
      ssize_t got;
      do {
        got = pread(io.inFd, piece.data(), piece.size(), from);
      } while (got < 0 && errno == EINTR);
      if (got <= 0) return;
      if (stop(std::string_view(piece.data(), static_cast<size_t>(got)))) return;
      from += got;
    }
  }
  // A pipe: what is read goes to the end of the buffer.
  for (;;) {
    const size_t had = io.inBuffer.size();
    io.inBuffer.resize(had + kInputReadSize);
    const size_t got = ReadInput(io.inFd, io.inBuffer.data() + had, kInputReadSize);
    io.inBuffer.resize(had + got);
    if (got == 0 || stop(std::string_view(io.inBuffer).substr(had))) return;
  }
}

void SkipInputByteOrderMark(Console& console) {
  StandardIo& io = console.io;
  if (io.inIsTerminal) return;
  std::string start;
  LookAtRestOfInput(console, [&](std::string_view piece) {
    start += piece.substr(0, kByteOrderMarkLength - start.size());
    return start.size() >= kByteOrderMarkLength;
  });
  if (!StartsWithByteOrderMark(start)) return;
  for (size_t i = 0; i < kByteOrderMarkLength; ++i) ReadChars(console, 1);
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
