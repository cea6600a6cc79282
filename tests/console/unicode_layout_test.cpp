// ShowTextRow and PrintTextAt: the characters of a Unicode text in the cells.

#include <gtest/gtest.h>

#include <string>

#include "console/text_screen.h"
#include "tests/console/screen_rows.h"
#include "text/text_encoding.h"

namespace {

using namespace screen_rows;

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

}  // namespace
