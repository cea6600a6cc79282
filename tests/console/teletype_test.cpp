// TeletypeWrite: console output at the cursor, as the PC writes it.

#include <gtest/gtest.h>

#include <string>

#include "console/text_screen.h"
#include "tests/console/screen_rows.h"
#include "text/text_encoding.h"

namespace {

using namespace screen_rows;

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

}  // namespace
