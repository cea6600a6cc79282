/*
 * Writes into a screen of character and attribute cells and reads it back as single cells, as rows
 * or as the text of the whole screen. Every test builds its own TextScreen, so no state passes
 * from one to another. Rows and columns count from 1 but offsets in a row's string from 0, so
 * column 119 is offset 118. ShowWindow starts at the cursor's row, which is why MoveCursor comes
 * before it, while PrintAt and ShowTextRow are told their row. The last two tests enlarge the
 * screen to show that wrapping, clipping and scrolling follow its actual size.
 */
#include "console/text_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/console/screen_rows.h"
#include "text/text_encoding.h"

namespace {

using namespace screen_rows;

TEST(PrintAt, WritesCellsAndRunsOnIntoTheNextRow) {
  TextScreen screen;
  ClearScreen(screen);
  // Columns 79 and 80 take a and b, and c runs on to row 2, column 1. The cell after c must keep
  // the cleared attribute, as only written cells are coloured.
  PrintAt(screen, "abc", 1, 79, 0x1F);
  EXPECT_EQ(screen.At(1, 79).character, 'a');
  EXPECT_EQ(screen.At(1, 80).character, 'b');
  EXPECT_EQ(screen.At(2, 1).character, 'c');
  EXPECT_EQ(screen.At(2, 1).attribute, 0x1F);
  EXPECT_EQ(screen.At(2, 2).attribute, kClearAttribute);
  // The cursor stays where it was.
  EXPECT_EQ(screen.cursorRow, 1);
  EXPECT_EQ(screen.cursorColumn, 1);
}

TEST(PrintAt, LastCellAndNothingPastIt) {
  TextScreen screen;
  ClearScreen(screen);
  // X fills the last cell of the screen, and Y and Z are dropped without scrolling.
  PrintAt(screen, "XYZ", 25, 80, 0x07);
  EXPECT_EQ(screen.At(25, 80).character, 'X');
  EXPECT_EQ(screen.At(1, 1).character, ' ');  // nothing wraps to the top
  PrintAt(screen, "", 1, 1, 0x70);
  EXPECT_EQ(screen.At(1, 1).attribute, kClearAttribute);
}

TEST(ShowWindow, StartColumnsAndBlanksPastTheRow) {
  // Two records of 128 characters lie back to back; the first changes from a to b at column 61, so
  // the first cell shown tells whether the start column is off by one.
  std::string rows = Row128(std::string(60, 'a') + std::string(68, 'b')) + Row128("second");
  struct Case {
    int startColumn;
    char firstCell;
    int blanksAtEnd;
  } cases[] = {{1, 'a', 0}, {60, 'a', 11}, {61, 'b', 12}, {130, ' ', 80}};
  for (const Case& c : cases) {
    TextScreen screen;
    ClearScreen(screen);
    MoveCursor(screen, 3, 1);
    ShowWindow(screen, rows.data(), 128, 2, c.startColumn, 80, 23);
    std::string row = screen.RowText(3);
    EXPECT_EQ(row[0], c.firstCell) << c.startColumn;
    EXPECT_EQ(row.find_last_not_of(' '),
              c.blanksAtEnd == 80 ? std::string::npos : static_cast<size_t>(79 - c.blanksAtEnd))
        << c.startColumn;
    // The blanks past the record's end get the attribute too, so the window's colour has no gap.
    EXPECT_EQ(screen.RowAttributes(3), std::string(80, 23));
    EXPECT_EQ(screen.RowText(2), std::string(80, ' '));
  }
  TextScreen screen;
  ClearScreen(screen);
  MoveCursor(screen, 1, 1);
  ShowWindow(screen, rows.data(), 128, 2, 1, 80, 23);
  EXPECT_EQ(screen.RowText(2).substr(0, 6), "second");
}

TEST(ShowWindow, KeepAttributeChangesCharactersOnly) {
  TextScreen screen;
  ClearScreen(screen);
  PrintAt(screen, std::string(80, '.'), 1, 1, 0x4E);
  std::string row = Row128("hello");
  // The width of 10 covers "hello" and five of the record's blanks, which replace dots; the dots
  // from column 11 on stay.
  ShowWindow(screen, row.data(), 128, 1, 1, 10, kKeepAttribute);
  EXPECT_EQ(screen.RowText(1).substr(0, 12), "hello     ..");
  EXPECT_EQ(screen.RowAttributes(1), std::string(80, 0x4E));
}

TEST(ShowWindow, ZeroBytesAreStoredAsTheyAre) {
  std::string row(128, '\0');
  row[0] = '\t';
  // 176 does not fit a signed char, so it is stored through a cast and must come back from the
  // cell as 176, not as a negative number.
  row[1] = static_cast<char>(176);
  TextScreen screen;
  ClearScreen(screen);
  ShowWindow(screen, row.data(), 128, 1, 1, 80, 23);
  EXPECT_EQ(screen.At(1, 1).character, 9);
  EXPECT_EQ(screen.At(1, 2).character, 176);
  EXPECT_EQ(screen.At(1, 3).character, 0);
}

TEST(ClearScreen, BlanksEveryCellAndHomesTheCursor) {
  TextScreen screen;
  // 2000 characters are 25 rows of 80, so every cell holds something that ClearScreen has to
  // remove.
  PrintAt(screen, std::string(2000, 'x'), 1, 1, 0x8C);
  MoveCursor(screen, 25, 75);
  ClearScreen(screen);
  for (int row = 1; row <= kScreenRows; ++row) {
    EXPECT_EQ(screen.RowText(row), std::string(80, ' '));
    EXPECT_EQ(screen.RowAttributes(row), std::string(80, kClearAttribute));
  }
  EXPECT_EQ(screen.cursorRow, 1);
  EXPECT_EQ(screen.cursorColumn, 1);
}

TEST(ScreenAsText, UnicodeCellsAndTheirStandIns) {
  TextScreen screen;
  ClearScreen(screen);
  ShowTextRow(screen, 1, "\xE6\xBC\xA2 caf\xC3\xA9 \xEF\xBC\xA1", Utf8(), TextLayout{1, 0}, 7);
  EXPECT_EQ(ScreenAsText(screen, true), "漢 café Ａ\r\n");
  EXPECT_EQ(ScreenAsText(screen, false), "?? cafe A\r\n");
}

TEST(ScreenText, RowsUpToTheLastWrittenOneWithoutTrailingBlanks) {
  TextScreen screen;
  ClearScreen(screen);
  PrintAt(screen, "First notice   ", 1, 1, 7);
  // The length of 5 is given because the text ends in a zero byte, at which a plain C string would
  // stop. That zero counts as a trailing blank and is cut.
  PrintAt(screen, std::string("\x18 up\0", 5), 3, 10, 140);
  EXPECT_EQ(ScreenAsText(screen, true), "First notice\r\n\r\n         \u2191 up\r\n");
  EXPECT_EQ(ScreenAsText(screen, false), "First notice\r\n\r\n         ^ up\r\n");
}

TEST(ScreenText, ZeroBytesAreBlanksAndABlankScreenGivesNothing) {
  TextScreen screen;
  ClearScreen(screen);
  EXPECT_EQ(ScreenAsText(screen, true), "");
  PrintAt(screen, std::string(80, '\0'), 25, 1, 7);
  EXPECT_EQ(ScreenAsText(screen, true), "");
  PrintAt(screen, "x", 25, 80, 7);
  std::string expected;
  for (int row = 1; row < 25; ++row) expected += "\r\n";
  // The zeros in front of x now come out as 79 spaces, since something visible follows them;
  // before, the same row gave no text.
  expected += std::string(79, ' ') + "x\r\n";
  EXPECT_EQ(ScreenAsText(screen, true), expected);
}

}  // namespace

