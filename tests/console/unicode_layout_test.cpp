// ShowTextRow and PrintTextAt: the characters of a Unicode text in the cells.

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
       // NOLINTNEXTLINE(misc-misleading-bidirectional): the overrides are what is tested.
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

// The lights of the cells, one letter a column: '.' none, 'm' a match,
// 'F' the found one.
std::string LightsOf(const TextScreen& screen, int row, int columns) {
  std::string lights;
  for (int column = 1; column <= columns; ++column) {
    const Light light = screen.At(row, column).light;
    lights += light == Light::kFound ? 'F' : light == Light::kMatch ? 'm' : '.';
  }
  return lights;
}

// Spans of bytes light the cells of the characters that begin in them,
// wherever the layout puts those characters: past tabs, over both halves
// of a wide one, from a start column; the stronger light wins where spans
// overlap.
TEST(ShowTextRow, LitSpansLightTheCellsOfTheirCharacters) {
  const TextEncoding& cp437 = EncodingFor(EncodingKind::kCp437);
  const struct {
    const char* name;
    const TextEncoding& encoding;
    std::string text;
    TextLayout layout;
    std::vector<LitSpan> lit;
    std::string lights;  // of the first columns
  } cases[] = {
      {"CP437 bytes", cp437, Row128("abcdef"), {1, 0}, {{1, 3, Light::kMatch}}, ".mm..."},
      {"two spans",
       cp437,
       Row128("abcdef"),
       {1, 0},
       {{0, 1, Light::kFound}, {4, 6, Light::kMatch}},
       "F...mm."},
      {"from a start column", cp437, Row128("abcdef"), {3, 0}, {{3, 5, Light::kMatch}}, ".mm.."},
      {"past a tab, not the tab's blanks",
       cp437,
       Row128("a\tbc"),
       {1, 4},
       {{1, 4, Light::kMatch}},
       "....mm."},
      {"a wide character, both halves",
       Utf8(),
       "a\xE6\xBC\xA2"
       "b",
       {1, 0},
       {{1, 4, Light::kMatch}},
       ".mm."},
      {"the stronger wins",
       Utf8(),
       "abcd",
       {1, 0},
       {{0, 4, Light::kMatch}, {2, 3, Light::kFound}},
       "mmFm."},
      {"a character with a mark", Utf8(), "e\xCC\x81x", {1, 0}, {{0, 3, Light::kMatch}}, "m.."},
      {"no spans", Utf8(), "abc", {1, 0}, {}, "...."},
  };
  for (const auto& c : cases) {
    TextScreen screen;
    ClearScreen(screen);
    ShowTextRow(screen, 2, c.text, c.encoding, c.layout, 23, c.lit);
    EXPECT_EQ(LightsOf(screen, 2, static_cast<int>(c.lights.size())), c.lights) << c.name;
    EXPECT_EQ(LightsOf(screen, 1, 80), std::string(80, '.')) << c.name;
  }
}

// The text columns that bytes of a row take, as ShowTextRow lays them out.
TEST(ColumnsOfBytes, TheColumnsThatTheCharactersTake) {
  const TextEncoding& cp437 = EncodingFor(EncodingKind::kCp437);
  const struct {
    const char* name;
    const TextEncoding& encoding;
    std::string text;
    int tabStop;
    size_t start;
    size_t end;
    int64_t first;
    int64_t last;
  } cases[] = {
      {"CP437 bytes", cp437, "abcdef", 0, 2, 4, 3, 4},
      {"a tab as its glyph", cp437, "a\tbc", 0, 2, 3, 3, 3},
      {"past a tab stop", cp437, "a\tbc", 8, 2, 4, 9, 10},
      {"a wide character", Utf8(),
       "a\xE6\xBC\xA2"
       "b",
       0, 1, 4, 2, 3},
      {"after a wide one", Utf8(),
       "a\xE6\xBC\xA2"
       "b",
       0, 4, 5, 4, 4},
      {"far right", cp437, std::string(99, ' ') + "word", 0, 99, 103, 100, 103},
  };
  for (const auto& c : cases) {
    const ColumnSpan span = ColumnsOfBytes(c.text, c.encoding, c.tabStop, c.start, c.end);
    EXPECT_EQ(span.first, c.first) << c.name;
    EXPECT_EQ(span.last, c.last) << c.name;
  }
  // Bytes that start no character take no column.
  const ColumnSpan none = ColumnsOfBytes("abc", cp437, 0, 3, 3);
  EXPECT_LT(none.last, none.first);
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
