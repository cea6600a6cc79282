// What Folio tells of its text: = on the status line, for the view at the
// edges of the book, across page breaks and on a terminal of 24 rows, with
// names that need their controls shown, are not ASCII or are too long; and
// the fitting of names to their cells.

#include <string>
#include <vector>

#include "pager/key_list.h"
#include "pager_fixture.h"

namespace {

struct PlaceCase {
  const char* name;
  int lines;  // of a numbered text
  ViewPosition view;
  int rows;  // that the terminal shows
  const char* message;
};

// The status line as the terminal shows it: the message (73 cells at
// most), a blank, and the page number from column 75. Each character of
// the message is taken to fill one cell.
std::string StatusLine(const std::string& message, const std::string& pageNumber) {
  int cells = 0;
  for (char byte : message) {
    if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++cells;
  }
  return message + std::string(static_cast<size_t>(kPageNumberColumn - 1 - cells), ' ') +
         pageNumber;
}

class PlaceTest : public PagerTest, public ::testing::WithParamInterface<PlaceCase> {};

// 1,500 lines are 63 pages, the last one page 3 of block 7 with 12 lines;
// 100 lines are 5 pages; 610 lines 26. The share counts the lines up to
// the last one on the screen; the window shows consecutive lines, a page
// break among them or not.
const PlaceCase kPlaceCases[] = {
    {"FirstPage", 1500, {1, 0, 0}, 25, "book.txt: line 1 of 1,500, page 1 of 63, 1%"},
    {"PageNumberTurnsAtLine10",
     1500,
     {1, 0, 10},
     25,
     "book.txt: line 11 of 1,500, page 2 of 63, 2%"},
    {"AcrossAPageBreak", 1500, {2, 3, 4}, 25, "book.txt: line 317 of 1,500, page 14 of 63, 22%"},
    {"FromPageGroup10", 1500, {2, 10, 0}, 25, "book.txt: line 481 of 1,500, page 21 of 63, 33%"},
    {"LastPage", 1500, {7, 2, 0}, 25, "book.txt: line 1,489 of 1,500, page 63 of 63, 100%"},
    {"ShortText", 100, {1, 0, 0}, 25, "book.txt: line 1 of 100, page 1 of 5, 24%"},
    {"ShortTextOn24Rows", 100, {1, 0, 0}, 24, "book.txt: line 1 of 100, page 1 of 5, 23%"},
    {"OneLineDownOn24RowsReachesThe24thLine",
     100,
     {1, 0, 1},
     24,
     "book.txt: line 2 of 100, page 1 of 5, 24%"},
    {"PageBreakOn24Rows", 100, {1, 0, 2}, 24, "book.txt: line 3 of 100, page 1 of 5, 25%"},
    {"PageBreakOn25Rows", 100, {1, 0, 1}, 25, "book.txt: line 2 of 100, page 1 of 5, 25%"},
    // Ctrl+PgDn can leave the view on the blank pages after the last one.
    {"BlankPagesAfterTheLast",
     610,
     {3, 8, 0},
     25,
     "book.txt: line 673 of 610, page 29 of 26, 100%"},
};

TEST_P(PlaceTest, TellsTheViewUntilTheNextKey) {
  const PlaceCase& c = GetParam();
  Start(NumberedLines(c.lines), {'N'});
  pager->textName = "book.txt";
  Place(c.view);
  terminal.rows = c.rows;

  Run({'=', keys::kDown});

  const TextScreen& shownAfterEquals = terminal.shownAtKey.at(1);
  EXPECT_EQ(Trimmed(shownAfterEquals.RowGlyphs(kStatusRow)),
            StatusLine(c.message, std::to_string(PageNumber(c.view))));
  // The next key takes the message away.
  EXPECT_EQ(Shown().RowText(kStatusRow).substr(0, 3), "\x18 \x19");
}

INSTANTIATE_TEST_SUITE_P(Place, PlaceTest, ::testing::ValuesIn(kPlaceCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// The message shown after =, as the terminal shows it.
class PlaceNameTest : public PagerTest {
 protected:
  std::string MessageFor(const std::string& name) {
    pager->textName = name;
    Run({'='});
    return Trimmed(Shown().RowGlyphs(kStatusRow));
  }
};

TEST_F(PlaceNameTest, ANameIsShownAsUtf8WithItsControlsMadeVisible) {
  Start(NumberedLines(100));
  // The text is CP437, the name UTF-8: its é is one character, not two.
  ASSERT_EQ(pager->text.encoding, EncodingKind::kCp437);
  EXPECT_EQ(MessageFor("caf\xC3\xA9.txt"),
            StatusLine("caf\xC3\xA9.txt: line 1 of 100, page 1 of 5, 24%", "1"));
  EXPECT_EQ(MessageFor("bad\x1b[2Jname.txt"),
            StatusLine("bad^[[2Jname.txt: line 1 of 100, page 1 of 5, 24%", "1"));
  EXPECT_EQ(MessageFor(kStandardInputName),
            StatusLine("(standard input): line 1 of 100, page 1 of 5, 24%", "1"));
}

// A name too long for the message keeps its end, after "...", and the
// message ends before the page number, a wide character never cut in two.
TEST_F(PlaceNameTest, ALongNameKeepsItsEnd) {
  Start(NumberedLines(100));
  const std::string where = ": line 1 of 100, page 1 of 5, 24%";
  // What the message leaves for the name once "..." stands before it.
  const size_t room = kStatusMessageColumns - where.size() - 3;

  std::string name;
  for (int i = 0; i < 30; ++i) name += "folder" + std::to_string(i) + "/";
  name += "book.txt";
  EXPECT_EQ(MessageFor(name), StatusLine("..." + name.substr(name.size() - room) + where, "1"));

  // 日 takes two cells: the name's end keeps as many as room holds, and
  // the cell left over stays blank.
  const std::string sun = "\xE6\x97\xA5";
  std::string wide;
  for (int i = 0; i < 20; ++i) wide += sun;
  const std::string shown = MessageFor(wide + ".txt");
  std::string kept;
  for (size_t i = 0; i < (room - 4) / 2; ++i) kept += sun;
  const std::string message = "..." + kept + ".txt" + where;
  EXPECT_EQ(shown.substr(0, message.size()), message);
  EXPECT_EQ(ShownPageNumber(), "1");
  const int cellsUsed =
      3 + static_cast<int>(room - (room - 4) % 2) + static_cast<int>(where.size());
  for (int column = 1; column <= kStatusMessageColumns + 1; ++column) {
    const Cell& cell = Shown().At(kStatusRow, column);
    if (column > cellsUsed) {
      EXPECT_EQ(cell.character, ' ') << "column " << column;
      EXPECT_EQ(cell.code, 0u) << "column " << column;
    }
    if (cell.part == CellPart::kWideLeft) {
      EXPECT_EQ(Shown().At(kStatusRow, column + 1).part, CellPart::kWideRight) << column;
    }
  }
}

struct FitCase {
  const char* text;
  int columns;
  const char* start;
  const char* end;
};

// a, b and the bad byte take one cell each, 日 and 本 two.
const FitCase kFitCases[] = {
    {"abcdef", 6, "abcdef", "abcdef"},
    {"abcdef", 4, "abcd", "cdef"},
    {"abcdef", 0, "", ""},
    {"ab\xE6\x97\xA5\xE6\x9C\xAC", 3, "ab", "\xE6\x9C\xAC"},
    {"ab\xE6\x97\xA5\xE6\x9C\xAC", 4, "ab\xE6\x97\xA5", "\xE6\x97\xA5\xE6\x9C\xAC"},
    {"ab\xE6\x97\xA5\xE6\x9C\xAC", 5, "ab\xE6\x97\xA5", "b\xE6\x97\xA5\xE6\x9C\xAC"},
    {"\xE6\x97\xA5", 1, "", ""},
    {"a\xFF"
     "b",
     2, "a\xFF",
     "\xFF"
     "b"},
};

TEST(FittedTest, TheStartAndTheEndThatFitTheCells) {
  for (const FitCase& c : kFitCases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.columns));
    EXPECT_EQ(FittedStart(c.text, c.columns), c.start);
    EXPECT_EQ(FittedEnd(c.text, c.columns), c.end);
  }
}

TEST(GroupedTest, ThreeDigitsAGroup) {
  const std::vector<std::pair<int64_t, const char*>> cases = {
      {0, "0"}, {999, "999"}, {1000, "1,000"}, {176400, "176,400"}, {1234567, "1,234,567"}};
  for (const auto& [number, grouped] : cases) EXPECT_EQ(Grouped(number), grouped);
}

}  // namespace
