// The pager's screen cell by cell: the text window, the page-break row, the
// status line with the page number, and the closing screen.

#include <string>
#include <vector>

#include "pager/key_list.h"
#include "pager_fixture.h"

namespace {

// The status line as the reader sees it: the four arrows of code page 437
// and the key names, 79 characters.
const std::string kStatusLine =
    "\x18 \x19 \x1b \x1a PgUp, PgDn, Home, End, Pg #, [A]lign, [S]can, [R]epeat, ESC=End        ";

// Checks a whole screen row against the characters and one attribute.
void ExpectRow(const TextScreen& screen, int row, const std::string& characters,
               uint8_t attribute) {
  ASSERT_EQ(characters.size(), 80u);
  for (int column = 1; column <= 80; ++column) {
    const Cell& cell = screen.At(row, column);
    EXPECT_EQ(cell.character, static_cast<uint8_t>(characters[column - 1]))
        << "row " << row << " column " << column;
    EXPECT_EQ(cell.attribute, attribute) << "row " << row << " column " << column;
  }
}

std::string Padded(const std::string& text) {
  std::string row = text.substr(0, 80);
  row.resize(80, ' ');
  return row;
}

TEST(StatusTextTest, IsTheArrowsAndTheKeyNamesIn79Characters) {
  EXPECT_EQ(BuildStatusText(), kStatusLine);
  EXPECT_EQ(kStatusLine.size(), 79u);
}

TEST_F(PagerTest, FirstScreenOfASmallTextCellByCell) {
  Start(NumberedLines(30));
  Run({});
  const TextScreen& screen = Shown();
  for (int row = 1; row <= 24; ++row) ExpectRow(screen, row, Padded(LineText(row)), 23);
  // Row 25: the status line in bright white, the page number over its
  // blanks at column 75 in grey, and column 80 never written.
  for (int column = 1; column <= 79; ++column) {
    const Cell& cell = screen.At(25, column);
    char expected = column == 75 ? '1' : kStatusLine[column - 1];
    EXPECT_EQ(cell.character, static_cast<uint8_t>(expected)) << "column " << column;
    EXPECT_EQ(cell.attribute, column == 75 ? 7 : 15) << "column " << column;
  }
  EXPECT_EQ(screen.At(25, 80).character, ' ');
  EXPECT_EQ(screen.At(25, 80).attribute, 7);
  EXPECT_EQ(screen.cursorRow, 25);
  EXPECT_EQ(screen.cursorColumn, 75);
}

TEST_F(PagerTest, TabsControlBytesAndBytesAbove127ShowAsTheyAre) {
  std::vector<std::string> lines = NumberedLineList(24);
  lines[0] = "a\tb\x01\x7f\xe9\xb0\xff end";
  lines[1] = std::string("\0zero", 5);
  Start(TextOfLines(lines));
  Run({});
  ExpectRow(Shown(), 1, Padded(lines[0]), 23);
  ExpectRow(Shown(), 2, Padded(lines[1]), 23);
}

// The window shows consecutive lines of the text wherever it starts: the
// row after a page's last line is the next page's first line, and the last
// line of a page is underlined when the line after it is shown too, and
// no character of it is hidden. Both ways of drawing a row are tried: CP437 rows copied as
// they are (tabs as glyphs) and rows laid out with tab stops.
TEST_F(PagerTest, WindowShowsConsecutiveLinesWithThePageBreakMarked) {
  const struct {
    const char* name;
    ViewPosition view;
    int rows;       // that the terminal shows
    int firstLine;  // on screen row 1; row k shows firstLine + k - 1
    int markedRow;  // the screen row with the mark, or 0
  } cases[] = {
      {"a whole page", {1, 0, 0}, 25, 1, 0},
      {"one line down", {1, 0, 1}, 25, 2, 23},
      {"last line of a page on top", {1, 0, 23}, 25, 24, 1},
      {"into the next block's first page", {1, 9, 5}, 25, 222, 19},
      {"from the next block's first page", {2, 0, 3}, 25, 244, 21},
      {"24 rows: the break just below the window", {1, 0, 1}, 24, 2, 0},
      {"24 rows: the break inside the window", {1, 0, 2}, 24, 3, 22},
  };
  Start(NumberedLines(300));
  for (const auto& c : cases) {
    for (int tabStop : {0, 8}) {
      SCOPED_TRACE(::testing::Message() << c.name << ", tab stop " << tabStop);
      Place(c.view);
      pager->tabStop = tabStop;
      terminal.rows = c.rows;
      Run({});
      for (int row = 1; row <= 24; ++row) {
        ExpectRow(Shown(), row, Padded(LineText(c.firstLine + row - 1)), 23);
        EXPECT_EQ(RowUnderlined(Shown(), row), row == c.markedRow) << "row " << row;
      }
    }
  }
}

// Screen row k + 1 shows line page x 24 + line + k of the block, row 24 of
// every page passed over.
TEST(WindowRowTest, CountsLinesOverThePageBreaks) {
  const struct {
    ViewPosition view;
    int k;
    BufferRow want;
  } cases[] = {
      {{1, 0, 0}, 0, {0, 0}},     {{1, 0, 0}, 23, {0, 23}},   {{1, 0, 1}, 23, {1, 0}},
      {{1, 0, 23}, 1, {1, 0}},    {{1, 3, 12}, 11, {3, 23}},  {{1, 3, 12}, 12, {4, 0}},
      {{1, 9, 23}, 23, {10, 22}}, {{1, 10, 0}, 23, {10, 23}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WindowRow(c.view, c.k), c.want) << c.view << " row " << c.k;
  }
}

TEST_F(PagerTest, ShortLastBlockShowsBlankRowsAfterTheLastLine) {
  // 250 lines: block 2 holds lines 241 to 250 on its page 0.
  Start(NumberedLines(250));
  Run({keys::kEnd});
  ASSERT_EQ(View(), (ViewPosition{2, 0, 0}));
  for (int row = 1; row <= 10; ++row) ExpectRow(Shown(), row, Padded(LineText(240 + row)), 23);
  for (int row = 11; row <= 24; ++row) ExpectRow(Shown(), row, std::string(80, ' '), 23);
  EXPECT_EQ(ShownPageNumber(), "11");
}

struct PageNumberCase {
  ViewPosition view;
  const char* shown;
};

TEST_F(PagerTest, PageNumbersOfTheWorkedExamples) {
  Start(NumberedLines(1000));
  const PageNumberCase cases[] = {
      {{1, 0, 0}, "1"},   {{1, 0, 9}, "1"},  {{1, 0, 10}, "2"},  {{3, 4, 0}, "25"},
      {{2, 10, 0}, "21"}, {{3, 0, 0}, "21"}, {{1, 9, 23}, "11"}, {{4, 1, 13}, "33"},
  };
  for (const PageNumberCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.view);
    Place(c.view);
    Run({});
    EXPECT_EQ(ShownPageNumber(), c.shown);
    EXPECT_EQ(Shown().At(25, 75).attribute, 7);
  }
}

