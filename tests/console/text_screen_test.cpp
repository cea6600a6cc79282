#include "console/text_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Row128(std::string_view text) {
  std::string row(text);
  row.resize(128, ' ');
  return row;
}

TEST(PrintAt, WritesCellsAndRunsOnIntoTheNextRow) {
  TextScreen screen;
  ClearScreen(screen);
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
  PrintAt(screen, "XYZ", 25, 80, 0x07);
  EXPECT_EQ(screen.At(25, 80).character, 'X');
  EXPECT_EQ(screen.At(1, 1).character, ' ');  // nothing wraps to the top
  PrintAt(screen, "", 1, 1, 0x70);
  EXPECT_EQ(screen.At(1, 1).attribute, kClearAttribute);
}

TEST(ShowWindow, StartColumnsAndBlanksPastTheRow) {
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
    EXPECT_EQ(row.find_last_not_of(' '), c.blanksAtEnd == 80 ? std::string::npos
                                                             : static_cast<size_t>(79 - c.blanksAtEnd))
        << c.startColumn;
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
  ShowWindow(screen, row.data(), 128, 1, 1, 10, kKeepAttribute);
  EXPECT_EQ(screen.RowText(1).substr(0, 12), "hello     ..");
  EXPECT_EQ(screen.RowAttributes(1), std::string(80, 0x4E));
}

TEST(ShowWindow, ZeroBytesAreStoredAsTheyAre) {
  std::string row(128, '\0');
  row[0] = '\t';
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

TEST(TeletypeWrite, LineEndsWrapAndScroll) {
  TextScreen screen;
  ClearScreen(screen);
  TeletypeWrite(screen, "\r\nab\r\ncd");
  EXPECT_EQ(screen.RowText(2).substr(0, 2), "ab");
  EXPECT_EQ(screen.RowText(3).substr(0, 2), "cd");
  EXPECT_EQ(screen.cursorRow, 3);
  EXPECT_EQ(screen.cursorColumn, 3);

  // 81 characters wrap onto the next row.
  TeletypeWrite(screen, "\r\n" + std::string(80, 'w') + "z");
  EXPECT_EQ(screen.RowText(4), std::string(80, 'w'));
  EXPECT_EQ(screen.RowText(5).substr(0, 1), "z");

  // Lines past the bottom scroll the screen up.
  PrintAt(screen, "top", 1, 1, 7);
  for (int i = 0; i < 25; ++i) TeletypeWrite(screen, "\r\nline" + std::to_string(i));
  EXPECT_EQ(screen.RowText(25).substr(0, 6), "line24");
  EXPECT_EQ(screen.RowText(24).substr(0, 6), "line23");
  EXPECT_EQ(screen.cursorRow, 25);
  EXPECT_NE(screen.RowText(1).substr(0, 3), "top");
}

}  // namespace
