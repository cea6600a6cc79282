// The table count of a window on several threads against the count of the
// same window on one (CountTablePiece): after every window the whole count
// and the block table are the same, whatever falls on the edges of the
// parts that the threads take and of their chunks. The windows and parts
// here are a few chunks long, so that small texts are split as a large
// text is split by the program's windows.

#include "store/table_threads.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "files/mapped_file.h"
#include "store/paged_text.h"
#include "support/temp_dir.h"
#include "tests/store/store_fixture.h"
#include "text/text_encoding.h"

namespace {

// The chunk's bytes as sizes and as offsets of the text.
constexpr size_t kChunk = kChunkSize;
constexpr int64_t kChunkBytes = kChunkSize;

struct Layout {
  bool utf8 = false;
  bool byteOrderMark = false;
  int wrapWidth = 0;
};

std::unique_ptr<PagedText> TextOf(const Layout& layout) {
  auto paged = std::make_unique<PagedText>();
  paged->wrapWidth = layout.wrapWidth;
  paged->encoding = layout.utf8 ? EncodingKind::kUtf8 : EncodingKind::kCp437;
  paged->byteOrderMark = layout.byteOrderMark;
  paged->blockTable[1] = 0;
  return paged;
}

void ExpectSameCount(const TableCount& threaded, const TableCount& one) {
  EXPECT_EQ(threaded.pieceStart, one.pieceStart);
  EXPECT_EQ(threaded.block, one.block);
  EXPECT_EQ(threaded.lines, one.lines);
  EXPECT_EQ(threaded.afterCr, one.afterCr);
  EXPECT_EQ(threaded.blockStartAwaitsLf, one.blockStartAwaitsLf);
  EXPECT_EQ(threaded.lastByte, one.lastByte);
  EXPECT_EQ(threaded.longLines, one.longLines);
  EXPECT_EQ(threaded.lineRest, one.lineRest);
  EXPECT_EQ(threaded.lineFed, one.lineFed);
  EXPECT_EQ(threaded.lineTold, one.lineTold);
  EXPECT_EQ(threaded.rows.characters, one.rows.characters);
  EXPECT_EQ(threaded.rows.breakAfter, one.rows.breakAfter);
  EXPECT_EQ(threaded.rows.charactersAfterBreak, one.rows.charactersAfterBreak);
  EXPECT_EQ(threaded.rows.continuationsDue, one.rows.continuationsDue);
}

// Counts bytes in windows of window bytes, on threads and on one thread
// side by side, and holds each window's count and table to the other's;
// then the table's end.
void ExpectCountedAlike(const std::string& bytes, const Layout& layout, size_t window,
                        int threads) {
  auto one = TextOf(layout);
  auto threaded = TextOf(layout);
  TableCount oneCount = TableCountFor(*one);
  TableCount threadedCount = TableCountFor(*threaded);
  TableThreads split({threads, window, kChunk, 0, 0});
  for (size_t at = 0; at < bytes.size(); at += window) {
    SCOPED_TRACE("window at " + std::to_string(at));
    const size_t size = std::min(window, bytes.size() - at);
    CountTablePiece(one->blockTable, oneCount, bytes.data() + at, size, size);
    if (size >= 2 * kChunk) {
      ASSERT_GT(split.ThreadsFor(size), 1);
    }
    ASSERT_TRUE(split.CountWindow(threaded->blockTable, threadedCount, bytes.data() + at, size));
    ExpectSameCount(threadedCount, oneCount);
    ASSERT_EQ(threaded->blockTable, one->blockTable);
  }
  SetTableEnd(*one, oneCount, oneCount.pieceStart);
  SetTableEnd(*threaded, threadedCount, threadedCount.pieceStart);
  EXPECT_EQ(threaded->blockTable, one->blockTable);
  EXPECT_EQ(threaded->lastBlock, one->lastBlock);
  EXPECT_EQ(threaded->lastPage, one->lastPage);
  EXPECT_EQ(threaded->lastBlockLines, one->lastBlockLines);
  EXPECT_EQ(threaded->longLines, one->longLines);
}

// Words, blanks, tabs and every kind of line end, with lines of about
// lineLength bytes and some far longer.
std::string MixedText(std::mt19937& random, size_t size, bool utf8, size_t lineLength) {
  const std::vector<std::string> words = {"a", "word", "longerword", " ", "  ", "\t"};
  const std::vector<std::string> letters = {"\xC3\xA9", "\xE6\x97\xA5", "\xF0\x9F\x98\x80"};
  const std::vector<std::string> ends = {"\n", "\r\n", "\r", "\n\r"};
  std::string text;
  size_t line = 0;
  while (text.size() < size) {
    const size_t length = random() % 50 == 0 ? lineLength * 40 : lineLength;
    if (line >= length && random() % 4 == 0) {
      text += ends[random() % ends.size()];
      line = 0;
      continue;
    }
    const std::string& piece = utf8 && random() % 5 == 0 ? letters[random() % letters.size()]
                                                         : words[random() % words.size()];
    text += piece;
    line += piece.size();
  }
  return text;
}

// Lines of length bytes each (their end included), every one ended by end.
std::string EvenLines(size_t size, size_t length, const std::string& end, size_t first = 0) {
  std::string text(first, 'f');
  if (first > 0) text += end;
  while (text.size() < size) text += std::string(length - end.size(), 'x') + end;
  return text;
}

struct TextCase {
  std::string name;
  std::string bytes;
  Layout layout;
};

std::vector<TextCase> TextCases() {
  std::mt19937 random(20261226);
  std::vector<TextCase> cases;
  for (const int width : {0, 37, 80}) {
    const std::string w = " wrapped at " + std::to_string(width);
    cases.push_back(
        {"mixed CP437" + w, MixedText(random, 150000, false, 60), {false, false, width}});
    cases.push_back({"mixed UTF-8" + w, MixedText(random, 150000, true, 60), {true, false, width}});
    cases.push_back(
        {"long lines" + w, MixedText(random, 150000, false, 3000), {false, false, width}});
    cases.push_back({"long UTF-8 lines with a byte-order mark" + w,
                     "\xEF\xBB\xBF" + MixedText(random, 150000, true, 2500),
                     {true, true, width}});
    cases.push_back(
        {"short lines" + w, MixedText(random, 100000, false, 3), {false, false, width}});
    // Lines that end in a CR only, some of them long.
    std::string crOnly = MixedText(random, 120000, false, 90);
    for (char& c : crOnly) {
      if (c == '\n') c = '\r';
    }
    cases.push_back({"CR only" + w, crOnly, {false, false, width}});
    // No line end at all: one line of words.
    std::string oneLine = MixedText(random, 70000, true, 70);
    std::erase_if(oneLine, [](char c) { return c == '\r' || c == '\n'; });
    cases.push_back({"no line end" + w, oneLine, {true, false, width}});
    // Lines of 16 bytes: block 2 begins at byte 3,840 and block 17 at
    // 61,440, the start of chunk 15, where a window of 30 chunks is split
    // in two; shifted by a byte its CR or LF falls on either side.
    for (const size_t first : {size_t{0}, size_t{13}, size_t{14}, size_t{15}}) {
      for (const std::string end : {"\r\n", "\n", "\r"}) {
        cases.push_back({"lines of 16 bytes after one of " + std::to_string(first) + ", ends of " +
                             std::to_string(end.size()) + w,
                         EvenLines(130000, 16, end, first),
                         {false, false, width}});
      }
    }
    // A CR at the last byte of every chunk and its LF at the first of the
    // next.
    cases.push_back({"CR LF across every chunk edge" + w,
                     EvenLines(100000, 64, "\r\n", 4093),
                     {false, false, width}});
    // A text that ends without a line end, just after a CR, or with a CR.
    cases.push_back({"last line without end" + w,
                     EvenLines(90000, 300, "\n") + "the last words",
                     {false, false, width}});
    cases.push_back(
        {"last byte a CR" + w, EvenLines(90001, 70, "\r\n") + "\r", {false, false, width}});
  }
  return cases;
}

TEST(TableThreads, CountEveryWindowAsOneThreadDoes) {
  for (const TextCase& c : TextCases()) {
    for (const size_t chunks : {size_t{5}, size_t{16}, size_t{30}}) {
      for (const int threads : {2, 3, 4}) {
        SCOPED_TRACE(c.name + ", windows of " + std::to_string(chunks) + " chunks, " +
                     std::to_string(threads) + " threads");
        ExpectCountedAlike(c.bytes, c.layout, chunks * kChunk, threads);
        if (HasFatalFailure()) return;
      }
    }
  }
}

TEST(TableThreads, ThreadsOnlyWhereEachGetsItsShare) {
  TableThreads split({4, 64 * kChunk, 4 * kChunk, 20 * kChunk, 10 * kChunk});
  struct Case {
    size_t size;
    int threads;
  };
  for (const Case c : std::vector<Case>{
           {1, 1}, {4 * kChunk - 1, 1}, {8 * kChunk, 2}, {12 * kChunk + 5, 3}, {64 * kChunk, 4}}) {
    EXPECT_EQ(split.ThreadsFor(c.size), c.threads) << c.size;
  }
  EXPECT_EQ(TableThreads({1, 64 * kChunk, kChunk, 0, 0}).ThreadsFor(size_t{1} << 20), 1);
  // The windows end where windows of one thread would have ended a step;
  // a step of fewer bytes than are worth sharing out, or a window too
  // small for two threads, is counted on one thread, in its windows.
  const size_t one = 16 * kChunk;
  const int64_t much = int64_t{1} << 30;
  struct WindowCase {
    int64_t left;
    int64_t stop;
    bool wraps;
    size_t size;
    bool shared;
  };
  for (const WindowCase c : std::vector<WindowCase>{
           {much, 1, false, one, false},
           {much, 19 * kChunkBytes, false, one, false},
           {much, 20 * kChunkBytes, false, 32 * kChunk, true},
           {much, 2 * int64_t{one} + 1, false, 3 * one, true},
           {much, much, false, 64 * kChunk, true},
           {19 * kChunkBytes, much, false, one, false},
           {7 * kChunkBytes, much, false, 7 * kChunk, false},
           {20 * kChunkBytes, much, false, 20 * kChunk, true},
           // A wrapped layout shares out smaller steps.
           {much, 9 * kChunkBytes, true, one, false},
           {much, 10 * kChunkBytes, true, one, true},
           {much, 19 * kChunkBytes, true, 2 * one, true},
           {12 * kChunkBytes, much, true, 12 * kChunk, true},
       }) {
    SCOPED_TRACE(std::to_string(c.left) + " left, a step of " + std::to_string(c.stop) +
                 (c.wraps ? ", wrapped" : ""));
    const TableThreads::Window window = split.WindowFor(c.left, c.stop, one, c.wraps);
    EXPECT_EQ(window.size, c.size);
    EXPECT_EQ(window.shared, c.shared);
  }
}

// The text is cut short while a window of it is mapped: whichever thread
// meets the missing pages, the window fails and the count is left as it
// was.
TEST(TableThreads, AWindowOfACutFileFailsOnAnyThread) {
  TempDir dir;
  std::mt19937 random(7);
  const std::string bytes = MixedText(random, 32 * kChunk, false, 40);
  const std::string name = dir.Write("text.txt", bytes);
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // Cut in the last of four parts, in the second, and at the start.
  for (const size_t keep : {28 * kChunk, 9 * kChunk, size_t{0}}) {
    SCOPED_TRACE("kept " + std::to_string(keep));
    dir.Write("text.txt", bytes);
    const int handle = open(name.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(handle, 0);
    {
      MappedFile mapped(handle, static_cast<int64_t>(bytes.size()));
      ASSERT_TRUE(mapped.Valid());
      ASSERT_EQ(ftruncate(handle, static_cast<off_t>(keep / page * page)), 0);
      auto paged = TextOf({});
      TableCount count = TableCountFor(*paged);
      count.lines = 17;
      TableThreads split({4, bytes.size(), kChunk, 0, 0});
      EXPECT_FALSE(split.CountWindow(paged->blockTable, count, mapped.Bytes(), bytes.size()));
      EXPECT_EQ(count.pieceStart, 0);
      EXPECT_EQ(count.lines, 17);
      EXPECT_EQ(count.longLines, 0);
      // The same threads count a window that is all there.
      if (keep >= 8 * kChunk) {
        EXPECT_TRUE(split.CountWindow(paged->blockTable, count, mapped.Bytes(), 8 * kChunk));
        EXPECT_EQ(count.pieceStart, 8 * kChunkBytes);
      }
    }
    close(handle);
  }
}

// The whole pass, the text mapped in windows of a few chunks on threads,
// against the pass on one thread: the table, what it says of the text, and
// the spinner; at once and in steps.
class TableThreadsPassTest : public StoreTest {
 protected:
  struct Facts {
    std::vector<int64_t> table;
    int lastBlock;
    int lastPage;
    int lastBlockLines;
    int64_t longLines;
    int spinnerCounter;
    int spinnerIndex;
    bool operator==(const Facts&) const = default;
  };
  Facts Pass(const std::string& bytes, const Layout& layout, const TableSplit& split,
             int64_t step) {
    UseText(bytes);
    text->wrapWidth = layout.wrapWidth;
    text->encoding = layout.utf8 ? EncodingKind::kUtf8 : EncodingKind::kCp437;
    text->tableCount.split = split;
    text->spinner = Spinner{5, 1};
    StartTablePass(*text, console.files);
    while (text->tableCount.counting) {
      EXPECT_TRUE(CountTableOn(*text, console.files, step));
    }
    return {text->blockTable, text->lastBlock,       text->lastPage,     text->lastBlockLines,
            text->longLines,  text->spinner.counter, text->spinner.index};
  }
};

TEST_F(TableThreadsPassTest, ThePassOnThreadsIsThePassOnOne) {
  std::mt19937 random(11);
  const std::string bytes = MixedText(random, 300000, true, 150);
  for (const int width : {0, 37}) {
    for (const int64_t step : {int64_t{1}, int64_t{70000}, int64_t{1} << 40}) {
      SCOPED_TRACE("width " + std::to_string(width) + ", steps of " + std::to_string(step));
      const Layout layout{true, false, width};
      const Facts one = Pass(bytes, layout, {1, 0, 0, 0, 0}, step);
      EXPECT_EQ(Pass(bytes, layout, {4, 16 * kChunk, kChunk, 0, 0}, step), one);
      EXPECT_EQ(Pass(bytes, layout, {3, 7 * kChunk, 2 * kChunk, 0, 0}, step), one);
    }
  }
}

}  // namespace
