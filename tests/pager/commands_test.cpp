// The command table of the pager, key by key, against the position values,
// the page number shown and the text in the window, across block edges.

#include <optional>
#include <string>
#include <vector>

#include "pager/key_list.h"
#include "pager_fixture.h"

namespace {

// 610 lines: blocks 1 and 2 are full, block 3 holds lines 481 to 610, so
// its last page is page 5 (lines 601 to 610) and the book has 26 pages.
constexpr int kBookLines = 610;

// What screen row k (1 to 24) must show, told from the file's lines: the
// window shows consecutive lines of the text, each whole.
std::string ExpectedRow(const std::vector<std::string>& lines, const ViewPosition& view,
                        int leftColumn, int k) {
  const int lineOfBlock = view.pageGroup * kLinesPerPage + view.row + k - 1;
  size_t index =
      static_cast<size_t>(view.block - 1) * kLinesPerBlock + static_cast<size_t>(lineOfBlock);
  std::string text = index < lines.size() ? lines[index].substr(0, kRowLength) : "";
  text = static_cast<size_t>(leftColumn - 1) >= text.size()
             ? ""
             : text.substr(static_cast<size_t>(leftColumn - 1), kScreenColumns);
  return Trimmed(text);
}

// Whether screen row k is underlined as the last line of a page with the
// line after it shown too (rows is the terminal's, 25 or 24).
bool ExpectedUnderline(const ViewPosition& view, int k, int rows) {
  const int lineOfBlock = view.pageGroup * kLinesPerPage + view.row + k - 1;
  return lineOfBlock % kLinesPerPage == kLinesPerPage - 1 && k < rows - 1;
}

struct CommandCase {
  const char* name;
  ViewPosition start;
  int startColumn;
  std::vector<int> keys;
  ViewPosition want;
  int wantColumn;
  int wantPageNumber;
  // The most recent recorded position, or none when nothing is recorded.
  std::optional<ViewPosition> recorded;
  // The rows the terminal shows: 25, or 24, where a screenful is 23 lines.
  int rows = kScreenRows;
};

class CommandTableTest : public PagerTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandTableTest, MovesTheViewAndShowsIt) {
  const CommandCase& c = GetParam();
  Start(NumberedLines(kBookLines));
  ASSERT_EQ(pager->text.lastBlock, 3);
  ASSERT_EQ(pager->text.lastPage, 5);
  Place(c.start, c.startColumn);
  terminal.rows = c.rows;

  RunKeys(c.keys);

  EXPECT_EQ(View(), c.want);
  EXPECT_EQ(pager->leftColumn, c.wantColumn);
  EXPECT_EQ(ShownPageNumber(), std::to_string(c.wantPageNumber));
  if (c.recorded) {
    EXPECT_EQ(Recorded(1), *c.recorded);
    EXPECT_EQ(Recorded(2).block, 0) << "one position recorded";
  } else {
    EXPECT_TRUE(pager->history.Empty());
  }
  // Every row of the window, so a block that was not loaded shows.
  std::vector<std::string> lines = NumberedLineList(kBookLines);
  for (int k = 1; k <= 24; ++k) {
    EXPECT_EQ(ShownRow(k), ExpectedRow(lines, c.want, c.wantColumn, k)) << "screen row " << k;
    EXPECT_EQ(RowUnderlined(Shown(), k), ExpectedUnderline(c.want, k, c.rows))
        << "screen row " << k;
  }
}

using namespace keys;

