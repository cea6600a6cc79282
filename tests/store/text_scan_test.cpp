// The forward scan: Folio's line profile and Concord's word profile, in the
// loaded block and through the file pass.

#include <gtest/gtest.h>

#include <map>

#include "console/text_screen.h"
#include "store/paged_text.h"
#include "tests/store/store_fixture.h"

namespace {

// Lines "filler 1", "filler 2", ... with the given lines replaced.
MadeText Book(int lines, const std::map<int, std::string>& special = {}) {
  MadeText made;
  for (int i = 1; i <= lines; ++i) {
    auto it = special.find(i);
    made.Add(it != special.end() ? it->second : "filler " + std::to_string(i), "\r\n");
  }
  return made;
}

// Two full blocks, then block 3 in which line holds the first byte at
// offset at from the block's start, and a few more lines after it.
MadeText BlockThreeWithLineAt(int64_t at, const std::string& line) {
  MadeText made = Book(480);
  const int64_t blockStart = static_cast<int64_t>(made.bytes.size());
  auto used = [&] { return static_cast<int64_t>(made.bytes.size()) - blockStart; };
  while (at - used() > 64) made.Add(std::string(30, 'f'), "\r\n");
  made.Add(std::string(static_cast<size_t>(at - used() - 2), 'f'), "\r\n");
  made.Add(line, "\r\n");
  for (int i = 0; i < 20; ++i) made.Add("tail", "\r\n");
  return made;
}

class ScanTest : public StoreTest {
 protected:
  void Open(const MadeText& made) {
    UseText(made.bytes);
    Build();
    Load(kFolioScreen, 1);
    text->spinner = Spinner{};
    ClearScreen(console.screen);
    PrintAt(console.screen, "status line", 25, 1, 15);
  }
  void Scan(std::string_view pattern, bool ignoreCase = false) {
    ScanForward(*text, console.files, pattern, ignoreCase, view, highlightRow, leftColumn);
  }
  // The line (1-based) that row r of page p of the loaded block holds.
  std::string Row(int p, int r) const { return std::string(text->lineBuffer.RowText(p, r)); }
  // Checks that the line buffer holds the given block of a Book text.
  void ExpectLoaded(int block) const {
    EXPECT_EQ(Row(0, 0), RowOf("filler " + std::to_string(kLinesPerBlock * (block - 1) + 1)));
  }

