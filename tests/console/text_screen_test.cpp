#include "console/text_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "text/glyphs.h"
#include "text/text_encoding.h"

namespace {

std::string Trimmed(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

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
    EXPECT_EQ(row.find_last_not_of(' '),
              c.blanksAtEnd == 80 ? std::string::npos : static_cast<size_t>(79 - c.blanksAtEnd))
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

// ---- Rows of Unicode text

const TextEncoding& Utf8() {
  return EncodingFor(EncodingKind::kUtf8);
}

// The row as the terminal shows it, with "|" for each right half of a
// wide character, so that the columns can be counted.
std::string Shown(const TextScreen& screen, int row) {
  std::string text;
  for (int column = 1; column <= kScreenColumns; ++column) {
    const Cell& cell = screen.At(row, column);
    if (cell.part == CellPart::kWideRight) {
      text += "|";
      continue;
    }
    TextScreen one;
    one.cells[0] = cell;
    text += one.RowGlyphs(1).substr(0, one.RowGlyphs(1).size() - 79);
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TEST(ShowTextRow, CharactersTakeTheirWidthsAndEdgesCutWideOnesToBlanks) {
  const struct {
    const char* name;
    std::string text;
    int startColumn;
    std::string shown;
  } cases[] = {
      {"accents", "caf\xC3\xA9 na\xC3\xAFve", 1, "café naïve"},
      {"wide", "a\xE6\xBC\xA2\xE5\xAD\x97z", 1, "a漢|字|z"},
      {"start inside a wide one", "a\xE6\xBC\xA2\xE5\xAD\x97z", 3, " 字|z"},
      {"start on a wide one", "a\xE6\xBC\xA2\xE5\xAD\x97z", 2, "漢|字|z"},
      {"combining marks join", "e\xCC\x81 o\xCC\x82\xCC\xA3!", 1, "e\xCC\x81 o\xCC\x82\xCC\xA3!"},
      {"zero-width joiner is not shown",
       "a\xE2\x80\x8D"
       "b",
       1, "ab"},
      {"controls as PC pictures", "\x01\x1b[31m", 1, "☺←[31m"},
      {"C1 and direction overrides",
       "a\xC2\x85"
       "b\xE2\x80\xAE"
       "c\xE2\x81\xA6"
       "d",
       1, "a�b�c�d"},
      {"line and paragraph separators",
       "a\xE2\x80\xA8"
       "b\xE2\x80\xA9"
       "c",
       1, "a�b�c"},
      // The zero-width space and non-joiner, the direction marks, the
      // Arabic letter mark, a byte-order mark inside the text and a tag
      // character: none of them reaches the terminal.
      {"format characters that take no room are not shown",
       "a\xE2\x80\x8B"
       "b\xE2\x80\x8C"
       "c\xE2\x80\x8E"
       "d\xE2\x80\x8F"
       "e\xD8\x9C"
       "f\xEF\xBB\xBF"
       "g\xF3\xA0\x81\x81"
       "h",
       1, "abcdefgh"},
      {"one U+FFFD for each bad byte",
       "a\xFF\xFE"
       "b\xE6\xBC"
       "c",
       1, "a��b��c"},
      {"emoji are wide", "\xF0\x9F\x99\x82!", 1, "🙂|!"},
      {"past the end", "abc", 10, ""},
  };
  for (const auto& c : cases) {
    TextScreen screen;
    ClearScreen(screen);
    ShowTextRow(screen, 3, c.text, Utf8(), TextLayout{c.startColumn, 0}, 23);
    EXPECT_EQ(Shown(screen, 3), c.shown) << c.name;
    EXPECT_EQ(screen.RowAttributes(3), std::string(80, 23)) << c.name;
  }
}

TEST(ShowTextRow, AWideCharacterAtTheRightEdgeShowsAsABlank) {
  // 79 columns of a, then a wide character that would need columns 80
  // and 81, then more.
  const std::string text = std::string(79, 'a') + "\xE6\xBC\xA2z";
  TextScreen screen;
  ClearScreen(screen);
  ShowTextRow(screen, 1, text, Utf8(), TextLayout{1, 0}, 23);
  EXPECT_EQ(Shown(screen, 1), std::string(79, 'a'));
  EXPECT_EQ(screen.At(1, 80).part, CellPart::kWhole);
  ShowTextRow(screen, 1, text, Utf8(), TextLayout{2, 0}, 23);
  EXPECT_EQ(Shown(screen, 1), std::string(78, 'a') + "漢|");
}

TEST(ShowTextRow, TabsGoToTheNextStopOrShowTheirGlyph) {
  TextScreen screen;
  ClearScreen(screen);
  ShowTextRow(screen, 1, "a\tb\t\tc", Utf8(), TextLayout{1, 8}, 23);
  EXPECT_EQ(Shown(screen, 1), "a       b               c");
  ShowTextRow(screen, 1, "a\tb", Utf8(), TextLayout{5, 8}, 23);
  EXPECT_EQ(Shown(screen, 1), "    b");
  ShowTextRow(screen, 1, "a\tb", Utf8(), TextLayout{1, 0}, 23);
  EXPECT_EQ(Shown(screen, 1), "a○b");
  // CP437 keeps the glyph unless there are tab stops.
  const TextEncoding& cp437 = EncodingFor(EncodingKind::kCp437);
  ShowTextRow(screen, 1, Row128("a\tb\x82\t\tc"), cp437, TextLayout{1, 4}, 23);
  EXPECT_EQ(Trimmed(screen.RowText(1)), "a   b\x82      c");
  ShowTextRow(screen, 1, Row128("a\tb\t\tc"), cp437, TextLayout{4, 4}, 23);
  EXPECT_EQ(Trimmed(screen.RowText(1)), " b       c");
  ShowTextRow(screen, 1, Row128("a\tb"), cp437, TextLayout{1, 0}, 23);
  EXPECT_EQ(screen.RowText(1).substr(0, 3), "a\tb");
}

TEST(ShowTextRow, Cp437RowsAreBytesAsShowWindowShowsThem) {
  const std::string row = Row128("\xC9\xCD\xBB caf\x82");
  TextScreen byWindow;
  ClearScreen(byWindow);
  ShowWindow(byWindow, row.data(), 128, 1, 3, 80, 23);
  TextScreen byRow;
  ClearScreen(byRow);
  ShowTextRow(byRow, 1, row, EncodingFor(EncodingKind::kCp437), TextLayout{3, 8}, 23);
  EXPECT_EQ(byRow.RowText(1), byWindow.RowText(1));
  EXPECT_EQ(byRow.RowAttributes(1), byWindow.RowAttributes(1));
}

TEST(PrintTextAt, CharactersRunOnAndAWideOneNeverSplitsAcrossRows) {
  TextScreen screen;
  ClearScreen(screen);
  PrintTextAt(screen, "\xC3\xA9\xE6\xBC\xA2", Utf8(), 1, 79, 7);
  EXPECT_EQ(Shown(screen, 1), std::string(78, ' ') + "é");
  EXPECT_EQ(screen.At(1, 80).part, CellPart::kWhole);
  EXPECT_EQ(Shown(screen, 2), "漢|");
  // Writing over either half of a wide character leaves no half of it.
  PrintAt(screen, "x", 2, 1, 7);
  EXPECT_EQ(Shown(screen, 2), "x");
  EXPECT_EQ(screen.At(2, 2).part, CellPart::kWhole);
  PrintTextAt(screen, "\xE6\xBC\xA2", Utf8(), 2, 1, 7);
  PrintAt(screen, "y", 2, 2, 7);
  EXPECT_EQ(Shown(screen, 2), " y");
  PrintTextAt(screen, "\xE6\xBC\xA2", Utf8(), 2, 2, 7);
  MoveCursor(screen, 2, 3);
  TeletypeWrite(screen, "z", Utf8());
  EXPECT_EQ(Shown(screen, 2), "  z");
}

TEST(TeletypeWrite, Utf8OutputIsWrittenAsCharacters) {
  TextScreen screen;
  ClearScreen(screen);
  TeletypeWrite(screen,
                "\r\ncaf\xC3\xA9, \xE6\xBC\xA2"
                "e\xCC\x81",
                Utf8());
  EXPECT_EQ(Shown(screen, 2), "café, 漢|e\xCC\x81");
  EXPECT_EQ(screen.cursorColumn, 10);
  // A wide character that would end past column 80 goes to the next row.
  TeletypeWrite(screen, "\r\n" + std::string(79, 'w') + "\xE6\xBC\xA2", Utf8());
  EXPECT_EQ(Shown(screen, 3), std::string(79, 'w'));
  EXPECT_EQ(Shown(screen, 4), "漢|");
  // The same bytes in CP437 are bytes.
  TextScreen pc;
  ClearScreen(pc);
  TeletypeWrite(pc, "caf\xC3\xA9", EncodingFor(EncodingKind::kCp437));
  EXPECT_EQ(pc.RowText(1).substr(0, 5), "caf\xC3\xA9");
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
  expected += std::string(79, ' ') + "x\r\n";
  EXPECT_EQ(ScreenAsText(screen, true), expected);
}

}  // namespace
