// The batch's first pass makes the block table where start-up leaves it to
// be made. It must make the table pass's table (every entry, lastBlock and
// lastPage), go through as many 4,096-byte chunks for the spinner, and fail
// where the table pass fails, with the same file status: on texts with
// every kind of line end, on lines that end on every kind of boundary, at
// the cap and on texts cut short since their length was taken.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "indexer/one_pass.h"
#include "tests/store/store_fixture.h"

namespace {

struct Made {
  bool ok = false;
  std::vector<int64_t> table;  // entries 1 to lastBlock + 1
  int lastPage = 0;
  Spinner spinner;
  std::string failure;
};

Made Result(bool ok, const PagedText& text, const Console& console) {
  Made made;
  made.ok = ok;
  made.spinner = text.spinner;
  made.failure = console.files.FailureText();
  if (!ok) return made;
  made.table.assign(text.blockTable.begin() + 1, text.blockTable.begin() + text.lastBlock + 2);
  made.lastPage = text.lastPage;
  return made;
}

// Random lines of 0 to maxLength bytes with every kind of line end, some
// of them holding the words looked for.
std::string RandomText(std::mt19937& random, size_t length, int maxLength) {
  const char* endings[] = {"\r\n", "\n", "\r", "\r\n", "\n\r"};
  const char* words[] = {"alpha ", "Beta ", "x "};
  std::string bytes;
  while (bytes.size() < length) {
    if (random() % 4 == 0) bytes += words[random() % 3];
    bytes.append(random() % static_cast<unsigned>(maxLength + 1), 'y');
    bytes += endings[random() % 5];
  }
  bytes.resize(length);
  return bytes;
}

class TableInOnePassTest : public StoreTest {
 protected:
  // The table pass and the one pass on bytes, with textLength as start-up
  // took it (more than there are when the file was cut since); the spinner
  // starts part-way, as a scan may have left it.
  // With gone the file is removed before either pass.
  void ExpectTheTablePass(const std::string& bytes, int64_t textLength, int counter = 0,
                          bool gone = false) {
    UseText(bytes);
    if (gone) {
      ASSERT_EQ(unlink(text->textFileName.c_str()), 0);
    }
    text->textLength = textLength;
    text->spinner = Spinner{counter, 2};
    Show(kConcordScreen);
    const bool built = BuildBlockTable(*text, console.files);
    const Made expected = Result(built, *text, console);

    text = std::make_unique<PagedText>();
    UseText(bytes);
    if (gone) {
      ASSERT_EQ(unlink(text->textFileName.c_str()), 0);
    }
    text->textLength = textLength;
    text->spinner = Spinner{counter, 2};
    Show(kConcordScreen);
    ReportTablePass(*text);
    // The pass reads ahead of its feed, in a thread that counts the table,
    // or in turn with it: both make the table pass's table.
    for (const PassReading reading : {PassReading::kAhead, PassReading::kInTurn}) {
      SCOPED_TRACE(reading == PassReading::kAhead ? "read ahead" : "read in turn");
      if (reading == PassReading::kInTurn) {
        text = std::make_unique<PagedText>();
        UseText(bytes);
        if (gone) {
          ASSERT_EQ(unlink(text->textFileName.c_str()), 0);
        }
        text->textLength = textLength;
        text->spinner = Spinner{counter, 2};
        Show(kConcordScreen);
        ReportTablePass(*text);
      }
      const PassReading before = SetPassReading(reading);
      const WordAutomaton automaton({"ALPHA", "BETA", "X"});
      const PassWords words{{5, 4, 1}};
      PageBits pages(words.lengths.size(), PageBits::MostBlocks(textLength));
      const bool made =
          MakeTableInOnePass(*text, console, automaton, words, pages, [&](int64_t chunks) {
            StepSpinner(*text, StoreWork::kTablePass, chunks);
          }) == TableInOnePass::kTableAndPages;
      SetPassReading(before);
      const Made actual = Result(made, *text, console);

      ASSERT_EQ(actual.ok, expected.ok);
      EXPECT_EQ(actual.spinner.counter, expected.spinner.counter);
      EXPECT_EQ(actual.spinner.index, expected.spinner.index);
      if (!expected.ok) {
        EXPECT_EQ(actual.failure, expected.failure);
        continue;
      }
      EXPECT_EQ(actual.table, expected.table);
      EXPECT_EQ(actual.lastPage, expected.lastPage);
    }
  }
};

TEST_F(TableInOnePassTest, RandomTextsOverSeveralPieces) {
  std::mt19937 random(3);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    const size_t length = 1 + random() % (size_t{700} * 1024);
    const std::string bytes = RandomText(random, length, round % 3 == 0 ? 3 : 40);
    ExpectTheTablePass(bytes, static_cast<int64_t>(bytes.size()), static_cast<int>(random() % 32));
  }
}

