// The bookmark: M sets it (and writes it into the index file in use, with
// the blinking page number as the sign), K returns to it exactly.

#include <cstdint>
#include <filesystem>
#include <string>

#include "pager_fixture.h"

namespace {

using namespace keys;

// 1,500 lines: 7 blocks, offered an index file of 42 bytes.
constexpr int kLines = 1500;

int16_t LittleEndian16(const std::string& bytes, size_t at) {
  return static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1])
                                                                    << 8);
}

TEST_F(PagerTest, MarkWritesOnlyTheBookmarkFieldsOfTheIndexFileInUse) {
  Start(NumberedLines(kLines), {'Y'});
  ASSERT_TRUE(pager->indexInUse);
  std::string index = dir.File("book.NDX");
  std::string before = TempDir::Read(index);
  ASSERT_EQ(before.size(), 42u);

  Run({kCtrlPgDn, kPgDn, kPgDn, kDown, kDown, kDown, 'M'});
  ASSERT_EQ(View(), (ViewPosition{2, 2, 3}));
  EXPECT_EQ(pager->history.bookmark, (ViewPosition{2, 2, 3}));

  std::string after = TempDir::Read(index);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    if (i < 4 || i > 9) {
      EXPECT_EQ(after[i], before[i]) << "byte " << i;
    }
  }
  EXPECT_EQ(LittleEndian16(after, 4), 2);
  EXPECT_EQ(LittleEndian16(after, 6), 2);
  EXPECT_EQ(LittleEndian16(after, 8), 3);

  // The next start takes the bookmark from the file, and K goes there.
  auto next = std::make_unique<Pager>();
  std::swap(pager, next);
  StartOn(path);
  Run({'k'});
  EXPECT_EQ(View(), (ViewPosition{2, 2, 3}));
  EXPECT_EQ(ShownRow(1), "L292");
}

TEST_F(PagerTest, MarkBlinksThePageNumberTwice) {
  Start(NumberedLines(610));
  Place({2, 4, 11});
  Run({'m'});
  // Blanks, the number, blanks, the number: one screen at each pause of 4
  // ticks.
  ASSERT_EQ(terminal.shownAtPause.size(), 4u);
  const char* expected[] = {"    ", "16  ", "    ", "16  "};
  for (int i = 0; i < 4; ++i) {
    const TextScreen& pause = terminal.shownAtPause[static_cast<size_t>(i)];
    EXPECT_EQ(pause.RowText(25).substr(74, 4), expected[i]) << "pause " << i;
    EXPECT_EQ(pause.At(25, 75).attribute, 7) << "pause " << i;
    // The rest of the screen stays as the repaint left it.
    EXPECT_EQ(Trimmed(pause.RowText(1)), "L348");
  }
  EXPECT_EQ(terminal.pausedMs, 4 * (4 * kTickMicroseconds / 1000));
  // No index file in use: none is written.
  EXPECT_FALSE(std::filesystem::exists(dir.File("book.NDX")));
}

TEST_F(PagerTest, KReturnsToTheMarkExactlyAndLeavesTheHistoryAlone) {
  Start(NumberedLines(610));
  Place({2, 4, 11});
  Run({'M', kEnd, kUp, kPgUp, '3', kEnter, kHome});
  ASSERT_EQ(View(), (ViewPosition{1, 0, 0}));
  PositionHistory recorded = pager->history;

  Run({'K'});
  EXPECT_EQ(View(), (ViewPosition{2, 4, 11}));
  EXPECT_EQ(ShownPageNumber(), "16");
  EXPECT_EQ(ShownRow(1), "L348");
  EXPECT_EQ(pager->leftColumn, 1);
  EXPECT_EQ(pager->history, recorded);
}

// An index file found invalid and not written again is not in use: the
// bookmark stays in memory and the file is left as it is.
TEST_F(PagerTest, MarkLeavesAnIndexFileNotInUseAlone) {
  Start(NumberedLines(kLines), {'Y'});
  std::string index = dir.File("book.NDX");
  std::string stale = TempDir::Read(index);
  ASSERT_EQ(stale.size(), 42u);

  dir.Write("book.txt", NumberedLines(kLines + 1));
  pager = std::make_unique<Pager>();
  StartOn(path, {'N'});
  ASSERT_FALSE(pager->indexInUse);
  Run({kPgDn, 'M', kHome, 'K'});
  EXPECT_EQ(View(), (ViewPosition{1, 1, 0}));
  EXPECT_EQ(TempDir::Read(index), stale);
}

TEST_F(PagerTest, KWithoutABookmarkDoesNothing) {
  Start(NumberedLines(610));
  Place({2, 4, 11});
  Run({'k', 'K'});
  EXPECT_EQ(View(), (ViewPosition{2, 4, 11}));
  EXPECT_EQ(ShownRow(1), "L348");
}

// A bookmark can only come from outside the book through a foreign index
// file; K then counts it as no bookmark, so no row outside the line buffer
// is ever shown.
TEST_F(PagerTest, KIgnoresABookmarkOutsideTheBook) {
  Start(NumberedLines(610));
  const ViewPosition outside[] = {{4, 0, 0},  {3, 11, 0}, {1, 10, 5}, {1, -1, 0},
                                  {2, 3, 24}, {2, 3, -2}, {-3, 0, 0}};
  for (const ViewPosition& bookmark : outside) {
    SCOPED_TRACE(::testing::Message() << bookmark);
    Place({2, 4, 11});
    pager->history.bookmark = bookmark;
    Run({'K'});
    EXPECT_EQ(View(), (ViewPosition{2, 4, 11}));
  }
}

}  // namespace
