// The block loader: what each row of the line buffer holds after a load,
// and the end of the program on a read error.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "console/text_screen.h"
#include "store/paged_text.h"
#include "tests/store/store_fixture.h"

namespace {

const std::string kBlankRow(kRowLength, ' ');
const std::string kZeroRow(kRowLength, '\0');

class BlockLoaderTest : public StoreTest {
 protected:
  void BuildAndLoad(const std::string& bytes, int block = 1) {
    UseText(bytes);
    Build();
    Load(kFolioScreen, block);
  }
  std::string Row(int page, int row) const {
    return std::string(text->lineBuffer.RowText(page, row));
  }
  // Line n (0-based) of the load as page and row.
  std::string LineRow(int n) const { return Row(n / kLinesPerPage, n % kLinesPerPage); }

  // Every row 24 keeps its zero bytes, whatever was loaded.
  void ExpectRows24Zero() const {
    for (int page = 0; page < kBufferPages; ++page) {
      EXPECT_EQ(Row(page, kRowsPerPage - 1), kZeroRow) << "page " << page;
    }
  }
};

TEST_F(BlockLoaderTest, RowsHoldTheFirst128CharactersBlankPadded) {
  const std::string exact(128, 'e');
  const std::string longer = std::string(128, 'f') + "g";
  const std::string veryLong = "h" + std::string(3 * kChunkSize + 100, 'i') + "j";
  std::string bytes =
      exact + "\r\n" + longer + "\r\n" + "\r\n" + veryLong + "\r\n" + "tab\there\x01\r\n";
  BuildAndLoad(bytes);
  EXPECT_EQ(LineRow(0), exact);
  EXPECT_EQ(LineRow(1), std::string(128, 'f'));
  EXPECT_EQ(LineRow(2), kBlankRow);
  EXPECT_EQ(LineRow(3), RowOf(veryLong));
  EXPECT_EQ(LineRow(4), RowOf("tab\there\x01"));
  for (int n = 5; n < kBufferLines; ++n) ASSERT_EQ(LineRow(n), kBlankRow) << "line " << n;
  ExpectRows24Zero();
}

TEST_F(BlockLoaderTest, EveryLineEndCutsALineAndNoneIsStored) {
  // CR LF, LF, CR, then an LF after CR LF and a CR after an LF, each of
  // which ends an empty line; a final line without an end is kept.
  BuildAndLoad("a\r\nb\nc\rd\r\n\ne\n\rlast");
  const char* expected[] = {"a", "b", "c", "d", "", "e", "", "last"};
  for (int n = 0; n < 8; ++n) EXPECT_EQ(LineRow(n), RowOf(expected[n])) << "line " << n;
  EXPECT_EQ(LineRow(8), kBlankRow);
}

TEST_F(BlockLoaderTest, ACrEndingAChunkSkipsTheLfThatStartsTheNext) {
  for (std::string ending : {"\r\n", "\r"}) {
    SCOPED_TRACE(ending.size() == 2 ? "CR LF" : "CR alone");
    // The CR of line 1 is the last byte of the first chunk.
    std::string first(kChunkSize - 1, 'a');
    BuildAndLoad(first + ending + "next\r\n\nafter an empty line\r\n");
    EXPECT_EQ(LineRow(0), RowOf(first));
    EXPECT_EQ(LineRow(1), RowOf("next"));
    EXPECT_EQ(LineRow(2), kBlankRow);
    EXPECT_EQ(LineRow(3), RowOf("after an empty line"));
    EXPECT_EQ(LineRow(4), kBlankRow);
  }
}

TEST_F(BlockLoaderTest, AFullLoadIsABlockAndThePageAfterIt) {
  MadeText made = NumberedLines(600);
  BuildAndLoad(made.bytes, 2);
  for (int n = 0; n < kBufferLines; ++n) {
    ASSERT_EQ(LineRow(n), RowOf("line " + std::to_string(241 + n))) << "line " << n;
  }
  ExpectRows24Zero();
}

TEST_F(BlockLoaderTest, TheShortLastBlockLeavesBlankRows) {
  // 250 lines: block 2 holds lines 241..250 on rows 0..9 of page 0.
  MadeText made = NumberedLines(250);
  BuildAndLoad(made.bytes, 1);  // first fill every row with text
  Load(kFolioScreen, 2);
  for (int n = 0; n < 10; ++n) EXPECT_EQ(LineRow(n), RowOf("line " + std::to_string(241 + n)));
  for (int n = 10; n < kBufferLines; ++n) ASSERT_EQ(LineRow(n), kBlankRow) << "line " << n;
  ExpectRows24Zero();
}

TEST_F(BlockLoaderTest, TheBlockBeforeAShortLastBlockEndsWithItsLines) {
  MadeText made = NumberedLines(250);
  BuildAndLoad(made.bytes, 1);
  // Page 10 holds lines 241..250, then blanks up to its row 23.
  for (int r = 0; r < 10; ++r) EXPECT_EQ(Row(10, r), RowOf("line " + std::to_string(241 + r)));
  for (int r = 10; r < kLinesPerPage; ++r) EXPECT_EQ(Row(10, r), kBlankRow);
}

TEST_F(BlockLoaderTest, TheEmptyLastBlockOf480LinesReadsNothing) {
  MadeText made = NumberedLines(480);
  BuildAndLoad(made.bytes, 1);
  ASSERT_EQ(text->lastBlock, 3);
  // Nothing is read: even without a handle to read through there is no
  // error.
  text->textFile.Reset();
  Load(kFolioScreen, 3);
  for (int n = 0; n < kBufferLines; ++n) ASSERT_EQ(LineRow(n), kBlankRow) << "line " << n;
  ExpectRows24Zero();
}

TEST_F(BlockLoaderTest, ABlockPastTheLastDoesNothing) {
  MadeText made = NumberedLines(30);
  BuildAndLoad(made.bytes, 1);
  LineBuffer before = text->lineBuffer;
  text->textFile.Reset();
  for (int k : {2, 99, 0, -3}) {
    EXPECT_EQ(ExitCodeOf([&] { Load(kFolioScreen, k); }), -1) << k;
  }
  EXPECT_EQ(text->lineBuffer.bytes, before.bytes);
}

TEST_F(BlockLoaderTest, BinaryAndZeroBytesAreStoredUnchanged) {
  std::string binary;
  for (int c = 0; c < 256; ++c) {
    if (c != '\r' && c != '\n') binary.push_back(static_cast<char>(c));
  }
  // 254 bytes: the first 128 reach the row, zero byte first.
  BuildAndLoad(binary + "\r\n" + std::string(5, '\0') + "\r\n");
  EXPECT_EQ(LineRow(0), binary.substr(0, kRowLength));
  EXPECT_EQ(LineRow(1), RowOf(std::string(5, '\0')));
}

TEST_F(BlockLoaderTest, TheLoadStopsAfter264Lines) {
  // A load never reads far past its 264 lines: the file may be cut there.
  MadeText made = NumberedLines(2000);
  BuildAndLoad(made.bytes, 1);
  int64_t end = made.StartOf(kBufferLines + 1);
  std::filesystem::resize_file(text->textFileName, static_cast<uintmax_t>(end + kChunkSize));
  EXPECT_EQ(ExitCodeOf([&] { Load(kFolioScreen, 1); }), -1);
  EXPECT_EQ(Row(10, 23), RowOf("line 264"));
}

class ShortenedText : public BlockLoaderTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ShortenedText, AReadErrorEndsTheProgram) {
  const bool pager = GetParam();
  const ProgramScreen& profile = pager ? kFolioScreen : kConcordScreen;
  MadeText made = NumberedLines(1000);
  UseText(made.bytes);
  Build(profile);
  PrintAt(console.screen, "left on screen", 5, 1, 7);
  // The text is cut after the table was built, in block 2.
  std::filesystem::resize_file(text->textFileName, static_cast<uintmax_t>(made.StartOf(300)));
  int freeHandle = LowestFreeHandle();
  EXPECT_EQ(ExitCodeOf([&] { Load(profile, 2); }), 1);
  EXPECT_EQ(LowestFreeHandle(), freeHandle);
  const std::string message = "Unexpected File Read Error";
  if (pager) {
    EXPECT_EQ(console.screen.RowText(1), message + std::string(80 - message.size(), ' '));
    EXPECT_EQ(console.screen.At(1, 1).attribute, 7);
    EXPECT_EQ(console.screen.RowText(5), std::string(80, ' '));
    EXPECT_EQ(Output(), "");
  } else {
    // Standard output is a file here: nothing of the error goes there.
    EXPECT_EQ(Output(), "");
    EXPECT_EQ(console.screen.RowText(5).substr(0, 14), "left on screen");
    // With standard output on the terminal, the message is written there.
    console.io.outIsTerminal = true;
    MoveCursor(console.screen, 7, 1);
    EXPECT_EQ(ExitCodeOf([&] { Load(profile, 2); }), 1);
    EXPECT_EQ(console.screen.RowText(7).substr(0, message.size()), message);
    console.io.outIsTerminal = false;
  }
  // Standard error gets the name and the cause, whatever the program.
  const ProgramExit exit = ExitOf([&] { Load(profile, 2); });
  EXPECT_EQ(exit.errorText, text->textFileName + ": Read error: Unexpected end of file\n");