// A screen made larger than the PC's, as Folio makes it for a larger
// window: every row as wide as the screen, text running on at its last
// column, the cursor kept inside it, a row of text shown across all its
// columns up to the row's end.
TEST(ResizeScreen, ALargerScreenIsUsedToItsLastRowAndColumn) {
  TextScreen screen;
  ResizeScreen(screen, 40, 120);
  EXPECT_EQ(screen.CellCount(), 40 * 120);
  EXPECT_EQ(screen.RowText(40), std::string(120, ' '));
  PrintAt(screen, "abc", 1, 119, 7);
  EXPECT_EQ(screen.RowText(1).substr(118), "ab");
  EXPECT_EQ(screen.RowText(2).substr(0, 2), "c ");
  PrintAt(screen, "xyz", 40, 119, 7);
  EXPECT_EQ(screen.RowText(40).substr(118), "xy");
  MoveCursor(screen, 99, 999);
  EXPECT_EQ(screen.cursorRow, 40);
  EXPECT_EQ(screen.cursorColumn, 120);
  // The row is 128 long with y at its end. From column 1 the screen shows columns 1 to 120, all x;
  // from column 10 it shows 10 to 128, which is 118 x, the y and one blank.
  const std::string row = std::string(127, 'x') + "y";
  ShowTextRow(screen, 20, row, EncodingFor(EncodingKind::kCp437), TextLayout{1, 0}, 23);
  EXPECT_EQ(screen.RowText(20), std::string(120, 'x'));
  ShowTextRow(screen, 20, row, EncodingFor(EncodingKind::kCp437), TextLayout{10, 0}, 23);
  EXPECT_EQ(screen.RowText(20), std::string(118, 'x') + "y ");
  const std::string text = ScreenAsText(screen, false);
  EXPECT_NE(text.find("ab\r\nc\r\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 4), "xy\r\n");
  // Back to the PC's size, blank.
  ResizeScreen(screen, kScreenRows, kScreenColumns);
  EXPECT_EQ(screen.CellCount(), kScreenCells);
  EXPECT_EQ(ScreenAsText(screen, false), "");
}

// Console output wraps and scrolls at the screen's own edges.
TEST(TeletypeWrite, WrapsAndScrollsAtTheEdgesOfALargerScreen) {
  TextScreen screen;
  ResizeScreen(screen, 30, 100);
  MoveCursor(screen, 30, 99);
  // Columns 99 and 100 of the last row take a and b. Then c needs a new row, so the screen
  // scrolls, ab moves up to row 29, and c starts row 30 with the cursor after it.
  TeletypeWrite(screen, "abc");
  EXPECT_EQ(screen.RowText(29).substr(98), "ab");
  EXPECT_EQ(screen.RowText(30).substr(0, 2), "c ");
  EXPECT_EQ(screen.cursorRow, 30);
  EXPECT_EQ(screen.cursorColumn, 2);
}