const CommandCase kCommandCases[] = {
    // Down and Up across the page groups and the blocks.
    {"DownWithinPage", {1, 0, 0}, 1, {kDown}, {1, 0, 1}, 1, 1, {}},
    {"DownFromGroup9Line23ShowsGroup10", {1, 9, 23}, 1, {kDown}, {1, 10, 0}, 1, 11, {}},
    {"DownFromGroup10LoadsNextBlock", {1, 9, 23}, 1, {kDown, kDown}, {2, 0, 1}, 1, 11, {}},
    {"DownToNextPageInLastBlock", {3, 4, 23}, 1, {kDown}, {3, 5, 0}, 1, 26, {}},
    {"DownAtBottomOfLastPageDoesNothing", {3, 5, 23}, 1, {kDown}, {3, 5, 23}, 1, 27, {}},
    {"DownFromGroup10OfLastBlockDoesNothing", {3, 10, 0}, 1, {kDown}, {3, 10, 0}, 1, 31, {}},
    {"UpWithinPage", {1, 3, 5}, 1, {kUp}, {1, 3, 4}, 1, 4, {}},
    {"UpToPreviousPage", {1, 3, 0}, 1, {kUp}, {1, 2, 23}, 1, 4, {}},
    {"UpFromBlock2Page0Line0LoadsBlock1", {2, 0, 0}, 1, {kUp}, {1, 9, 23}, 1, 11, {}},
    {"UpOnFirstLineDoesNothing", {1, 0, 0}, 1, {kUp}, {1, 0, 0}, 1, 1, {}},
    // PgUp and PgDn keep the row offset.
    {"PgUpOnFirstPageGoesToLine0", {1, 0, 7}, 1, {kPgUp}, {1, 0, 0}, 1, 1, {}},
    {"PgUpKeepsLine", {1, 3, 7}, 1, {kPgUp}, {1, 2, 7}, 1, 3, {}},
    {"PgUpFromPage0LoadsPreviousBlock", {2, 0, 12}, 1, {kPgUp}, {1, 9, 12}, 1, 11, {}},
    {"PgDnKeepsRowOffset", {1, 3, 7}, 1, {kPgDn, kPgDn}, {1, 5, 7}, 1, 6, {}},
    {"PgDnFromGroup9LoadsNextBlock", {1, 9, 7}, 1, {kPgDn}, {2, 0, 7}, 1, 11, {}},
    {"PgDnIntoLastBlock", {2, 9, 3}, 1, {kPgDn}, {3, 0, 3}, 1, 21, {}},
    {"PgDnInLastBlockStopsAtLastPage", {3, 4, 3}, 1, {kPgDn, kPgDn}, {3, 5, 3}, 1, 26, {}},
    // Ctrl+PgDn can leave the view on the blank pages after the last one.
    {"CtrlPgDnIntoLastBlockPastLastPage", {2, 8, 0}, 1, {kCtrlPgDn}, {3, 8, 0}, 1, 29, {}},
    {"PgDnPastLastPageReturnsToLastPage", {2, 8, 4}, 1, {kCtrlPgDn, kPgDn}, {3, 5, 4}, 1, 26, {}},
    {"CtrlPgDnInLastBlockDoesNothing", {3, 2, 4}, 1, {kCtrlPgDn}, {3, 2, 4}, 1, 23, {}},
    {"CtrlPgUpKeepsPageAndLine", {3, 2, 12}, 1, {kCtrlPgUp}, {2, 2, 12}, 1, 14, {}},
    {"CtrlPgUpInFirstBlockDoesNothing", {1, 2, 4}, 1, {kCtrlPgUp}, {1, 2, 4}, 1, 3, {}},
    // End and Home, with and without a recorded position.
    {"EndRecordsAndGoesToLastPage", {1, 2, 5}, 6, {kEnd}, {3, 5, 0}, 6, 26, ViewPosition{1, 2, 5}},
    {"EndOnLastPageRecordsNothing", {3, 5, 6}, 1, {kEnd}, {3, 5, 0}, 1, 26, {}},
    {"EndPastLastPageRecordsNothing", {3, 8, 0}, 1, {kEnd}, {3, 5, 0}, 1, 26, {}},
    {"HomeRecordsAndGoesToFirstPage",
     {2, 3, 4},
     1,
     {kHome},
     {1, 0, 0},
     1,
     1,
     ViewPosition{2, 3, 4}},
    {"HomeOnFirstPageRecordsNothing", {1, 0, 9}, 1, {kHome}, {1, 0, 0}, 1, 1, {}},
    {"HomeAtColumn11OnlyReturnsToColumn1", {2, 3, 4}, 11, {kHome}, {2, 3, 4}, 1, 14, {}},
    {"SecondHomeGoesToFirstPage",
     {2, 3, 4},
     11,
     {kHome, kHome},
     {1, 0, 0},
     1,
     1,
     ViewPosition{2, 3, 4}},
    // Sideways in steps of 5.
    {"LeftAtColumn1DoesNothing", {1, 0, 0}, 1, {kLeft}, {1, 0, 0}, 1, 1, {}},
    {"RightThreeTimes", {1, 0, 0}, 1, {kRight, kRight, kRight}, {1, 0, 0}, 16, 1, {}},
    {"RightThenLeftThreeTimes",
     {1, 0, 0},
     1,
     {kRight, kRight, kRight, kLeft, kLeft, kLeft},
     {1, 0, 0},
     1,
     1,
     {}},
    {"LeftAtColumn6", {1, 0, 0}, 6, {kLeft}, {1, 0, 0}, 1, 1, {}},
    // Align snaps back up to line 15 and forward from line 16.
    {"AlignAtLine15GoesToTopOfSamePage", {1, 2, 15}, 11, {'A'}, {1, 2, 0}, 1, 3, {}},
    {"AlignAtLine16GoesToTopOfNextPage", {1, 2, 16}, 1, {'a'}, {1, 3, 0}, 1, 4, {}},
    {"AlignOnGroup9LoadsNextBlock", {1, 9, 16}, 1, {'A'}, {2, 0, 0}, 1, 11, {}},
    {"AlignOnLastPageStaysOnIt", {3, 5, 20}, 1, {'A'}, {3, 5, 0}, 1, 26, {}},
    // Keys without a command change nothing.
    {"UnboundKeysDoNothing",
     {1, 2, 3},
     6,
     {'x', kF1 - 1, kIns, kTab, 'F', 'B'},
     {1, 2, 3},
     6,
     3,
     {}},
    // The keys a Linux reader reaches for first. Space, f and b are PgDn
    // and PgUp where the screen shows a whole page ...
    {"SpaceIsPgDn", {1, 3, 7}, 1, {' '}, {1, 4, 7}, 1, 5, {}},
    {"FIsPgDn", {1, 9, 7}, 1, {'f'}, {2, 0, 7}, 1, 11, {}},
    {"SpaceInLastBlockStopsAtLastPage", {3, 4, 3}, 1, {' ', ' '}, {3, 5, 3}, 1, 26, {}},
    {"BIsPgUp", {2, 0, 12}, 1, {'b'}, {1, 9, 12}, 1, 11, {}},
    {"BOnFirstPageGoesToLine0", {1, 0, 7}, 1, {'b'}, {1, 0, 0}, 1, 1, {}},
    // ... and move by a screenful of 23 lines on a terminal of 24 rows,
    // over page breaks and block edges as Down and Up do, while PgDn and
    // PgUp keep their pages.
    {"SpaceOn24RowsMoves23Lines", {1, 0, 0}, 1, {' '}, {1, 0, 23}, 1, 2, {}, 24},
    {"SpaceOn24RowsOverAPageBreak", {1, 0, 5}, 1, {' '}, {1, 1, 4}, 1, 2, {}, 24},
    {"SpaceOn24RowsOverABlockEdge", {1, 9, 10}, 1, {'f'}, {2, 0, 9}, 1, 11, {}, 24},
    {"SpaceOn24RowsStopsAtTheLastLine", {3, 5, 0}, 1, {' '}, {3, 5, 23}, 1, 27, {}, 24},
    {"BOn24RowsMoves23Lines", {1, 1, 0}, 1, {'b'}, {1, 0, 1}, 1, 1, {}, 24},
    {"BOn24RowsOverABlockEdge", {2, 0, 9}, 1, {'b'}, {1, 9, 10}, 1, 11, {}, 24},
    {"BOn24RowsStopsAtTheFirstLine", {1, 0, 5}, 1, {'b'}, {1, 0, 0}, 1, 1, {}, 24},
    {"PgDnOn24RowsIsStillAPage", {1, 3, 7}, 1, {kPgDn}, {1, 4, 7}, 1, 5, {}, 24},
    {"PgUpOn24RowsIsStillAPage", {1, 3, 7}, 1, {kPgUp}, {1, 2, 7}, 1, 3, {}, 24},
    {"DownOn24RowsReachesThe24thLine", {1, 0, 0}, 1, {kDown}, {1, 0, 1}, 1, 1, {}, 24},
    // g and < go to the first page as Home does from column 1, recorded as
    // Home records it; G and > are End.
    {"GoesToTheFirstPageAndRecords", {2, 3, 4}, 11, {'g'}, {1, 0, 0}, 11, 1, ViewPosition{2, 3, 4}},
    {"LessThanGoesToTheFirstPage", {1, 3, 4}, 1, {'<'}, {1, 0, 0}, 1, 1, ViewPosition{1, 3, 4}},
    {"GOnTheFirstPageRecordsNothing", {1, 0, 9}, 1, {'g'}, {1, 0, 0}, 1, 1, {}},
    {"CapitalGIsEnd", {1, 2, 5}, 6, {'G'}, {3, 5, 0}, 6, 26, ViewPosition{1, 2, 5}},
    {"GreaterThanIsEnd", {3, 5, 6}, 1, {'>'}, {3, 5, 0}, 1, 26, {}},
    // q and Q end as Esc does: the key after them is never read.
    {"QEnds", {1, 2, 3}, 1, {'q', kDown}, {1, 2, 3}, 1, 3, {}},
    {"CapitalQEnds", {1, 2, 3}, 1, {'Q', kDown}, {1, 2, 3}, 1, 3, {}},
    // The mouse wheel: three lines a notch.
    {"WheelDownThreeLines", {1, 0, 22}, 1, {kWheelDown}, {1, 1, 1}, 1, 2, {}},
    {"WheelUpThreeLines", {2, 0, 1}, 1, {kWheelUp}, {1, 9, 22}, 1, 11, {}},
    {"WheelUpStopsAtTheFirstLine", {1, 0, 1}, 1, {kWheelUp}, {1, 0, 0}, 1, 1, {}},
    // The keys of other pagers. Ctrl+F and Ctrl+B are PgDn and PgUp, also
    // on a terminal of 24 rows ...
    {"CtrlFIsPgDn", {1, 9, 7}, 1, {CtrlKey('F')}, {2, 0, 7}, 1, 11, {}},
    {"CtrlFInLastBlockStopsAtLastPage",
     {3, 4, 3},
     1,
     {CtrlKey('F'), CtrlKey('F')},
     {3, 5, 3},
     1,
     26,
     {}},
    {"CtrlBIsPgUp", {2, 0, 12}, 1, {CtrlKey('B')}, {1, 9, 12}, 1, 11, {}},
    {"CtrlBOnFirstPageGoesToLine0", {1, 0, 7}, 1, {CtrlKey('B')}, {1, 0, 0}, 1, 1, {}},
    {"CtrlFOn24RowsIsStillAPage", {1, 3, 7}, 1, {CtrlKey('F')}, {1, 4, 7}, 1, 5, {}, 24},
    {"CtrlBOn24RowsIsStillAPage", {1, 3, 7}, 1, {CtrlKey('B')}, {1, 2, 7}, 1, 3, {}, 24},
    // ... Ctrl+D and Ctrl+U move half a screen, 12 lines on 25 rows and 11
    // of the 23 on 24, line by line over page breaks and block edges, and
    // stop where Down and Up stop ...
    {"CtrlDMoves12Lines", {1, 0, 0}, 1, {CtrlKey('D')}, {1, 0, 12}, 1, 2, {}},
    {"CtrlDOverAPageBreak", {1, 0, 20}, 1, {CtrlKey('D')}, {1, 1, 8}, 1, 2, {}},
    {"CtrlDOverABlockEdge", {1, 9, 20}, 1, {CtrlKey('D')}, {2, 0, 8}, 1, 11, {}},
    {"CtrlDStopsAtTheLastLine", {3, 5, 20}, 1, {CtrlKey('D')}, {3, 5, 23}, 1, 27, {}},
    {"CtrlUMoves12Lines", {1, 1, 0}, 1, {CtrlKey('U')}, {1, 0, 12}, 1, 2, {}},
    {"CtrlUOverABlockEdge", {2, 0, 5}, 1, {CtrlKey('U')}, {1, 9, 17}, 1, 11, {}},
    {"CtrlUStopsAtTheFirstLine", {1, 0, 5}, 1, {CtrlKey('U')}, {1, 0, 0}, 1, 1, {}},
    {"CtrlDOn24RowsMoves11Lines", {1, 0, 0}, 1, {CtrlKey('D')}, {1, 0, 11}, 1, 2, {}, 24},
    {"CtrlUOn24RowsMoves11Lines", {1, 0, 20}, 1, {CtrlKey('U')}, {1, 0, 9}, 1, 1, {}, 24},
    // ... j and e are Down, y is Up ...
    {"JAndEMoveALineDown", {1, 0, 0}, 1, {'j', 'e'}, {1, 0, 2}, 1, 1, {}},
    {"EFromGroup9Line23ShowsGroup10", {1, 9, 23}, 1, {'e'}, {1, 10, 0}, 1, 11, {}},
    {"JAtBottomOfLastPageDoesNothing", {3, 5, 23}, 1, {'j'}, {3, 5, 23}, 1, 27, {}},
    {"YToPreviousPage", {1, 3, 0}, 1, {'y'}, {1, 2, 23}, 1, 4, {}},
    {"YFromBlock2LoadsBlock1", {2, 0, 0}, 1, {'y'}, {1, 9, 23}, 1, 11, {}},
    {"YOnFirstLineDoesNothing", {1, 0, 0}, 1, {'y'}, {1, 0, 0}, 1, 1, {}},
    // ... and = and Ctrl+L leave the view, the column and the history as
    // they are.
    {"EqualsAndCtrlLMoveNothing", {2, 3, 4}, 6, {'=', CtrlKey('L')}, {2, 3, 4}, 6, 14, {}},
    // Alt+PgDn sent as Esc and PgDn is Ctrl+PgDn, and ends nothing.
    {"AltPgDnMovesABlock", {1, 2, 4}, 1, {kCtrlPgDn, kDown}, {2, 2, 5}, 1, 13, {}},
    // A paste outside a prompt is passed over: no page-number prompt opens.
    {"APasteOutsideAPromptIsIgnored", {1, 2, 3}, 1, {kPaste, kDown}, {1, 2, 4}, 1, 3, {}},
};

