// The table pass: where blocks begin for every kind of line end, at chunk
// boundaries, past 735 blocks, and the spinner it shows.

#include <gtest/gtest.h>

#include <random>

#include "console/text_screen.h"
#include "store/paged_text.h"
#include "tests/store/store_fixture.h"
#include "text/line_ends.h"

namespace {

class BlockTableTest : public StoreTest {
 protected:
  // The table the pass must give for a made text: block k begins at line
  // 240(k-1)+1, or at the end of the text.
  void ExpectTableOf(const MadeText& made, int lastBlock, int lastPage) {
    EXPECT_EQ(text->lastBlock, lastBlock);
    EXPECT_EQ(text->lastPage, lastPage);
    EXPECT_EQ(text->blockTable[1], 0);
    for (int k = 2; k <= lastBlock; ++k) {
      EXPECT_EQ(text->blockTable[k], made.StartOf(kLinesPerBlock * (k - 1) + 1)) << "block " << k;
    }
    EXPECT_EQ(text->blockTable[lastBlock + 1], static_cast<int64_t>(made.bytes.size()));
  }
};

struct LineEndCase {
  const char* name;
  int lines;
  std::vector<std::string> endings;
  int lastBlock;
  int lastPage;
};

class LineEnds : public BlockTableTest, public ::testing::WithParamInterface<LineEndCase> {};

TEST_P(LineEnds, BlocksBeginAtLine240kPlus1) {
  const LineEndCase& c = GetParam();
  MadeText made = NumberedLines(c.lines, c.endings);
  UseText(made.bytes);
  Build();
  ExpectTableOf(made, c.lastBlock, c.lastPage);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LineEnds,
    ::testing::Values(LineEndCase{"CrLf", 250, {"\r\n"}, 2, 0},
                      LineEndCase{"LfAlone", 250, {"\n"}, 2, 0},
                      LineEndCase{"CrAlone", 250, {"\r"}, 2, 0},
                      LineEndCase{
                          "Mixed", 730, {"\r\n", "\n", "\r", "\r\n", "\n", "\r", "\n"}, 4, 0},
                      LineEndCase{"ThirtyLines", 30, {"\r\n"}, 1, 1},
                      LineEndCase{"TwentyFourLines", 24, {"\r\n"}, 1, 1},
                      LineEndCase{"TwentyThreeLines", 23, {"\r\n"}, 1, 0},
                      LineEndCase{"Exactly240", 240, {"\r\n"}, 2, 0},
                      LineEndCase{"Exactly480", 480, {"\n"}, 3, 0},
                      LineEndCase{"OneBlockAndTwoPages", 290, {"\r\n"}, 2, 2},
                      LineEndCase{"ManyBlocks", 5000, {"\r\n"}, 21, 8}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(BlockTableTest, AnLfAfterCrLfAndACrAfterLfEndEmptyLines) {
  MadeText made = NumberedLines(238, {"\r\n", "\n", "\r"});
  made.Add("", "\n");  // "\r\n\n": line 238 ends at CR LF, line 239 is empty
  made.Add("", "\r");  // "\n\r": line 240 is empty too
  made.Add("y", "\r\n");
  UseText(made.bytes);
  Build();
  ExpectTableOf(made, 2, 0);
  EXPECT_EQ(made.bytes.substr(static_cast<size_t>(text->blockTable[2])), "y\r\n");
}

TEST_F(BlockTableTest, ExactlyTheOffsetsOfAPcTextForCrLf) {
  // With CR LF lines a block begins two bytes after the CR that ends line
  // 240, as on the PC: for lines of 8 bytes at 240 x 8 and 480 x 8.
  std::string bytes;
  for (int i = 0; i < 500; ++i) bytes += "abcdef\r\n";
  UseText(bytes);
  Build();
  EXPECT_EQ(text->lastBlock, 3);
  EXPECT_EQ(text->blockTable[2], 1920);
  EXPECT_EQ(text->blockTable[3], 3840);
  EXPECT_EQ(text->blockTable[4], 4000);
  EXPECT_EQ(text->lastPage, 0);
}

TEST_F(BlockTableTest, CrAtTheEndOfAChunkWithItsLfFirstInTheNext) {
  // Line 240 is made long enough that its CR is byte 4,096, the last of the
  // first chunk.
  for (bool withLf : {true, false}) {
    SCOPED_TRACE(withLf ? "CR LF" : "CR alone");
    std::string ending = withLf ? "\r\n" : "\r";
    MadeText made;
    for (int i = 1; i < 240; ++i) made.Add("a", ending);
    int64_t used = static_cast<int64_t>(made.bytes.size());
    made.Add(std::string(static_cast<size_t>(kChunkSize - 1 - used), 'b'), ending);
    ASSERT_EQ(made.bytes[kChunkSize - 1], '\r');
    for (int i = 241; i <= 300; ++i) made.Add("c", ending);
    UseText(made.bytes);
    Build();
    ExpectTableOf(made, 2, 60 / 24);
    EXPECT_EQ(text->blockTable[2], withLf ? kChunkSize + 1 : kChunkSize);
  }
}

TEST_F(BlockTableTest, FinalLineWithoutLineEndCounts) {
  UseText("one line only");
  Build();
  EXPECT_EQ(text->lastBlock, 1);
  EXPECT_EQ(text->lastPage, 0);
  EXPECT_EQ(text->blockTable[2], 13);

  // 24 lines, the last without an end, make a full page.
  MadeText made = NumberedLines(23);
  made.Add("line 24", "");
  UseText(made.bytes);
  Build();
  EXPECT_EQ(text->lastPage, 1);

  // Line 240 without an end fills block 1, as if it had one.
  made = NumberedLines(239);
  made.Add("line 240", "");
  UseText(made.bytes);
  Build();
  ExpectTableOf(made, 2, 0);
  EXPECT_EQ(text->blockTable[2], static_cast<int64_t>(made.bytes.size()));
}

TEST_F(BlockTableTest, ReadsAreExactChunks) {
  // 4,097 bytes: one chunk of 4,096 and one of 1, whose CR ends line 2.
  std::string bytes(kChunkSize - 2, 'x');
  bytes += "\r\n\r";
  UseText(bytes);
  Build();
  EXPECT_EQ(text->lastBlock, 1);
  EXPECT_EQ(text->blockTable[2], kChunkSize + 1);
}

// Texts around and past 735 blocks (176,400 lines), which the index
// file's layout names at the most: the table goes on to the text's end.
class LongTextTest : public BlockTableTest {
 protected:
  // Short lines keep the texts small: "x" CR LF, 3 bytes a line.
  static MadeText ShortLines(int count, const std::string& last = "\r\n") {
    MadeText made;
    for (int i = 1; i < count; ++i) made.Add("x", "\r\n");
    made.Add("x", last);
    return made;
  }
  // Every block where its first line begins, the last one with the lines
  // left over, and the entry behind it the text's end.
  void ExpectWholeTable(const MadeText& made, int lines) {
    const int blocks = lines / kLinesPerBlock + 1;
    EXPECT_EQ(text->lastBlock, blocks);
    EXPECT_EQ(text->lastPage, lines % kLinesPerBlock / kLinesPerPage);
    ASSERT_EQ(text->blockTable.size(), static_cast<size_t>(blocks) + 2);
    for (int k = 2; k <= blocks; ++k) {
      const int64_t start = lines == kLinesPerBlock * (k - 1)
                                ? static_cast<int64_t>(made.bytes.size())
                                : made.StartOf(kLinesPerBlock * (k - 1) + 1);
      ASSERT_EQ(text->blockTable[k], start) << "block " << k;
    }
    EXPECT_EQ(text->blockTable[blocks + 1], static_cast<int64_t>(made.bytes.size()));
  }
};

TEST_F(LongTextTest, TheTableGoesOnPastBlock735) {
  struct Case {
    int lines;
    std::string lastEnd;
  };
  for (const Case& c : {Case{kMaxLines, "\r\n"}, Case{kMaxLines, ""}, Case{kMaxLines + 1, "\r\n"},
                        Case{kMaxLines + 5000, "\r\n"}, Case{2 * kMaxLines + 7, ""}}) {
    SCOPED_TRACE(std::to_string(c.lines) + " lines" + (c.lastEnd.empty() ? ", no last end" : ""));
    MadeText made = ShortLines(c.lines, c.lastEnd);
    UseText(made.bytes);
    Build();
    ExpectWholeTable(made, c.lines);
    // Read to the end, and nothing said of it.
    EXPECT_EQ(console.screen.RowText(24), std::string(kScreenColumns, ' '));
  }
}

TEST_F(BlockTableTest, MessageAndSpinnerOnRow25) {
  struct Case {
    const ProgramScreen* profile;
    int chunks;
    std::string spinnerCell;  // what the pass leaves at the spinner's cell
  };
  for (const Case& c : {Case{&kFolioScreen, 31, " "}, Case{&kFolioScreen, 32, "\\"},
                        Case{&kConcordScreen, 32, "\\"}, Case{&kFolioScreen, 64, "|"}}) {
    SCOPED_TRACE(std::to_string(c.chunks) + " chunks, column " +
                 std::to_string(c.profile->tableSpinnerColumn));
    ClearScreen(console.screen);
    MoveCursor(console.screen, 3, 7);
    text->spinner = Spinner{};
    UseText(std::string(static_cast<size_t>(c.chunks) * kChunkSize, 'x'));
    ASSERT_TRUE(BuildTable(*c.profile));
    std::string row = console.screen.RowText(25);
    EXPECT_EQ(row.substr(0, 37), "Building Page Index, Please wait ... ");
    EXPECT_EQ(console.screen.At(25, 1).attribute, 7);
    EXPECT_EQ(row.substr(static_cast<size_t>(c.profile->tableSpinnerColumn) - 1, 1), c.spinnerCell);
    if (c.profile->pager) {
      EXPECT_EQ(console.screen.cursorRow, 25);
      EXPECT_EQ(console.screen.cursorColumn, c.profile->tableSpinnerColumn);
    } else {
      EXPECT_EQ(console.screen.cursorRow, 3);
      EXPECT_EQ(console.screen.cursorColumn, 7);
    }
  }
  // The message was pushed out to the terminal.
  EXPECT_GT(terminal.presents, 0);
}

TEST_F(BlockTableTest, ThePassRestartsTheSpinnerIndexButNotItsCounter) {
  // A scan left the counter part-way: the pass's first character comes
  // after 32 - 30 chunks, and it is "\" again.
  text->spinner = Spinner{30, 3};
  UseText(std::string(size_t{2} * kChunkSize, 'x'));
  Build(kConcordScreen);
  EXPECT_EQ(console.screen.At(25, 38).character, '\\');
  EXPECT_EQ(text->spinner.counter, 0);
}

TEST(StepSpinner, ShowsTheNextCharacterEveryPeriodBlocks) {
  Console console;
  ConcordStoreScreen screen{console};
  PagedText text;
  text.events = &screen;
  std::string shown;
  for (int chunk = 1; chunk <= 40; ++chunk) {
    StepSpinner(text, StoreWork::kWordScan, 1);
    if (chunk % 8 == 0) shown += static_cast<char>(console.screen.At(1, 75).character);
    if (chunk == 7) {
      EXPECT_EQ(console.screen.At(1, 75).character, ' ');
    }
  }
  EXPECT_EQ(shown, "\\|/-\\");
  EXPECT_EQ(console.screen.At(1, 75).attribute, 7);
}

TEST_F(BlockTableTest, AReadErrorClosesTheFileAndFails) {
  // The text is shorter than the length start-up took, as when it was cut
  // meanwhile: the last read comes up short.
  UseText(std::string(size_t{3} * kChunkSize, 'x'));
  text->textLength += 10;
  int freeHandle = LowestFreeHandle();
  EXPECT_FALSE(BuildTable(kFolioScreen));
  EXPECT_EQ(LowestFreeHandle(), freeHandle);
  // The cause stays for start-up's message.
  EXPECT_EQ(console.files.FailureText(), "Unexpected end of file");

  // A text that cannot be opened leaves no handle: the pass fails at its
  // first read.
  text->textFileName = dir.File("gone.txt");
  EXPECT_FALSE(OpenText(*text, console.files));
  EXPECT_FALSE(BuildTable(kConcordScreen));
  EXPECT_EQ(console.files.FailureText(), "Bad file descriptor");
}

TEST_F(BlockTableTest, BinaryAndZeroBytesAreOrdinaryLineBytes) {
  MadeText made;
  std::string binary;
  for (int c = 0; c < 256; ++c) {
    if (c != '\r' && c != '\n') binary.push_back(static_cast<char>(c));
  }
  for (int i = 0; i < 300; ++i) made.Add(binary + std::string(3, '\0'), "\r\n");
  UseText(made.bytes);
  Build();
  ExpectTableOf(made, 2, 60 / 24);
}

TEST(FindLineEnd, AgreesWithAByteByByteSearch) {
  // Bytes near CR and LF in value, and the high bytes, are the ones a
  // word-at-a-time test could mistake.
  const char alphabet[] = {'\r', '\n', '\x0C', '\x0E', '\x09', '\x0B', '\x8D', '\x8A', 'a', '\0'};
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    std::string chunk(random() % 40, 'x');
    for (char& c : chunk) {
      if (random() % 4 == 0) c = alphabet[random() % sizeof alphabet];
    }
    for (size_t pos = 0; pos <= chunk.size(); ++pos) {
      size_t expected = pos;
      while (expected < chunk.size() && chunk[expected] != '\r' && chunk[expected] != '\n') {
        ++expected;
      }
      ASSERT_EQ(FindLineEnd(chunk.data(), pos, chunk.size()), expected) << round << " " << pos;
    }
  }
}

}  // namespace