  // A text removed since is still the file held open, cut as it is: the
  // same report. A load without a handle to read through fails too.
  std::filesystem::remove(text->textFileName);
  const ProgramExit removed = ExitOf([&] { Load(profile, 2); });
  EXPECT_EQ(removed.code, 1);
  EXPECT_EQ(removed.errorText, text->textFileName + ": Read error: Unexpected end of file\n");
  text->textFile.Reset();
  const ProgramExit none = ExitOf([&] { Load(profile, 1); });
  EXPECT_EQ(none.code, 1);
  EXPECT_EQ(none.errorText, text->textFileName + ": Read error: Bad file descriptor\n");
}

// Where the cut text is shown (Folio), a load that meets the text's end
// early keeps the lines it read, blanks the rest and counts the cut; a
// read that fails otherwise still throws.
TEST_F(BlockLoaderTest, AShownTextCutShortLoadsWhatIsLeft) {
  MadeText made = NumberedLines(1000);
  UseText(made.bytes);
  Build();
  text->showsCutText = true;
  // Cut in the middle of line 300, in block 2.
  std::filesystem::resize_file(text->textFileName, static_cast<uintmax_t>(made.StartOf(300) + 3));
  EXPECT_EQ(ExitCodeOf([&] { Load(kFolioScreen, 2); }), -1);
  EXPECT_EQ(text->textCuts, 1);
  EXPECT_EQ(Row(0, 0), RowOf("line 241"));
  EXPECT_EQ(Row(2, 10), RowOf("line 299"));
  EXPECT_EQ(Row(2, 11), RowOf("lin"));
  EXPECT_EQ(Row(2, 12), RowOf(""));
  EXPECT_EQ(Row(10, 23), RowOf(""));
  // Block 1 lies wholly before the cut: no cut is met.
  EXPECT_EQ(ExitCodeOf([&] { Load(kFolioScreen, 1); }), -1);
  EXPECT_EQ(text->textCuts, 1);
  // Without a handle to read through, the load still fails.
  text->textFile.Reset();
  EXPECT_EQ(ExitCodeOf([&] { Load(kFolioScreen, 1); }), 1);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ShortenedText, ::testing::Bool(), [](const auto& paramInfo) {
  return paramInfo.param ? "Folio" : "Concord";
});

