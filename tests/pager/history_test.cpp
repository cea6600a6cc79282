// The position history: a stack of 50 behind a transfer slot, and Enter on
// an empty page number as the Back command that takes from it.

#include "pager_fixture.h"

namespace {

ViewPosition Numbered(int i) {
  return ViewPosition{i, i % 11, i % 24};
}

TEST(PositionHistoryTest, FiftyOnePushesKeepTheFiftyMostRecentThenTheOldestOverAndOver) {
  PositionHistory history;
  for (int i = 1; i <= 51; ++i) {
    RecordPosition(history, Numbered(i));
    ASSERT_EQ(history.stack.front(), Numbered(i));
  }
  for (int expected = 51; expected >= 2; --expected) {
    ASSERT_FALSE(history.Empty());
    PopPosition(history);
    EXPECT_EQ(history.transfer, Numbered(expected));
  }
  // The first position recorded was dropped; the oldest kept now comes back
  // at every pop and the history never runs empty.
  for (int again = 0; again < 3; ++again) {
    ASSERT_FALSE(history.Empty());
    PopPosition(history);
    EXPECT_EQ(history.transfer, Numbered(2));
  }
}

TEST(PositionHistoryTest, RunsEmptyAfterAsManyPopsAsPushesWhileNotFull) {
  PositionHistory history;
  EXPECT_TRUE(history.Empty());
  for (int i = 1; i <= 3; ++i) RecordPosition(history, Numbered(i));
  for (int expected = 3; expected >= 1; --expected) {
    ASSERT_FALSE(history.Empty());
    PopPosition(history);
    EXPECT_EQ(history.transfer, Numbered(expected));
  }
  EXPECT_TRUE(history.Empty());
}

TEST(PositionHistoryTest, PushAndPopLeaveTheBookmarkAlone) {
  PositionHistory history;
  history.bookmark = ViewPosition{7, 3, 5};
  for (int i = 1; i <= 60; ++i) RecordPosition(history, Numbered(i));
  for (int i = 1; i <= 60; ++i) PopPosition(history);
  EXPECT_EQ(history.bookmark, (ViewPosition{7, 3, 5}));
}

// Jumps record where they leave from; each Enter goes one jump back, with
// the row offset, and the column stays where it is.
TEST_F(PagerTest, EnterAloneWalksBackThroughTheJumps) {
  Start(NumberedLines(610));
  Place({1, 1, 7});
  Run({'5', keys::kEnter, keys::kDown, '1', '2', keys::kEnter, keys::kEnd, keys::kRight});
  ASSERT_EQ(View(), (ViewPosition{3, 5, 0}));

  Run({keys::kEnter});
  EXPECT_EQ(View(), (ViewPosition{2, 1, 0}));
  EXPECT_EQ(ShownPageNumber(), "12");
  Run({keys::kEnter});
  EXPECT_EQ(View(), (ViewPosition{1, 4, 1}));
  Run({keys::kEnter});
  EXPECT_EQ(View(), (ViewPosition{1, 1, 7}));
  EXPECT_EQ(ShownPageNumber(), "2");
  EXPECT_EQ(pager->leftColumn, 6);
  EXPECT_TRUE(pager->history.Empty());
  // With nothing recorded, Enter leaves the view where it is.
  Run({keys::kEnter});
  EXPECT_EQ(View(), (ViewPosition{1, 1, 7}));
}

}  // namespace
