// Page lists: the numbers of the pages on which a word stands as a whole
// word, each page once, in increasing order, numbered as Folio numbers them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "indexer/concord_book.h"

namespace {

std::string PagesFromOneTo(int last) {
  std::string list;
  for (int page = 1; page <= last; ++page) list += ", " + std::to_string(page);
  return list;
}

TEST(PageList, PagesInIncreasingOrderEachOnceAcrossBlocks) {
  ConcordBook book(300, {
                            {270, "A kiwi on page 12."},
                            {50, "kiwi, page 3"},
                            {75, "kiwi kiwi"},
                            {80, "KIWI again on page 4"},
                            {96, "and kiwi on the last row of page 4"},
                            {240, "quince: row 23 of page 10, the last of block 1"},
                            {241, "quince: row 0 of page 11, the first of block 2"},
                        });
  EXPECT_EQ(book.Run("kiwi\r\nquince\r\nEND"), "\r\nkiwi, 3, 4, 12\r\nquince, 10, 11\r\nEND");
}

TEST(PageList, EveryOccurrenceInARowIsJudgedAsAWord) {
  ConcordBook book(100, {
                            {10, "THEN THE END"},      // page 1: THE first lies in THEN
                            {30, "kiwis and kiwi"},    // page 2: likewise
                            {60, "(the) kiwi-tree"},   // page 3: both stand alone
                            {90, "pineapple apple2"},  // page 4: never whole
                        });
  EXPECT_EQ(book.Run("the\r\nkiwi\r\napple\r\nEND"), "\r\nthe, 1, 3\r\nkiwi, 2, 3\r\napple\r\nEND");
}

TEST(PageList, WordWithABlankIsSearchedAsOneString) {
  ConcordBook book(100, {{10, "the red fox"}, {40, "red  fox"}, {70, "shred fox, red fox"}});
  EXPECT_EQ(book.Run("red fox\r\nred  fox\r\nEND"), "\r\nred fox, 1, 3\r\nred  fox, 2\r\nEND");
}

// "?" passes on every page of every block, the blank pages past the end of
// the text included, and on the empty last block of a text whose line count
// is a multiple of 240.
TEST(PageList, QuestionMarkListsEveryPageOfEveryBlock) {
  ConcordBook partLastBlock(260, {});
  EXPECT_EQ(partLastBlock.Run("?\r\nEND"), "\r\n?" + PagesFromOneTo(20) + "\r\nEND");
  ConcordBook emptyLastBlock(480, {});
  EXPECT_EQ(emptyLastBlock.Run("?\r\nEND"), "\r\n?" + PagesFromOneTo(30) + "\r\nEND");
  ConcordBook onePage(3, {});
  EXPECT_EQ(onePage.Run("?\r\n??\r\nEND"),
            "\r\n?" + PagesFromOneTo(10) + "\r\n??" + PagesFromOneTo(10) + "\r\nEND");
}

TEST(PageListWriter, RangesJoinRunsOfConsecutivePages) {
  struct Case {
    std::vector<int> pages;
    bool plain;
    bool ranges;
    std::string written;
  };
  const std::vector<Case> cases = {
      {{}, false, false, ""},
      {{3, 17, 40}, false, false, ", 3, 17, 40"},
      {{3, 17, 40}, true, false, " 3, 17, 40"},
      {{10, 11, 12}, false, true, ", 10-12"},
      {{10, 11, 12}, true, true, " 10-12"},
      {{1, 3, 4, 6, 7, 8, 20}, false, true, ", 1, 3-4, 6-8, 20"},
      {{5}, true, true, " 5"},
      {{1, 2}, false, true, ", 1-2"},
      {{}, true, true, ""},
  };
  for (const Case& c : cases) {
    ListStyle style;
    style.plain = c.plain;
    style.ranges = c.ranges;
    std::string written;
    PageListWriter list(style, [&](std::string_view text) { written += text; });
    for (int page : c.pages) list.Add(page);
    list.Finish();
    EXPECT_EQ(written, c.written) << c.plain << c.ranges << " " << c.pages.size();
  }
}

TEST(PageList, RangesWithTheDefaultLayoutAndWithPlain) {
  ConcordBook book(300, {
                            {30, "kiwi on page 2"},
                            {50, "kiwi, page 3"},
                            {75, "kiwi on page 4"},
                            {270, "A kiwi on page 12."},
                        });
  ConcordSettings settings{.ranges = true};
  EXPECT_EQ(book.RunWith("kiwi\r\n?\r\nEND\r\n", settings), "\r\nkiwi, 2-4, 12\r\n?, 1-20\r\nEND");
  settings.plain = true;
  EXPECT_EQ(book.RunWith("kiwi\r\n?\r\nEND\r\n", settings), "kiwi: 2-4, 12\n?: 1-20\n");
}

}  // namespace