TEST_F(BlockLoaderTest, OffsetsPast2GiB) {
  // A sparse text: one line of zero bytes 2 GiB long, then 599 short lines.
  // The table is the one the pass gives (reading 2 GiB here would be slow).
  const int64_t firstLineEnd = kIndexableLength + 100;
  MadeText rest;
  for (int i = 2; i <= 600; ++i) rest.Add("line " + std::to_string(i), "\r\n");
  std::string name = dir.File("huge.txt");
  int handle = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(handle, 0);
  std::string tail = "\r\n" + rest.bytes;
  ASSERT_EQ(pwrite(handle, tail.data(), tail.size(), firstLineEnd),
            static_cast<ssize_t>(tail.size()));
  close(handle);
  text->textFileName = name;
  ASSERT_TRUE(OpenText(*text, console.files));
  text->textLength = firstLineEnd + static_cast<int64_t>(tail.size());
  text->lastBlock = 3;
  text->lastPage = 5;
  text->blockTable.assign(5, 0);
  text->blockTable[2] = firstLineEnd + 2 + rest.StartOf(240);
  text->blockTable[3] = firstLineEnd + 2 + rest.StartOf(480);
  text->blockTable[4] = text->textLength;

  Load(kFolioScreen, 2);
  EXPECT_EQ(LineRow(0), RowOf("line 241"));
  EXPECT_EQ(LineRow(263), RowOf("line 504"));

  // The scan's file pass reads from past 2 GiB as well.
  ViewPosition view{2, 0, 0};
  int highlightRow = 0;
  int leftColumn = 1;
  ScanForward(*text, console.files, "line 590", false, view, highlightRow, leftColumn);
  EXPECT_EQ(view, (ViewPosition{3, 4, 0}));
  EXPECT_EQ(highlightRow, 14);

  // Such a text is never offered an index file.
  text->lastBlock = 7;
  terminal.keys = {'Y'};
  EXPECT_FALSE(SaveIndexFile(*text, console.files, ViewPosition{}));
  EXPECT_TRUE(terminal.shownAtKey.empty());
}

}  // namespace