// A CR LF pair, a lone CR or a lone LF right before, on and after a chunk
// boundary and the boundaries of the pass's pieces and of the table pass's
// windows, with line 240 of block 1 ending there too; and a final line
// without a line end that does or does not complete a block.
TEST_F(TableInOnePassTest, LineEndsOnEveryBoundary) {
  for (int64_t boundary : {int64_t{kChunkSize}, int64_t{kOnePassReadSize}, int64_t{1024} * 1024}) {
    for (int64_t shift = -2; shift <= 1; ++shift) {
      for (std::string ending : {"\r\n", "\r", "\n"}) {
        SCOPED_TRACE(std::to_string(boundary) + " " + std::to_string(shift) + " " +
                     std::to_string(ending.size()));
        MadeText made;
        for (int i = 1; i < 240; ++i) made.Add("y", ending);
        const int64_t used = static_cast<int64_t>(made.bytes.size());
        made.Add(std::string(static_cast<size_t>(boundary + shift - used), 'z'), ending);
        for (int i = 0; i < 300; ++i) made.Add("after", ending);
        ExpectTheTablePass(made.bytes, static_cast<int64_t>(made.bytes.size()));
      }
    }
  }
  for (int lines : {239, 240, 241, 480}) {
    SCOPED_TRACE(lines);
    const MadeText made = NumberedLines(lines);
    // The last line without its line end.
    const std::string bytes = made.bytes.substr(0, made.bytes.size() - 2);
    ExpectTheTablePass(bytes, static_cast<int64_t>(bytes.size()));
    ExpectTheTablePass(made.bytes, static_cast<int64_t>(made.bytes.size()));
  }
}

TEST_F(TableInOnePassTest, PastBlock735TheTableGoesOnToTheEnd) {
  std::mt19937 random(5);
  // Lines of 0 to 3 bytes: more than 176,400 lines in well under a megabyte.
  std::string bytes = RandomText(random, size_t{900} * 1024, 3);
  ExpectTheTablePass(bytes, static_cast<int64_t>(bytes.size()));
  EXPECT_GT(text->lastBlock, kMaxBlocks);
  EXPECT_EQ(text->blockTable[text->lastBlock + 1], static_cast<int64_t>(bytes.size()));
  // Exactly 176,400 lines, the last with and without its line end: an
  // empty block 736 at the end.
  for (const std::string& last : {std::string("\n"), std::string("last")}) {
    bytes = std::string(kMaxLines - 1, '\n') + last;
    ExpectTheTablePass(bytes, static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(text->lastBlock, kMaxBlocks + 1);
    EXPECT_EQ(text->lastPage, 0);
  }
}

TEST_F(TableInOnePassTest, ATextCutShortFailsAtTheChunkThatComesUpShort) {
  std::mt19937 random(9);
  const std::string bytes = RandomText(random, 600 * 1024 + 100, 50);
  const int64_t size = static_cast<int64_t>(bytes.size());
  // Cut inside the first piece, inside a later one, right after a chunk
  // boundary and in the last, shorter chunk.
  for (int64_t missing : {size - 1000, size - int64_t{300} * 1024, int64_t{50}, int64_t{1}}) {
    SCOPED_TRACE(missing);
    ExpectTheTablePass(bytes, size + missing, 7);
  }
  // Cut past block 735, in the piece that holds line 176,400's end or
  // later: the pass reads on to there and fails as the table pass does.
  for (size_t after : {size_t{2}, size_t{8000}, size_t{200000}}) {
    SCOPED_TRACE(after);
    const std::string cut = std::string(kMaxLines, '\n') + std::string(after, 'x');
    ExpectTheTablePass(cut, static_cast<int64_t>(cut.size()) + 5000);
  }
}

TEST_F(TableInOnePassTest, ATextThatNoLongerOpens) {
  ExpectTheTablePass("line\r\n", 6, 31, /*gone=*/true);
}

}  // namespace
