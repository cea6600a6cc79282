#pragma once
// What the fuzz targets share: a check that stops the run with a message,
// one folder of files per process, a plain model of the line rule that the
// store's results are compared with, and the texts the index file target
// reads its tables against.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "store/paged_text.h"

// A broken property is a finding: libFuzzer takes the abort as a crash and
// keeps the input that caused it.
#define FUZZ_CHECK(condition) ((condition) ? (void)0 : fuzz::Fail(#condition, __FILE__, __LINE__))

namespace fuzz {

[[noreturn]] inline void Fail(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", condition, file, line);
  std::abort();
}

// A folder made once per process and removed when it ends; every input
// writes its files here, over those of the input before. The name is never
// freed, so the removal at exit can still use it.
inline const std::string& WorkFolder() {
  static const std::string* folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "folio-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    return new std::string(pattern);
  }();
  static const bool removedAtExit = [] {
    return std::atexit([] {
             std::error_code ignored;
             std::filesystem::remove_all(*folder, ignored);
           }) == 0;
  }();
  (void)removedAtExit;
  return *folder;
}

inline void WritePath(const std::string& path, std::string_view bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  FUZZ_CHECK(fd >= 0);
  FUZZ_CHECK(write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
  FUZZ_CHECK(close(fd) == 0);
}

inline std::string ReadPath(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  FUZZ_CHECK(fd >= 0);
  std::string bytes;
  char piece[65536];
  for (ssize_t got; (got = read(fd, piece, sizeof piece)) > 0;) {
    bytes.append(piece, static_cast<size_t>(got));
  }
  FUZZ_CHECK(close(fd) == 0);
  return bytes;
}

// Writes a file of the work folder and returns its path.
inline std::string WriteFile(std::string_view name, std::string_view bytes) {
  std::string path = WorkFolder() + "/" + std::string(name);
  WritePath(path, bytes);
  return path;
}

// Writes a text of the work folder and opens it for the paged text as
// start-up does. The text is dated an hour back, so that an index file
// written beside it later is newer, as it must be to be read.
inline void UseText(PagedText& text, FilePrimitives& files, std::string_view name,
                    std::string_view bytes) {
  text.textFileName = WriteFile(name, bytes);
  const timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) - 3600, 0}};
  FUZZ_CHECK(utimensat(AT_FDCWD, text.textFileName.c_str(), times, 0) == 0);
  FUZZ_CHECK(OpenText(text, files));
  text.textLength = static_cast<int64_t>(bytes.size());
  text.indexFileName = IndexFileName(text.textFileName);
}

// The lowest free file handle: a file that the code under test left open
// shows as a change of this number.
inline int LowestFreeHandle() {
  int probe = open("/dev/null", O_RDONLY);
  FUZZ_CHECK(probe >= 0);
  close(probe);
  return probe;
}

// ---- The line rule, written plainly ----

// The models are left without coverage marks: their branches mirror the
// input, not the code under test, and on long texts they would cost more
// than the code they check.
#define FUZZ_MODEL __attribute__((no_sanitize("coverage")))

// A line ends at CR LF, at a CR alone or at an LF alone; a final line
// without a line end counts like any other.
struct ModelLine {
  size_t start;  // offset of its first byte
  size_t end;    // offset of its CR or LF; the text's length when it has none
  size_t next;   // where the line after it begins

  std::string_view In(std::string_view text) const { return text.substr(start, end - start); }
};

// The line that begins at pos, which is inside the text.
FUZZ_MODEL inline ModelLine LineAt(std::string_view text, size_t pos) {
  size_t end = pos;
  while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
  size_t next = end == text.size() ? end : end + 1;
  if (end < text.size() && text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
  return {pos, end, next};
}

// The first limit lines of the text.
FUZZ_MODEL inline std::vector<ModelLine> SplitLines(std::string_view text, size_t limit) {
  std::vector<ModelLine> lines;
  for (size_t pos = 0; pos < text.size() && lines.size() < limit; pos = lines.back().next) {
    lines.push_back(LineAt(text, pos));
  }
  return lines;
}

// Whether a row holds the line as the loader stores it: its first 128
// bytes, then blanks.
FUZZ_MODEL inline bool RowHolds(std::string_view row, std::string_view line) {
  const size_t kept = std::min(line.size(), row.size());
  if (row.substr(0, kept) != line.substr(0, kept)) return false;
  for (size_t i = kept; i < row.size(); ++i) {
    if (row[i] != ' ') return false;
  }
  return true;
}

// Rows 24 of every page are never written and keep their zero bytes.
inline void CheckSpareRowsZero(const LineBuffer& buffer) {
  static const std::string zeros(kRowLength, '\0');
  for (int page = 0; page < kBufferPages; ++page) {
    FUZZ_CHECK(buffer.RowText(page, kLinesPerPage) == zeros);
  }
}

// After a load from offset, rows 0..23 of pages 0..10 hold the 264 lines
// that begin there, in order, and blank rows after the last of them.
inline void CheckLoadedFrom(const LineBuffer& buffer, std::string_view text, int64_t offset) {
  std::string_view from = text.substr(static_cast<size_t>(offset));
  std::vector<ModelLine> lines = SplitLines(from, kBufferLines);
  for (int line = 0; line < kBufferLines; ++line) {
    std::string_view row = buffer.RowText(line / kLinesPerPage, line % kLinesPerPage);
    // Rows after the last line are blank, as if they held an empty one.
    std::string_view content;
    if (static_cast<size_t>(line) < lines.size())
      content = lines[static_cast<size_t>(line)].In(from);
    FUZZ_CHECK(RowHolds(row, content));
  }
  CheckSpareRowsZero(buffer);
}

// The first, a middle and the last block of an intact text load without a
// read error and hold the text from where the table says they begin.
inline void CheckBlocksLoad(PagedText& text, FilePrimitives& files, std::string_view bytes) {
  const int blocks[] = {1, (1 + text.lastBlock) / 2, text.lastBlock};
  for (int k : blocks) {
    try {
      LoadBlock(text, files, k);
    } catch (const TextReadFailure&) {
      FUZZ_CHECK(!"LoadBlock reported a read error on an intact text");
    }
    CheckLoadedFrom(text.lineBuffer, bytes, text.blockTable[k]);
  }
}

// ---- Texts for the index file target ----

constexpr int kIndexTexts = 3;

// Three texts with different line ends and lengths, made once per process:
// 1,500 numbered CR LF lines (7 blocks, the size of a file the system
// writes), 600 lines of LF, CR and CR LF with some longer than a row
// (3 blocks), and one line with no line end (1 block).
inline const std::string& IndexText(int which) {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> made(kIndexTexts);
    for (int i = 1; i <= 1500; ++i) made[0] += "line " + std::to_string(i) + "\r\n";
    const char* const endings[] = {"\n", "\r", "\r\n"};
    for (int i = 1; i <= 600; ++i) {
      std::string line = i % 7 == 0 ? std::string(200, static_cast<char>('a' + i % 26))
                                    : "row " + std::to_string(i) + "\tend";
      made[1] += line + endings[i % 3];
    }
    made[2] = std::string("one line, no end: tab\t, zero byte ") + '\0' + " and the rest";
    return made;
  }();
  return texts[static_cast<size_t>(which)];
}

inline std::string IndexTextName(int which) {
  return "text" + std::to_string(which) + ".txt";
}

}  // namespace fuzz