TEST_F(PagerTest, FourDigitPageNumberTakesColumns75To78) {
  Start(NumberedLines(24010), {'N'});
  Run({keys::kEnd});
  ASSERT_EQ(ShownPageNumber(), "1001");
  for (int column = 75; column <= 78; ++column) EXPECT_EQ(Shown().At(25, column).attribute, 7);
  EXPECT_EQ(Shown().At(25, 79).attribute, 15);
  EXPECT_EQ(Shown().At(25, 80).attribute, 7);
}

TEST_F(PagerTest, LeftColumn126ShowsTheLastThreeColumnsAnd131NoneAtAll) {
  std::vector<std::string> lines;
  for (int i = 0; i < 24; ++i) {
    std::string line;
    for (int column = 1; column <= 140; ++column)
      line.push_back(static_cast<char>('A' + (column + i) % 26));
    lines.push_back(line);
  }
  Start(TextOfLines(lines));
  Place({1, 0, 0}, 126);
  Run({});
  for (int row = 1; row <= 24; ++row) {
    ExpectRow(Shown(), row, Padded(lines[row - 1].substr(125, 3)), 23);
  }
  Run({keys::kRight});
  ASSERT_EQ(pager->leftColumn, 131);
  for (int row = 1; row <= 24; ++row) ExpectRow(Shown(), row, std::string(80, ' '), 23);
  // Column 1 shows the first 80 of the 128 characters kept.
  Run({keys::kHome});
  ExpectRow(Shown(), 5, lines[4].substr(0, 80), 23);
}

TEST_F(PagerTest, RunFolioEndsOnEscWithTheTwoNoticeLinesOnAClearScreen) {
  std::string file = dir.Write("Short Story.txt", NumberedLines(30));
  terminal.keys = {keys::kDown, keys::kEsc};
  RunFolio(*pager, console, FolioSettings{file});
  EXPECT_EQ(terminal.shownAtKey.size(), 2u);
  const TextScreen& end = console.screen;
  std::string first = Trimmed(end.RowText(1));
  std::string second = Trimmed(end.RowText(12));
  EXPECT_FALSE(first.empty());
  ASSERT_GE(second.size(), 10u);
  EXPECT_EQ(second.substr(0, 9), std::string(9, ' '));
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const Cell& cell = end.At(row, column);
      bool inFirst = row == 1 && column <= static_cast<int>(first.size());
      bool inSecond = row == 12 && column >= 10 && column <= static_cast<int>(second.size());
      if (inFirst) {
        EXPECT_EQ(cell.attribute, 7) << "row 1 column " << column;
      } else if (inSecond) {
        EXPECT_EQ(cell.attribute, 140) << "row 12 column " << column;
      } else {
        EXPECT_EQ(cell.character, ' ') << "row " << row << " column " << column;
        EXPECT_EQ(cell.attribute, 7) << "row " << row << " column " << column;
      }
    }
  }
  EXPECT_EQ(end.cursorRow, 1);
  EXPECT_EQ(end.cursorColumn, 1);
}

}  // namespace