  ViewPosition view;
  int highlightRow = 0;
  int leftColumn = 6;
};

const std::string kLineMessage = "Scanning . . . " + std::string(65, ' ');

TEST_F(ScanTest, AFindInTheLoadedBlock) {
  Open(Book(600, {{50, "a needle here"}}));
  Scan("needle");
  EXPECT_EQ(view, (ViewPosition{1, 2, 0}));
  EXPECT_EQ(highlightRow, 2);
  EXPECT_EQ(leftColumn, 1);
  EXPECT_EQ(Row(2, 1), RowOf("a needle here"));
  EXPECT_EQ(console.screen.RowText(25), kLineMessage);
  EXPECT_EQ(console.screen.At(25, 1).attribute, 7);
}

TEST_F(ScanTest, AFindSeveralBlocksOn) {
  // Line 2,000 is row 7 of page 3 of block 9.
  Open(Book(3000, {{2000, "the needle"}}));
  Scan("needle");
  EXPECT_EQ(view, (ViewPosition{9, 3, 0}));
  EXPECT_EQ(highlightRow, 8);
  EXPECT_EQ(Row(3, 7), RowOf("the needle"));
}

TEST_F(ScanTest, TheFilePassShowsTheSpinnerEveryEighthBlock) {
  // Blocks 2 to 13 go through the file pass; the eighth shows "\" and the
  // message is not shown again, since no block became a candidate.
  Open(Book(3000));
  Scan("needle");
  EXPECT_EQ(console.screen.RowText(25),
            kLineMessage.substr(0, 15) + "\\" + kLineMessage.substr(16));
  EXPECT_EQ(console.screen.cursorRow, 25);
  EXPECT_EQ(console.screen.cursorColumn, 16);
  EXPECT_EQ(text->spinner.counter, 4);
}

TEST_F(ScanTest, RepeatRightAfterAFindAndAfterAnotherKey) {
  Open(Book(600, {{50, "needle one"}, {51, "needle two"}, {300, "needle three"}}));
  Scan("needle");
  ASSERT_EQ(highlightRow, 2);
  // The pager marks the find as drawn; a Repeat goes on below it.
  highlightRow = -highlightRow;
  Scan("needle");
  EXPECT_EQ(view, (ViewPosition{1, 2, 0}));
  EXPECT_EQ(highlightRow, 3);
  highlightRow = -highlightRow;
  Scan("needle");
  EXPECT_EQ(view, (ViewPosition{2, 2, 0}));
  EXPECT_EQ(highlightRow, 12);
  // After any other key the scan starts at the top line of the screen,
  // that line included.
  view = ViewPosition{1, 2, 1};
  highlightRow = 0;
  Scan("needle");
  EXPECT_EQ(view, (ViewPosition{1, 2, 0}));
  EXPECT_EQ(highlightRow, 2);
}

TEST_F(ScanTest, RepeatAfterAFindOnRow23OfPage9GoesToTheNextBlock) {
  // Line 289 is row 0 of page 2 of block 2.
  Open(Book(700, {{240, "needle at the end"}, {289, "needle later"}}));
  Scan("needle");
  ASSERT_EQ(view, (ViewPosition{1, 9, 0}));
  ASSERT_EQ(highlightRow, 24);
  highlightRow = -24;
  Scan("needle");
  EXPECT_EQ(view, (ViewPosition{2, 2, 0}));
  EXPECT_EQ(highlightRow, 1);
}

TEST_F(ScanTest, RepeatAfterTheLastFindKeepsTheViewAndItsBlock) {
  Open(Book(700, {{240, "needle at the end"}}));
  Scan("needle");
  ASSERT_EQ(view, (ViewPosition{1, 9, 0}));
  highlightRow = -24;
  leftColumn = 11;
  Scan("needle");
  EXPECT_EQ(view, (ViewPosition{1, 9, 0}));
  EXPECT_EQ(highlightRow, 0);
  EXPECT_EQ(leftColumn, 11);
  // The scan ran into block 2 and loaded it; block 1 is back.
  ExpectLoaded(1);
}

// Line 176,400 fills block 735; block 736, the last, is empty. A repeat
// after the find on that line goes through the empty block, finds
// nothing, and leaves the view and the buffer as they were.
TEST_F(ScanTest, RepeatAfterAFindOnTheLastLineOfTheTextFindsNothing) {
  MadeText made;
  for (int i = 1; i < kMaxLines; ++i) made.Add("x", "\r\n");
  made.Add("needle", "\r\n");
  Open(made);
  view = ViewPosition{kMaxBlocks, 9, 0};
  Load(kFolioScreen, kMaxBlocks);
  Scan("needle");
  ASSERT_EQ(view, (ViewPosition{kMaxBlocks, 9, 0}));
  ASSERT_EQ(highlightRow, 24);
  const std::string status = "status line" + std::string(69, '.');
  PrintAt(console.screen, status, 25, 1, 15);
  LineBuffer before = text->lineBuffer;
  highlightRow = -24;
  EXPECT_FALSE(ScanForward(*text, console.files, "needle", false, view, highlightRow, leftColumn));
  EXPECT_EQ(text->lastBlock, kMaxBlocks + 1);
  EXPECT_EQ(view, (ViewPosition{kMaxBlocks, 9, 0}));
  EXPECT_EQ(text->lineBuffer.bytes, before.bytes);
}

TEST_F(ScanTest, AnOccurrenceAcrossAWindowBoundaryIsFound) {
  // "needle" covers bytes 4,093 to 4,098 of block 3: the second window sees
  // it through the tail carried from the first.
  MadeText made = BlockThreeWithLineAt(kChunkSize - 3, "needle across");
  Open(made);
  ASSERT_EQ(made.bytes.substr(static_cast<size_t>(text->blockTable[3]) + kChunkSize - 3, 6),
            "needle");
  Scan("needle");
  ASSERT_EQ(view.block, 3);
  EXPECT_EQ(Row(view.pageGroup, highlightRow - 1), RowOf("needle across"));
}

// The candidate block in which nothing is found does not keep the view:
// the reader stays where the scan began.
TEST_F(ScanTest, AnOccurrenceOnlyPastColumn128KeepsTheViewWhereTheScanBegan) {
  Open(Book(700, {{500, std::string(200, 'a') + "needle"}}));
  view = ViewPosition{1, 4, 7};
  EXPECT_FALSE(ScanForward(*text, console.files, "needle", false, view, highlightRow, leftColumn));
  EXPECT_EQ(view, (ViewPosition{1, 4, 7}));
  EXPECT_EQ(highlightRow, 0);
  EXPECT_EQ(leftColumn, 6);
  ExpectLoaded(1);
}

TEST_F(ScanTest, NothingFoundKeepsTheViewAndShowsNoFind) {
  Open(Book(700));
  view = ViewPosition{2, 4, 7};
  Load(kFolioScreen, 2);
  Scan("needle");
  EXPECT_EQ(view, (ViewPosition{2, 4, 7}));
  EXPECT_EQ(highlightRow, 0);
  EXPECT_EQ(leftColumn, 6);
  ExpectLoaded(2);
  EXPECT_EQ(console.screen.RowText(25), kLineMessage);
}

// ---- The backward scan: the mirror of the forward one.

struct BackwardCase {
  const char* name;
  std::map<int, std::string> lines;  // of a book of 1,700 lines (8 blocks)
  ViewPosition start;
  int startHighlight;  // a find shown (negative), or 0
  bool found;
  ViewPosition want;  // the view after the scan
  int wantHighlight;
};

class BackwardScanTest : public ScanTest, public ::testing::WithParamInterface<BackwardCase> {};

TEST_P(BackwardScanTest, FindsTheNearestLineBeforeTheView) {
  const BackwardCase& c = GetParam();
  Open(Book(1700, c.lines));
  view = c.start;
  highlightRow = c.startHighlight;
  Load(kFolioScreen, view.block);
  const bool found =
      ScanBackward(*text, console.files, "needle", true, view, highlightRow, leftColumn);
  EXPECT_EQ(found, c.found);
  EXPECT_EQ(view, c.want);
  EXPECT_EQ(highlightRow, c.wantHighlight);
  EXPECT_EQ(leftColumn, c.found ? 1 : 6);
  auto lineText = [&](int line) {
    auto it = c.lines.find(line);
    return it != c.lines.end() ? it->second : "filler " + std::to_string(line);
  };
  // The line buffer holds the block that the view names.
  EXPECT_EQ(Row(0, 0), RowOf(lineText((view.block - 1) * kLinesPerBlock + 1)));
  if (c.found) {
    const int line =
        (view.block - 1) * kLinesPerBlock + view.pageGroup * kLinesPerPage + highlightRow;
    EXPECT_EQ(Row(view.pageGroup, highlightRow - 1), RowOf(lineText(line)));
  }
}

// Line n (1-based) is row (n - 1) % 24 of page ((n - 1) % 240) / 24 of
// block (n - 1) / 240 + 1.
const BackwardCase kBackwardCases[] = {
    {"InTheLoadedBlockAboveTheView", {{50, "needle a"}}, {1, 5, 3}, 0, true, {1, 2, 0}, 2},
    {"TheNearestOfTwo", {{50, "needle a"}, {100, "needle b"}}, {1, 5, 3}, 0, true, {1, 4, 0}, 4},
    {"TheTopLineIsNotIncluded",
     {{124, "needle top"}, {30, "needle x"}},
     {1, 5, 3},
     0,
     true,
     {1, 1, 0},
     6},
    {"TheLineAboveTheTopIsIncluded", {{123, "needle top"}}, {1, 5, 3}, 0, true, {1, 5, 0}, 3},
    {"SeveralBlocksBack", {{300, "needle far"}}, {7, 2, 5}, 0, true, {2, 2, 0}, 12},
    {"IgnoresCase", {{300, "NEEDLE far"}}, {7, 2, 5}, 0, true, {2, 2, 0}, 12},
    {"FromPageGroup10", {{240, "needle end"}}, {1, 10, 0}, 0, true, {1, 9, 0}, 24},
    {"RightAfterAFindGoesOnFromTheRowAbove",
     {{50, "needle a"}, {51, "needle b"}},
     {1, 2, 0},
     -3,
     true,
     {1, 2, 0},
     2},
    {"RightAfterAFindOnRow0OfPage0GoesToTheBlockBefore",
     {{200, "needle a"}, {241, "needle b"}},
     {2, 0, 0},
     -1,
     true,
     {1, 8, 0},
     8},
    {"PastColumn128IsNoFindAndTheScanGoesOn",
     {{30, "needle first"}, {500, std::string(200, 'a') + "needle"}},
     {4, 0, 0},
     0,
     true,
     {1, 1, 0},
     6},
    {"NothingKeepsTheView", {{900, "needle below"}}, {3, 4, 7}, 0, false, {3, 4, 7}, 0},
    {"AtTheFirstLineThereIsNothingBefore",
     {{1, "needle first"}},
     {1, 0, 0},
     0,
     false,
     {1, 0, 0},
     0},
    {"AFindOnTheFirstLineIsTheLast", {{1, "needle first"}}, {1, 0, 0}, -1, false, {1, 0, 0}, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, BackwardScanTest, ::testing::ValuesIn(kBackwardCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(ScanTest, BackwardAcrossAWindowBoundaryAndWithTheSpinner) {
  MadeText made = BlockThreeWithLineAt(kChunkSize - 3, "needle across");
  for (int i = 0; i < 2500; ++i) made.Add("more", "\r\n");
  Open(made);
  ASSERT_GE(text->lastBlock, 13);
  view = ViewPosition{13, 0, 0};
  Load(kFolioScreen, 13);
  ASSERT_TRUE(ScanBackward(*text, console.files, "needle", false, view, highlightRow, leftColumn));
  EXPECT_EQ(view.block, 3);
  EXPECT_EQ(Row(view.pageGroup, highlightRow - 1), RowOf("needle across"));

  // The line above the view is the last of block 12, which is loaded and
  // tested; blocks 11 down to 1 go through the file pass and hold nothing:
  // the eighth of them turns the spinner, in the cell of the forward scan.
  text->spinner = Spinner{};
  view = ViewPosition{13, 0, 0};
  highlightRow = 0;
  Load(kFolioScreen, 13);
  EXPECT_FALSE(
      ScanBackward(*text, console.files, "haystack", false, view, highlightRow, leftColumn));
  EXPECT_EQ(console.screen.RowText(25),
            kLineMessage.substr(0, 15) + "\\" + kLineMessage.substr(16));
  EXPECT_EQ(console.screen.cursorRow, 25);
  EXPECT_EQ(console.screen.cursorColumn, 16);
  EXPECT_EQ(text->spinner.counter, 3);
  EXPECT_EQ(view, (ViewPosition{13, 0, 0}));
  // Block 13 is loaded again: its lines are all "more".
  EXPECT_EQ(Row(0, 0), RowOf("more"));
}

TEST_F(ScanTest, AQuestionMarkPassesTheFirstRowTested) {
  Open(Book(700));
  view = ViewPosition{1, 3, 5};
  Scan("?");
  EXPECT_EQ(view, (ViewPosition{1, 3, 0}));
  EXPECT_EQ(highlightRow, 6);
}

TEST_F(ScanTest, IgnoreCaseComparesOnlyTheLettersAToZ) {
  Open(Book(700, {{30, "An Apple a day"}, {40, "caf\xE9"}, {600, "APPLE pie"}}));
  Scan("aPPle", true);
  EXPECT_EQ(view, (ViewPosition{1, 1, 0}));
  EXPECT_EQ(highlightRow, 6);
  // The file pass compares the same way.
  highlightRow = -highlightRow;
  Scan("aPPle", true);
  EXPECT_EQ(view, (ViewPosition{3, 4, 0}));
  EXPECT_EQ(highlightRow, 24);

  view = ViewPosition{};
  Scan("aPPle", false);
  EXPECT_EQ(highlightRow, 0);
  EXPECT_EQ(view, (ViewPosition{}));
  Scan("CAF\xC9", true);
  EXPECT_EQ(highlightRow, 0);
  Scan("CAF\xE9", true);
  EXPECT_EQ(highlightRow, 16);
}

TEST_F(ScanTest, PageTenAndRows24AreNeverTested) {
  // Line 241 stands in page 10 of block 1, but the find is in block 2.
  Open(Book(700, {{241, "needle"}}));
  Scan("needle");
  EXPECT_EQ(view, (ViewPosition{2, 0, 0}));
  EXPECT_EQ(highlightRow, 1);
  // Only the zero bytes of rows 24 hold a zero byte.
  view = ViewPosition{};
  Scan(std::string(1, '\0'));
  EXPECT_EQ(highlightRow, 0);
}

// Letters and digits make words, in CP437 the PC's accented and Greek
// letters too; punctuation, symbols and box drawing end them, and any
// occurrence in the row may be the one that stands alone.
TEST(WholeWordInRow, SomeOccurrenceStandsAloneBetweenNonWordCharacters) {
  const std::pair<std::string, bool> cases[] = {
      {"CAT.", true},
      {"the CAT sat", true},
      {"CAT's", true},
      {"bob-CAT", true},
      {"(CAT)", true},
      {"cat", true},
      {"\xFF"
       "CAT",
       true},
      {"CAT\t", true},
      {"_CAT", true},
      {"@CAT", true},
      {"CAT~", true},
      {"CAT[", true},
      {"[CAT]", true},
      {"{CAT}", true},
      {"|CAT|", true},
      {"CAT\x7F", true},
      {"`CAT`", true},
      {"\xB3"
       "CAT"
       "\xBA",
       true},  // box drawing
      {"CATS and CAT", true},
      {"bobcat, CATkin, cat", true},
      {"CAT9", false},
      {"9CAT", false},
      {"CAT\x80", false},  // C cedilla
      {"\xE0"
       "CAT",
       false},             // alpha
      {"CAT\xFD", false},  // superscript two, a number
      {"CATS", false},
      {"bobcat", false},
      {"CATS and bobCAT", false},
  };
  for (const auto& [line, passes] : cases) {
    EXPECT_EQ(WholeWordInRow(RowOf(line), "CAT"), passes) << line;
  }
  // At the very end of the row there is no character after it.
  EXPECT_TRUE(WholeWordInRow(std::string(125, ' ') + "CAT", "CAT"));
  EXPECT_TRUE(WholeWordInRow(RowOf("THEN THE END"), "THE"));
  EXPECT_FALSE(WholeWordInRow(RowOf("THEN THERE"), "THE"));
  EXPECT_FALSE(WholeWordInRow(RowOf("no word"), "CAT"));
  EXPECT_FALSE(WholeWordInRow(RowOf("x"), std::string(129, 'X')));
}

class WordScanTest : public ScanTest {
 protected:
  bool Next(std::string_view word) {
    Show(kConcordScreen);
    return FindNextPage(*text, console.files, word, scanBlock, scanPage);
  }
  // The page numbers on which word stands, as the indexer lists them.
  std::vector<int> Pages(std::string_view word) {
    std::vector<int> pages;
    scanBlock = 1;
    scanPage = 0;
    while (Next(word)) {
      pages.push_back((scanBlock - 1) * kPagesPerBlock + scanPage + 1);
      ++scanPage;
    }
    return pages;
  }
  int scanBlock = 1;
  int scanPage = 0;
};

TEST_F(WordScanTest, ThePagesOnWhichAWordStandsWhole) {
  Open(Book(1500, {{5, "a cat here"},
                   {30, "CAT."},
                   {31, "cat again on page 2"},
                   {500, "CATS only"},
                   {1000, "(Cat)"},
                   {1490, "bobcat"}}));
  EXPECT_EQ(Pages("CAT"), (std::vector<int>{1, 2, 42}));
  EXPECT_EQ(console.screen.RowText(1).substr(59, 15), "Scanning . . . ");
  EXPECT_EQ(console.screen.At(1, 60).attribute, 7);
}

TEST_F(WordScanTest, MessageAndSpinnerOnRow1WithTheCursorLeftAlone) {
  Open(Book(3000, {{2990, "CAT"}}));
  MoveCursor(console.screen, 2, 3);
  ASSERT_TRUE(Next("CAT"));
  EXPECT_EQ(scanBlock, 13);
  EXPECT_EQ(console.screen.At(1, 75).character, '\\');
  EXPECT_EQ(console.screen.cursorRow, 2);
  EXPECT_EQ(console.screen.cursorColumn, 3);
}

TEST_F(WordScanTest, StartingOnPage10StartsAtTheNextBlock) {
  Open(Book(500, {{3, "CAT"}, {260, "CAT"}}));
  scanBlock = 1;
  scanPage = 10;
  ASSERT_TRUE(Next("CAT"));
  EXPECT_EQ(scanBlock, 2);
  EXPECT_EQ(scanPage, 0);

  // Past the last block nothing is shown and nothing is found.
  ClearScreen(console.screen);
  LineBuffer before = text->lineBuffer;
  scanBlock = 3;
  scanPage = 10;
  EXPECT_FALSE(Next("CAT"));
  EXPECT_EQ(scanBlock, 4);
  EXPECT_EQ(scanPage, 0);
  EXPECT_EQ(console.screen.RowText(1), std::string(kScreenColumns, ' '));
  EXPECT_EQ(text->lineBuffer.bytes, before.bytes);
}

TEST_F(WordScanTest, OnlyAWordOf41CharactersCanSpanAWindowBoundary) {
  const std::string word41(41, 'Q');
  const std::string word42(42, 'Q');
  struct Case {
    int64_t at;  // where the word begins, from the start of block 3
    const std::string& word;
    bool found;
  };
  for (const Case& c : {Case{kChunkSize - 40, word41, true}, Case{kChunkSize - 41, word42, false},
                        Case{kChunkSize - 40, word42, true}}) {
    SCOPED_TRACE(std::to_string(c.word.size()) + " at " + std::to_string(c.at));
    Open(BlockThreeWithLineAt(c.at, c.word));
    scanBlock = 1;
    scanPage = 0;
    EXPECT_EQ(Next(c.word), c.found);
    if (c.found) {
      EXPECT_EQ(scanBlock, 3);
    }
  }
}

TEST_F(WordScanTest, Row24IsTestedButPage10IsNot) {
  // "?" stands whole only where the character after it is no letter: in
  // no text row here, but in the zero bytes of row 24.
  MadeText made;
  for (int i = 0; i < 600; ++i) made.Add("xx", "\r\n");
  Open(made);
  scanPage = 3;
  ASSERT_TRUE(Next("?"));
  EXPECT_EQ(scanBlock, 1);
  EXPECT_EQ(scanPage, 3);

  Open(Book(700, {{241, "CAT"}}));
  scanBlock = 1;
  scanPage = 0;
  ASSERT_TRUE(Next("CAT"));
  EXPECT_EQ(scanBlock, 2);
  EXPECT_EQ(scanPage, 0);
}

TEST_F(WordScanTest, ACandidateWithoutAWholeWordLeavesTheStartAtItsBlock) {
  Open(Book(700, {{500, "CATS"}}));
  EXPECT_FALSE(Next("CAT"));
  EXPECT_EQ(scanBlock, 3);
  EXPECT_EQ(scanPage, 0);
}

// The steps of the spinner for many blocks at once, which the batch makes
// for every word, against that many steps one by one: the same counter,
// the same character and the same cell, from every counter that the table
// pass (period 32) or a scan may leave.
TEST_F(ScanTest, ManySpinnerStepsAtOnceAreThoseOneByOne) {
  for (int counter = 0; counter < 40; ++counter) {
    for (int blocks = 0; blocks <= 70; ++blocks) {
      SCOPED_TRACE(std::to_string(counter) + " " + std::to_string(blocks));
      ClearScreen(console.screen);
      text->spinner = Spinner{counter, 1};
      Show(kConcordScreen);
      StepSpinner(*text, StoreWork::kWordScan, blocks);
      const Spinner atOnce = text->spinner;
      const std::string cellAtOnce = console.screen.RowText(1).substr(74, 1);
      ClearScreen(console.screen);
      text->spinner = Spinner{counter, 1};
      for (int i = 0; i < blocks; ++i) StepSpinner(*text, StoreWork::kWordScan, 1);
      ASSERT_EQ(atOnce.counter, text->spinner.counter);
      ASSERT_EQ(atOnce.index, text->spinner.index);
      ASSERT_EQ(cellAtOnce, console.screen.RowText(1).substr(74, 1));
    }
  }
}

}  // namespace