INSTANTIATE_TEST_SUITE_P(Commands, CommandTableTest, ::testing::ValuesIn(kCommandCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// Lines 10 to 15 already show the next page's number, but Align takes the
// view back to the page named before.
TEST_F(PagerTest, AlignAtLine12ReturnsToThePageBeforeTheNumberShown) {
  Start(NumberedLines(kBookLines));
  Place({1, 2, 12});
  Run({});
  EXPECT_EQ(ShownPageNumber(), "4");
  Run({'A'});
  EXPECT_EQ(ShownPageNumber(), "3");
  EXPECT_EQ(ShownRow(1), "L49");
}

// The view can only reach the page of the last block that the commands
// treat as the last page, and Ctrl+PgDn's blank pages; a text of exactly
// 240 lines ends with an empty block 2.
TEST_F(PagerTest, EndOnATextEndingWithAnEmptyBlock) {
  Start(NumberedLines(240));
  ASSERT_EQ(pager->text.lastBlock, 2);
  Run({kEnd});
  EXPECT_EQ(View(), (ViewPosition{2, 0, 0}));
  EXPECT_EQ(ShownPageNumber(), "11");
  EXPECT_EQ(ShownRow(1), "");
  Run({kUp});
  EXPECT_EQ(View(), (ViewPosition{1, 9, 23}));
  EXPECT_EQ(ShownRow(1), "L240");
  EXPECT_TRUE(RowUnderlined(Shown(), 1));
}

// Home and End load their block even when it is the one loaded already:
// rows spoilt in memory show whole again afterwards.
TEST_F(PagerTest, HomeAndEndLoadTheirBlockAlways) {
  Start(NumberedLines(kBookLines));
  struct Reload {
    ViewPosition start;
    int key;
    const char* topRow;
  };
  for (const Reload& c :
       {Reload{{1, 0, 5}, keys::kHome, "L1"}, Reload{{3, 5, 2}, keys::kEnd, "L601"}}) {
    SCOPED_TRACE(c.key);
    Place(c.start);
    pager->text.lineBuffer.bytes.fill('#');
    Run({c.key});
    EXPECT_EQ(ShownRow(1), c.topRow);
    EXPECT_TRUE(pager->history.Empty());
  }
}

// The loop repaints after every key, but a terminal is sent only what
// changed: Ctrl+L alone asks for every cell, and the view stays.
TEST_F(PagerTest, CtrlLAsksTheTerminalToDrawEveryCellAnew) {
  Start(NumberedLines(100));
  Run({keys::kDown, 'x', '='});
  EXPECT_EQ(terminal.wholeRedraws, 0);
  Run({CtrlKey('L')});
  EXPECT_EQ(terminal.wholeRedraws, 1);
  EXPECT_EQ(View(), (ViewPosition{1, 0, 1}));
  EXPECT_EQ(ShownRow(1), "L2");
}

TEST_F(PagerTest, RightStopsAtTheLargestColumnWithoutWrappingRound) {
  Start(NumberedLines(30));
  Place({1, 0, 0}, kMaxLeftColumn - 5);
  Run({keys::kRight, keys::kRight, keys::kRight});
  EXPECT_EQ(pager->leftColumn, kMaxLeftColumn);
  EXPECT_EQ(Trimmed(Shown().RowText(1)), "");
  Run({keys::kLeft});
  EXPECT_EQ(pager->leftColumn, kMaxLeftColumn - 5);
  Run({keys::kHome});
  EXPECT_EQ(pager->leftColumn, 1);
  EXPECT_EQ(ShownRow(1), "L1");
}

// A text of more than 735 blocks: the moves go on past block 735 as
// anywhere else, and the page numbers past 7,350 with them.
class LongBookTest : public PagerTest {
 protected:
  void SetUp() override {
    Start(NumberedLines(kMaxLines + 30), {'N'});
    ASSERT_EQ(pager->text.lastBlock, kMaxBlocks + 1);
    ASSERT_EQ(pager->text.lastPage, 1);
  }
};

TEST_F(LongBookTest, PgDnFromBlock735GoesOnIntoBlock736) {
  Place({kMaxBlocks, 9, 7});
  Run({keys::kPgDn});
  EXPECT_EQ(View(), (ViewPosition{kMaxBlocks + 1, 0, 7}));
  EXPECT_EQ(ShownPageNumber(), "7351");
  EXPECT_EQ(ShownRow(1), LineText(kMaxLines + 8));
  Run({keys::kPgDn});
  EXPECT_EQ(View(), (ViewPosition{kMaxBlocks + 1, 1, 7}));
  EXPECT_EQ(ShownPageNumber(), "7352");
}

TEST_F(LongBookTest, DownAndEndReachTheLastLines) {
  Place({kMaxBlocks, 9, 22});
  Run({keys::kDown});
  EXPECT_EQ(ShownRow(1), LineText(kMaxLines));
  EXPECT_TRUE(RowUnderlined(Shown(), 1));
  EXPECT_EQ(ShownRow(2), LineText(kMaxLines + 1));
  Run({keys::kHome, keys::kEnd});
  EXPECT_EQ(View(), (ViewPosition{kMaxBlocks + 1, 1, 0}));
  EXPECT_EQ(ShownPageNumber(), "7352");
  EXPECT_EQ(ShownRow(6), LineText(kMaxLines + 30));
}

}  // namespace