// On a window larger than 80 x 25 the screen takes all of it: consecutive
// lines of the text in every row above the status line, also where they
// lie past the line buffer (in the next block, or past the last line,
// blank), the last line of each page underlined where the next one shows
// below it, and the status line on the last row with its page number at
// column 75.
TEST_F(PagerTest, ALargerWindowShowsConsecutiveLinesOnEveryRow) {
  const struct {
    const char* name;
    int rows;
    int columns;
    ViewPosition view;
    int firstLine;
  } cases[] = {
      {"120 x 40 from the top", 40, 120, {1, 0, 0}, 1},
      {"120 x 40 into the next block", 40, 120, {1, 9, 23}, 240},
      {"120 x 40 from page group 10", 40, 120, {1, 10, 0}, 241},
      {"100 x 60 across the block's end", 60, 100, {2, 8, 5}, 438},
      {"80 x 200 over most of the next block", 200, 80, {1, 9, 23}, 240},
      {"the tallest window from the buffer's end", kMaxWindowLines + 1, 90, {1, 10, 0}, 241},
      {"past the last line", 60, 120, {4, 3, 0}, 793},
  };
  // 900 lines: blocks 1 to 3 full, block 4 up to page 6.
  Start(NumberedLines(900));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    terminal.rows = c.rows;
    terminal.columns = c.columns;
    Place(c.view);
    Run({});
    const TextScreen& screen = Shown();
    ASSERT_EQ(screen.rows, c.rows);
    ASSERT_EQ(screen.columns, c.columns);
    for (int row = 1; row < c.rows; ++row) {
      const int line = c.firstLine + row - 1;
      EXPECT_EQ(Trimmed(screen.RowText(row)), line <= 900 ? LineText(line) : "") << "row " << row;
      EXPECT_EQ(RowUnderlined(screen, row), line % kLinesPerPage == 0 && row < c.rows - 1)
          << "row " << row;
    }
    EXPECT_EQ(Trimmed(screen.RowText(c.rows).substr(74, 6)), std::to_string(PageNumber(c.view)));
    EXPECT_EQ(screen.cursorRow, c.rows);
  }
}

// A wider status line keeps its first 80 columns and tells the text's
// name, the page of the book and how far through the text the window
// reaches; what does not fit is left out, the name first.
TEST_F(PagerTest, AWiderStatusLineTellsTheNamePageAndShare) {
  const struct {
    int columns;
    std::string tail;  // columns 81 on, trailing blanks dropped
  } cases[] = {
      {80, ""},
      {100, "   page 3 of 13"},
      {140, "   book.txt   page 3 of 13   24%"},
  };
  Start(NumberedLines(300), {}, "book.txt");
  pager->textName = "book.txt";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.columns);
    terminal.rows = 25;
    terminal.columns = c.columns;
    Place({1, 2, 0});
    Run({});
    const std::string status = Shown().RowText(25);
    EXPECT_EQ(status.substr(0, 80), kStatusLine.substr(0, 74) + "3     ");
    // The pieces are ASCII, written as characters of UTF-8.
    std::string tail;
    for (int column = 81; column <= c.columns; ++column) {
      const Cell& cell = Shown().At(25, column);
      tail += static_cast<char>(cell.code != 0 ? cell.code : cell.character);
    }
    EXPECT_EQ(Trimmed(tail), c.tail);
  }
}

// Space and b move by the lines the window shows, Ctrl+D by half of them;
// PgDn and PgUp by a page, as on any window.
TEST_F(PagerTest, SpaceAndBMoveByTheLinesOfALargerWindow) {
  const struct {
    std::vector<int> keys;
    int topLine;
  } cases[] = {
      {{' '}, 40},          {{' ', ' '}, 79},    {{' ', ' ', 'b'}, 40},
      {{CtrlKey('D')}, 20}, {{keys::kPgDn}, 25}, {{' ', keys::kPgUp}, 16},
  };
  Start(NumberedLines(700));
  terminal.rows = 40;
  terminal.columns = 120;
  for (const auto& c : cases) {
    Place({1, 0, 0});
    RunKeys(c.keys);
    EXPECT_EQ(ShownRow(1), LineText(c.topLine)) << c.keys.size() << " keys to " << c.topLine;
  }
}
