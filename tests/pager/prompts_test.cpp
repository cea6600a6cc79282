// The two prompts on row 25, key by key: the page-number prompt (Enter or a
// digit) and the scan prompt (S or s).

#include <algorithm>
#include <string>
#include <vector>

#include "pager_fixture.h"

namespace {

using namespace keys;

// The keys of a text typed into a prompt.
std::vector<int> Typed(const std::string& text) {
  return std::vector<int>(text.begin(), text.end());
}

std::vector<int> Keys(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// ---- The page-number prompt ----

class PageNumberPromptTest : public PagerTest {
 protected:
  // 610 lines: 26 pages, the last one page 5 of block 3.
  void SetUp() override { Start(NumberedLines(610)); }
};

struct JumpCase {
  const char* name;
  std::vector<int> keys;
  ViewPosition want;
  const char* wantPageNumber;
};

class PageJumpTest : public PageNumberPromptTest, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(PageJumpTest, JumpsToTheTopOfThePageAndRecordsWhereItCameFrom) {
  const JumpCase& c = GetParam();
  Place({1, 1, 7}, 11);
  RunKeys(c.keys);
  EXPECT_EQ(View(), c.want);
  EXPECT_EQ(ShownPageNumber(), c.wantPageNumber);
  EXPECT_EQ(Recorded(1), (ViewPosition{1, 1, 7}));
  EXPECT_EQ(pager->leftColumn, 11);
}

const JumpCase kJumpCases[] = {
    {"OneDigit", {'7', kEnter}, {1, 6, 0}, "7"},
    {"TwoDigits", {'1', '2', kEnter}, {2, 1, 0}, "12"},
    {"BackspaceBlanksTheLastDigit", {'1', '2', kBackspace, '3', kEnter}, {2, 2, 0}, "13"},
    {"BackspaceOnEmptyFieldChangesNothing",
     {'5', kBackspace, kBackspace, '4', kEnter},
     {1, 3, 0},
     "4"},
    {"LeadingZero", {'0', '2', '1', kEnter}, {3, 0, 0}, "21"},
    {"PageInLastBlockAfterLastPage", {'2', '9', kEnter}, {3, 5, 0}, "26"},
    {"PagePastTheBookGoesToLastPage", {'9', '9', '9', '9', kEnter}, {3, 5, 0}, "26"},
    {"FifthDigitReplacesFourthShortBook", {'1', '2', '3', '4', '5', kEnter}, {3, 5, 0}, "26"},
    {"PageAlreadyShownStillRecordsAndGoesToLine0", {'2', kEnter}, {1, 1, 0}, "2"},
    {"ExtendedKeysIgnored", {'1', kPgDn, kUp, kHome, '2', kEnter}, {2, 1, 0}, "12"},
    {"OtherKeysIgnored", {'1', 'x', ' ', '-', '2', kEnter}, {2, 1, 0}, "12"},
};

INSTANTIATE_TEST_SUITE_P(PageNumberPrompt, PageJumpTest, ::testing::ValuesIn(kJumpCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(PagerTest, FiveDigitsJumpToPage1235WithTheFifthReplacingTheFourth) {
  // 29,990 lines: 1,250 pages in 125 blocks.
  Start(NumberedLines(29990), {'N'});
  ASSERT_EQ(pager->text.lastBlock, 125);
  Run({'1', '2', '3', '4', '5', kEnter});
  EXPECT_EQ(View(), (ViewPosition{124, 4, 0}));
  EXPECT_EQ(ShownPageNumber(), "1235");
  EXPECT_EQ(ShownRow(1), LineText(1234 * 24 + 1));
  // The field as it stood when Enter was read: the fifth digit in the
  // fourth place, bright white on black.
  const TextScreen& field = terminal.shownAtKey[5];
  EXPECT_EQ(field.RowText(25).substr(74, 4), "1235");
  for (int column = 75; column <= 78; ++column) EXPECT_EQ(field.At(25, column).attribute, 15);
  // And 9999 goes to the last page of the book.
  Run({'9', '9', '9', '9', kEnter});
  EXPECT_EQ(View(), (ViewPosition{125, 9, 0}));
  EXPECT_EQ(ShownPageNumber(), "1250");
}

TEST_F(PageNumberPromptTest, FieldReplacesThePageNumberWhileTyping) {
  Place({2, 3, 0});
  Run({'8', kEsc});
  // At the wait for the key after 8: the field holds 8 and three blanks.
  const TextScreen& typing = terminal.shownAtKey[1];
  EXPECT_EQ(typing.RowText(25).substr(74, 4), "8   ");
  EXPECT_EQ(typing.At(25, 75).attribute, 15);
  EXPECT_EQ(typing.cursorRow, 25);
  EXPECT_EQ(typing.cursorColumn, 75);
}

TEST_F(PageNumberPromptTest, ZeroAndEnterIsBack) {
  Place({1, 1, 7});
  Run({'1', '5', kEnter});
  ASSERT_EQ(View(), (ViewPosition{2, 4, 0}));
  Run({'0', kEnter});
  EXPECT_EQ(View(), (ViewPosition{1, 1, 7}));
  EXPECT_TRUE(pager->history.Empty());
  Run({'1', '5', kEnter, '0', '0', '0', kEnter});
  EXPECT_EQ(View(), (ViewPosition{1, 1, 7}));
}

TEST_F(PageNumberPromptTest, DigitsThenEscChangeNothingAndRecordNothing) {
  Place({1, 1, 7});
  Run({'1', '5', kEsc, kDown});
  // Esc ended the prompt, not the loop: Down still ran.
  EXPECT_EQ(View(), (ViewPosition{1, 1, 8}));
  EXPECT_TRUE(pager->history.Empty());
  // The repaint after the prompt shows the page number again.
  EXPECT_EQ(terminal.shownAtKey[3].RowText(25).substr(74, 4), "2   ");
  EXPECT_EQ(terminal.shownAtKey[3].At(25, 75).attribute, 7);
}

TEST_F(PageNumberPromptTest, EnterWithEmptyHistoryReloadsTheBlockAndKeepsTheView) {
  Place({2, 3, 4});
  // The block is loaded again: rows spoilt in memory show whole afterwards.
  for (int page = 0; page <= kLastPageGroup; ++page) {
    for (int row = 0; row < kLinesPerPage; ++row) {
      std::fill_n(pager->text.lineBuffer.Row(page, row), kRowLength, '#');
    }
  }
  Run({kEnter});
  EXPECT_EQ(View(), (ViewPosition{2, 3, 4}));
  EXPECT_TRUE(pager->history.Empty());
  EXPECT_EQ(ShownRow(1), "L317");
  EXPECT_EQ(ShownRow(20), "L336");
  EXPECT_TRUE(RowUnderlined(Shown(), 20));
  EXPECT_EQ(ShownRow(21), "L337");
  EXPECT_EQ(ShownRow(24), "L340");
}

// ---- The scan prompt ----

class ScanPromptTest : public PagerTest {
 protected:
  void SetUp() override {
    std::vector<std::string> lines = NumberedLineList(610);
    lines[49] = "  we are to be or not";  // block 1, page 2, row 1
    lines[99] = "an Apple a day";         // block 1, page 4, row 3
    lines[199] = "xxabcxx";               // block 1, page 8, row 7
    lines[299] = "second to be";          // block 2, page 2, row 11
    Start(TextOfLines(lines));
  }

  // The rows drawn in the found-line attribute on a screen.
  static std::vector<int> HighlightedRows(const TextScreen& screen) {
    std::vector<int> rows;
    for (int row = 1; row <= 24; ++row) {
      if (screen.At(row, 1).attribute == 31) rows.push_back(row);
    }
    return rows;
  }
};

TEST_F(ScanPromptTest, BlanksAroundTheTextAreDroppedAndTheScanFindsIt) {
  Run({'S', ' ', ' ', 't', 'o', ' ', 'b', 'e', ' ', ' ', kEnter});
  EXPECT_EQ(pager->scanText, "to be");
  EXPECT_FALSE(pager->ignoreCase);
  EXPECT_EQ(View(), (ViewPosition{1, 2, 0}));
  EXPECT_EQ(Recorded(1), (ViewPosition{1, 0, 0}));
  EXPECT_EQ(HighlightedRows(Shown()), std::vector<int>{2});
  EXPECT_EQ(ShownRow(2), "  we are to be or not");
}

TEST_F(ScanPromptTest, LabelAndFieldInGreyWithTheCursorOnTheField) {
  for (int key : {int{'S'}, int{'s'}}) {
    SCOPED_TRACE(static_cast<char>(key));
    Run({key, 'q', kEsc});
    const TextScreen& open = terminal.shownAtKey[1];
    std::string label = key == 'S' ? "Scan For : " : "scan for : ";
    EXPECT_EQ(open.RowText(25).substr(0, 75), label + std::string(64, ' '));
    for (int column = 1; column <= 75; ++column) EXPECT_EQ(open.At(25, column).attribute, 7);
    // Columns 76 on keep the status line.
    EXPECT_EQ(open.At(25, 76).attribute, 15);
    EXPECT_EQ(open.cursorRow, 25);
    EXPECT_EQ(open.cursorColumn, 12);
    const TextScreen& typed = terminal.shownAtKey[2];
    EXPECT_EQ(typed.RowText(25).substr(0, 13), label + "q ");
  }
}

TEST_F(ScanPromptTest, EnterOnAnEmptyFieldMakesNoScanAndRepeatThenDoesNothing) {
  Run({'S', 'x', 'y', kEsc});
  ASSERT_EQ(pager->scanText, "xy");
  Run({'S', ' ', ' ', kEnter, 'R', 'r'});
  EXPECT_EQ(pager->scanText, "");
  EXPECT_EQ(View(), (ViewPosition{1, 0, 0}));
  EXPECT_TRUE(pager->history.Empty());
  EXPECT_TRUE(HighlightedRows(Shown()).empty());
}

TEST_F(ScanPromptTest, EscKeepsTheTextTypedForRepeatWithoutScanning) {
  Run({'S', 'a', 'b', 'c', kEsc});
  EXPECT_EQ(pager->scanText, "abc");
  EXPECT_EQ(View(), (ViewPosition{1, 0, 0}));
  EXPECT_TRUE(pager->history.Empty());
  Run({'R'});
  EXPECT_EQ(View(), (ViewPosition{1, 8, 0}));
  EXPECT_EQ(HighlightedRows(Shown()), std::vector<int>{8});
  // Repeat records nothing.
  EXPECT_TRUE(pager->history.Empty());
}

TEST_F(ScanPromptTest, EscInTheFieldEndsOnlyThePrompt) {
  Run({'s', 'z', kEsc, kDown});
  EXPECT_EQ(View(), (ViewPosition{1, 0, 1}));
}

TEST_F(ScanPromptTest, LowerCaseScanIgnoresTheCaseOfLetters) {
  Run({'s', 'a', 'P', 'P', 'l', 'e', kEnter});
  EXPECT_TRUE(pager->ignoreCase);
  EXPECT_EQ(View(), (ViewPosition{1, 4, 0}));
  EXPECT_EQ(HighlightedRows(Shown()), std::vector<int>{4});
}

TEST_F(ScanPromptTest, CapitalScanComparesExactlyAndStillRecords) {
  Place({1, 1, 0});
  Run({'S', 'a', 'P', 'P', 'l', 'e', kEnter});
  EXPECT_FALSE(pager->ignoreCase);
  EXPECT_EQ(View(), (ViewPosition{1, 1, 0}));
  EXPECT_TRUE(HighlightedRows(Shown()).empty());
  // The position is recorded before the scan, found or not.
  EXPECT_EQ(Recorded(1), (ViewPosition{1, 1, 0}));
}

TEST_F(ScanPromptTest, RepeatRightAfterAFindGoesOnFromTheNextLine) {
  Run({'S', 't', 'o', ' ', 'b', 'e', kEnter, 'R'});
  EXPECT_EQ(View(), (ViewPosition{2, 2, 0}));
  EXPECT_EQ(HighlightedRows(Shown()), std::vector<int>{12});
  EXPECT_EQ(ShownPageNumber(), "13");
}

TEST_F(ScanPromptTest, TheFortyFirstCharacterReplacesTheFortieth) {
  std::vector<int> keys = Keys({{'S'}, Typed(std::string(39, 'x')), {'y', 'z', kEsc}});
  RunKeys(keys);
  EXPECT_EQ(pager->scanText, std::string(39, 'x') + "z");
  // The field as it stood when Esc was read: columns 12 to 51.
  const TextScreen& full = terminal.shownAtKey[keys.size() - 1];
  EXPECT_EQ(full.RowText(25).substr(11, 41), std::string(39, 'x') + "z ");
}

TEST_F(ScanPromptTest, ExtendedAndControlKeysAreIgnoredAndBackspaceBlanksTheLast) {
  Run({'S', kBackspace, 'a', kLeft, kUp, kPgDn, kCtrlPgUp, kF1, kTab, 'x', kBackspace, 'b', kEsc});
  EXPECT_EQ(pager->scanText, "ab");
  EXPECT_EQ(View(), (ViewPosition{1, 0, 0}));
}

// / is s by another key, and ? the same prompt scanning backward from the
// line above the view. n repeats the last prompt's way, N the other, R
// always forward.
struct ScanKeysCase {
  const char* name;
  ViewPosition start;
  std::vector<int> keys;
  const char* label;  // of the prompt, as the first key opened it
  ViewPosition want;
  std::vector<int> highlighted;
};

class ScanKeysTest : public ScanPromptTest, public ::testing::WithParamInterface<ScanKeysCase> {};

TEST_P(ScanKeysTest, ScanTheirWayAndRepeat) {
  const ScanKeysCase& c = GetParam();
  Place(c.start);
  RunKeys(c.keys);
  // The prompt as it stood at the wait for the key after the one that
  // opened it.
  EXPECT_EQ(terminal.shownAtKey[1].RowText(25).substr(0, 11), c.label);
  EXPECT_EQ(terminal.shownAtKey[1].cursorColumn, 12);
  EXPECT_EQ(View(), c.want);
  EXPECT_EQ(HighlightedRows(Shown()), c.highlighted);
  // The prompt recorded where it started; the repeats record nothing.
  EXPECT_EQ(Recorded(1), c.start);
  EXPECT_EQ(Recorded(2).block, 0);
}

const ScanKeysCase kScanKeysCases[] = {
    {"SlashIgnoresCase",
     {1, 0, 0},
     {'/', 'a', 'P', 'P', 'L', 'E', kEnter},
     "scan for : ",
     {1, 4, 0},
     {4}},
    {"QuestionMarkScansBackward",
     {2, 5, 0},
     {'?', 't', 'o', ' ', 'B', 'E', kEnter},
     "scan back: ",
     {2, 2, 0},
     {12}},
    {"QuestionMarkLeavesOutTheTopLine",
     {2, 2, 11},
     {'?', 't', 'o', ' ', 'b', 'e', kEnter},
     "scan back: ",
     {1, 2, 0},
     {2}},
    {"NRepeatsBackward",
     {2, 5, 0},
     {'?', 't', 'o', ' ', 'b', 'e', kEnter, 'n'},
     "scan back: ",
     {1, 2, 0},
     {2}},
    {"CapitalNRepeatsTheOtherWay",
     {1, 0, 0},
     {'?', 'b', 'e', kEnter, 'N'},
     "scan back: ",
     {1, 2, 0},
     {2}},
    {"RRepeatsForwardAfterQuestionMark",
     {1, 3, 0},
     {'?', 't', 'o', ' ', 'b', 'e', kEnter, 'R'},
     "scan back: ",
     {2, 2, 0},
     {12}},
    {"NAfterSlashRepeatsForward",
     {1, 0, 0},
     {'/', 'T', 'O', ' ', 'b', 'e', kEnter, 'n'},
     "scan for : ",
     {2, 2, 0},
     {12}},
    {"CapitalNAfterSlashGoesBack",
     {1, 3, 0},
     {'/', 't', 'o', ' ', 'b', 'e', kEnter, 'N'},
     "scan for : ",
     {1, 2, 0},
     {2}},
};

INSTANTIATE_TEST_SUITE_P(Keys, ScanKeysTest, ::testing::ValuesIn(kScanKeysCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// A scan that finds nothing says so on the status line, with the text,
// until the next key, and leaves the view where it began.
TEST_F(ScanPromptTest, NotFoundIsShownUntilTheNextKeyAndTheViewStays) {
  Place({1, 3, 5}, 6);
  Run({'s', 'z', 'e', 'b', 'r', 'a', kEnter, kDown});
  const TextScreen& after = terminal.shownAtKey[7];
  EXPECT_EQ(Trimmed(after.RowText(25).substr(0, 74)), "Not found: zebra");
  EXPECT_EQ(after.At(25, 1).attribute, 15);
  EXPECT_EQ(Trimmed(after.RowText(25).substr(74)), "4");
  // The next key clears it.
  EXPECT_EQ(Shown().RowText(25).substr(0, 11), "\x18 \x19 \x1b \x1a PgU");
  EXPECT_EQ(View(), (ViewPosition{1, 3, 6}));
  EXPECT_EQ(pager->leftColumn, 6);
  EXPECT_EQ(Recorded(1), (ViewPosition{1, 3, 5}));
  // The repeats say it too, in both ways.
  for (int key : {int{'R'}, int{'n'}, int{'N'}}) {
    Run({key});
    EXPECT_EQ(Trimmed(Shown().RowText(25).substr(0, 74)), "Not found: zebra") << char(key);
    EXPECT_EQ(View(), (ViewPosition{1, 3, 6}));
  }
}

// An occurrence past column 128 makes its block a candidate in which
// nothing is found: the reader is not left on that block.
TEST_F(PagerTest, ACandidateWithNothingFoundLeavesTheViewWhereTheScanBegan) {
  std::vector<std::string> lines = NumberedLineList(700);
  lines[499] = std::string(200, 'a') + "needle";
  Start(TextOfLines(lines));
  Place({1, 4, 7});
  Run({'S', 'n', 'e', 'e', 'd', 'l', 'e', kEnter});
  EXPECT_EQ(View(), (ViewPosition{1, 4, 7}));
  EXPECT_EQ(ShownRow(1), "L104");
  EXPECT_EQ(Trimmed(Shown().RowText(25).substr(0, 74)), "Not found: needle");
}

// A paste goes into a field whole, and a long text pasted into / is found.
TEST_F(ScanPromptTest, APasteIsEnteredWhole) {
  std::vector<std::string> lines = NumberedLineList(700);
  const std::string wanted = "a long text to scan for, of forty chars";
  lines[519] = "before " + wanted + "! after";  // block 3, page 1, row 15
  Start(TextOfLines(lines));
  ASSERT_EQ(wanted.size(), 39u);
  terminal.pastes.emplace_back(wanted.begin(), wanted.end());
  Run({'/', kPaste, kEnter});
  EXPECT_EQ(pager->scanText, wanted);
  EXPECT_EQ(View(), (ViewPosition{3, 1, 0}));
  EXPECT_EQ(HighlightedRows(Shown()), std::vector<int>{16});
  // Line ends and other controls in a paste neither end the prompt nor
  // reach the field; a paste longer than the field ends with its last
  // character in the last place, as typing it would.
  terminal.pastes.push_back({'a', 'b', '\r', '\n', 'c', '\t', 8});
  Run({'S', kPaste, kEsc});
  EXPECT_EQ(pager->scanText, "abc");
  std::vector<int> longer(45, 'x');
  longer.back() = 'y';
  terminal.pastes.push_back(longer);
  Run({'S', kPaste, kEsc});
  EXPECT_EQ(pager->scanText, std::string(39, 'x') + "y");
  // Digits pasted into the page-number field go in; the rest is left out.
  terminal.pastes.push_back({'1', 'x', '2'});
  Run({'0', kPaste, kEnter});
  EXPECT_EQ(View(), (ViewPosition{2, 1, 0}));
}

// Keys that arrive together, typed ahead of every wait (a burst over ssh,
// a page number and Enter sent at once, a text pasted without the
// terminal's paste marks), all count, in the prompts as in the loop.
struct BurstCase {
  const char* name;
  std::vector<int> keys;
  ViewPosition want;
  std::string scanText;
};

void PrintTo(const BurstCase& c, std::ostream* out) {
  *out << c.name;
}

class BurstTest : public ScanPromptTest, public ::testing::WithParamInterface<BurstCase> {};

TEST_P(BurstTest, EveryKeyTypedAheadCounts) {
  const BurstCase& c = GetParam();
  terminal.typedAhead = true;
  RunKeys(c.keys);
  EXPECT_EQ(View(), c.want);
  EXPECT_EQ(pager->scanText, c.scanText);
  EXPECT_TRUE(terminal.keys.empty());
  EXPECT_EQ(terminal.discards, 0);
}

const BurstCase kBurstCases[] = {
    {"TenDowns", std::vector<int>(10, kDown), {1, 0, 10}, ""},
    {"PageNumberAndEnter", {'1', '2', kEnter}, {2, 1, 0}, ""},
    {"PageNumberEnterAndMore", {'1', '2', kEnter, kDown, kDown}, {2, 1, 2}, ""},
    {"ScanTextAndEnter", Keys({{'s'}, Typed("to be"), {kEnter}}), {1, 2, 0}, "to be"},
    {"ScanAndRepeat", Keys({{'S'}, Typed("to be"), {kEnter, 'R'}}), {2, 2, 0}, "to be"},
    {"UnmarkedPasteIntoTheScanPrompt",
     Keys({{'/'}, Typed("  we are to be or not"), {kEnter}}),
     {1, 2, 0},
     "we are to be or not"},
};

INSTANTIATE_TEST_SUITE_P(ScanPrompt, BurstTest, ::testing::ValuesIn(kBurstCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// An input method commits a word in one write: every character of it goes
// into the field, and the scan finds it in a UTF-8 text.
TEST_F(PagerTest, ACjkWordCommittedAtOnceEntersTheScanPromptWhole) {
  std::vector<std::string> lines = NumberedLineList(300);
  lines[259] =
      "\xE5\x8F\xA4\xE3\x81\x84 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";  // block 2, page 0, row 19
  Start(TextOfLines(lines));
  ASSERT_EQ(pager->text.encoding, EncodingKind::kUtf8);
  terminal.unicodeKeys = true;
  terminal.typedAhead = true;
  Run({'/', 0x65E5, 0x672C, 0x8A9E, kEsc});
  EXPECT_EQ(pager->scanText, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");
  EXPECT_EQ(Trimmed(terminal.shownAtKey[4].RowGlyphs(25)),
            "scan for : \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");
  Run({'n'});
  EXPECT_EQ(View(), (ViewPosition{2, 0, 0}));
}

// A find stays highlighted for one key only, whatever that key is.
TEST_F(ScanPromptTest, HighlightIsGoneAfterTheNextKey) {
  Run({'S', 'a', 'b', 'c', kEnter, 'x'});
  const TextScreen& found = terminal.shownAtKey[5];
  EXPECT_EQ(HighlightedRows(found), std::vector<int>{8});
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(found.At(8, column).attribute, 31);
  EXPECT_EQ(found.RowText(8).substr(0, 8), "xxabcxx ");
  EXPECT_TRUE(HighlightedRows(Shown()).empty());
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(Shown().At(8, column).attribute, 23);
  EXPECT_EQ(pager->highlightRow, 0);
  // Since the find is no longer shown, Repeat starts at the top line again
  // and finds the same line.
  Run({'r'});
  EXPECT_EQ(View(), (ViewPosition{1, 8, 0}));
  EXPECT_EQ(HighlightedRows(Shown()), std::vector<int>{8});
}

}  // namespace

// A find that the window does not show whole moves the view right in
// steps of 5 columns from column 1 until it does, as wide as the window
// is and wherever the layout puts the find (past tab stops, or with tabs
// as their glyph); the next move keeps the column. Every occurrence of
// the scan text in the window is lit, the find's first the strongest.
TEST_F(PagerTest, AFindIsBroughtIntoViewAndEveryOccurrenceLit) {
  const struct {
    const char* name;
    std::string line;
    int tabStop;
    int columns;
    int wantColumn;
  } cases[] = {
      {"within 80 columns", std::string(70, '.') + "needle", 0, 80, 1},
      {"ending just past column 80", std::string(75, '.') + "needle", 0, 80, 6},
      {"at column 100", std::string(99, '.') + "needle", 0, 80, 26},
      {"at the row's end", std::string(122, '.') + "needle", 0, 80, 51},
      {"at column 100 of a wider window", std::string(99, '.') + "needle", 0, 120, 1},
      {"past tab stops", std::string(12, '\t') + "needle", 8, 80, 26},
      {"tabs as glyphs", std::string(12, '\t') + "needle", 0, 80, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = NumberedLineList(100);
    lines[29] = c.line;  // page 2, row 6
    lines[31] = "a needle and a needle";
    pager = std::make_unique<Pager>();
    Start(TextOfLines(lines));
    pager->tabStop = c.tabStop;
    terminal.columns = c.columns;
    Run({'s', 'n', 'e', 'e', 'd', 'l', 'e', keys::kEnter, keys::kDown});
    ASSERT_GE(terminal.shownAtKey.size(), 2u);
    const TextScreen& found = terminal.shownAtKey[terminal.shownAtKey.size() - 2];
    EXPECT_EQ(pager->leftColumn, c.wantColumn);
    // The find on row 6, lit the strongest from its first column on screen.
    int first = 0;
    for (int column = 1; column <= found.columns && first == 0; ++column) {
      if (found.At(6, column).light == Light::kFound) first = column;
    }
    ASSERT_GT(first, 0);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(found.At(6, first + k).light, Light::kFound);
    EXPECT_EQ(found.At(6, first + 6).light, Light::kNone);
    EXPECT_EQ(found.At(6, first).code == 0 ? found.At(6, first).character : 0, 'n');
    // Row 8 holds two, in text columns 3 to 8 and 16 to 21, lit as
    // matches where the window shows them.
    std::string want(static_cast<size_t>(found.columns), '.');
    for (int text : {3, 4, 5, 6, 7, 8, 16, 17, 18, 19, 20, 21}) {
      if (text >= c.wantColumn) want[static_cast<size_t>(text - c.wantColumn)] = 'm';
    }
    std::string lights;
    for (int column = 1; column <= found.columns; ++column) {
      const Light light = found.At(8, column).light;
      lights += light == Light::kMatch ? 'm' : light == Light::kNone ? '.' : 'F';
    }
    EXPECT_EQ(lights, want);
    // After Down the column stays, the find no longer the strongest.
    EXPECT_EQ(Shown().At(5, first).light, Light::kMatch);
  }
}

TEST_F(PagerTest, AltUTurnsTheLightingOffAndOn) {
  Start(NumberedLines(100));
  Run({'s', 'L', '2', keys::kEnter, keys::kAltU});
  auto litCells = [](const TextScreen& screen) {
    int lit = 0;
    for (int row = 1; row < screen.rows; ++row) {
      for (int column = 1; column <= screen.columns; ++column) {
        if (screen.At(row, column).light != Light::kNone) ++lit;
      }
    }
    return lit;
  };
  // The screens at the last two waits: after the find, after Alt+U. On
  // the first page L2 and L20 to L24 hold it: 6 lines, 2 cells each.
  const size_t shown = terminal.shownAtKey.size();
  ASSERT_GE(shown, 2u);
  EXPECT_EQ(litCells(terminal.shownAtKey[shown - 2]), 12);
  EXPECT_EQ(litCells(terminal.shownAtKey[shown - 1]), 0);
  Run({keys::kAltU, keys::kPgDn});
  ASSERT_EQ(terminal.shownAtKey.size(), 3u);
  EXPECT_EQ(litCells(terminal.shownAtKey[0]), 0);
  EXPECT_EQ(litCells(terminal.shownAtKey[1]), 12);
  // Page 2 shows L25 to L48: L25 to L29 lit.
  EXPECT_EQ(litCells(Shown()), 10);
}

// A window that changes its size while the command loop or a prompt waits
// is followed at once: the screen takes the new size, the status line its
// new last row, and a prompt stands on it with what was typed so far.
TEST_F(PagerTest, TheScreenFollowsAResizedWindowAlsoInAPrompt) {
  Start(NumberedLines(300));
  terminal.resizes = {{40, 120}, {25, 80}, {30, 100}};
  Run({keys::kResized, 's', 'L', '5', keys::kResized, '0', keys::kEnter, '1', keys::kResized});
  // At each wait: the first page at 80 x 25, then at 120 x 40, the scan
  // prompt there, and after the second resize at 80 x 25 with "L5"...
  const std::vector<TextScreen>& shown = terminal.shownAtKey;
  ASSERT_EQ(shown.size(), 11u);
  EXPECT_EQ(shown[0].rows, 25);
  EXPECT_EQ(shown[1].rows, 40);
  EXPECT_EQ(shown[1].columns, 120);
  EXPECT_EQ(Trimmed(shown[1].RowText(39)), "L39");
  EXPECT_EQ(shown[2].RowText(40).substr(0, 11), "scan for : ");
  EXPECT_EQ(shown[5].rows, 25);
  EXPECT_EQ(shown[5].columns, 80);
  EXPECT_EQ(Trimmed(shown[5].RowText(25).substr(0, 20)), "scan for : L5");
  EXPECT_EQ(shown[5].cursorRow, 25);
  // ... then the find of L50 on 80 x 25, and the page-number prompt with
  // its 1 on the status line of 100 x 30.
  EXPECT_EQ(Trimmed(shown[7].RowText(1)), "L49");
  EXPECT_EQ(shown[7].At(2, 1).attribute, 31);
  EXPECT_EQ(shown[9].rows, 30);
  EXPECT_EQ(shown[9].columns, 100);
  EXPECT_EQ(shown[9].RowText(30).substr(74, 4), "1   ");
  EXPECT_EQ(Trimmed(shown[9].RowText(29)), "L77");
}
