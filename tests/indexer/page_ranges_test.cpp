// Runs of pages to a style: the Chicago abbreviation of the second number,
// the en dash, and both through the page lists of a run.

#include "indexer/page_ranges.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "indexer/concord_book.h"
#include "indexer/output_format.h"

namespace {

TEST(PageRanges, ChicagoAbbreviatesTheSecondNumber) {
  struct Case {
    int64_t first;
    int64_t last;
    std::string written;
  };
  // The style's own examples, and the edges of its rules.
  const std::vector<Case> cases = {
      {3, 10, "3-10"},
      {71, 72, "71-72"},
      {96, 117, "96-117"},
      {100, 104, "100-104"},
      {1100, 1113, "1100-1113"},
      {101, 108, "101-8"},
      {808, 833, "808-33"},
      {1103, 1104, "1103-4"},
      {321, 328, "321-28"},
      {498, 532, "498-532"},
      {1087, 1089, "1087-89"},
      {1496, 1500, "1496-500"},
      {11564, 11615, "11564-615"},
      {12991, 13001, "12991-3001"},
      {998, 1002, "998-1002"},
      {109, 110, "109-10"},
      {110, 111, "110-11"},
      {199, 201, "199-201"},
      {200, 202, "200-202"},
      {5, 5, "5"},
  };
  RangeStyle chicago{RangeForm::kChicago, "-"};
  RangeStyle full;
  for (const Case& c : cases) {
    std::string written;
    AppendRange(written, c.first, c.last, chicago);
    EXPECT_EQ(written, c.written) << c.first << "-" << c.last;
    std::string inFull;
    AppendRange(inFull, c.first, c.last, full);
    EXPECT_EQ(inFull, c.first == c.last ? std::to_string(c.first)
                                        : std::to_string(c.first) + "-" + std::to_string(c.last));
  }
}

TEST(PageRanges, EnDashOnlyWhereTheEncodingHasOne) {
  EXPECT_EQ(EnDash(EncodingKind::kUtf8), "\xE2\x80\x93");
  EXPECT_EQ(EnDash(EncodingKind::kCp437), "-");
  EXPECT_EQ(EnDash(EncodingKind::kLatin1), "-");
  std::string written;
  AppendRange(written, 101, 108, RangeStyle{RangeForm::kChicago, EnDash(EncodingKind::kUtf8)});
  EXPECT_EQ(written,
            "101\xE2\x80\x93"
            "8");
}

TEST(PageRanges, PageTextJoinsRunsOnlyWithRanges) {
  const std::vector<int64_t> pages = {1, 3, 4, 101, 102, 103, 104, 105, 106, 107, 108, 200};
  std::string joined;
  AppendPageText(joined, pages, true, RangeStyle{RangeForm::kChicago, "-"});
  EXPECT_EQ(joined, "1, 3-4, 101-8, 200");
  std::string each;
  AppendPageText(each, {1, 2, 3}, false, RangeStyle{});
  EXPECT_EQ(each, "1, 2, 3");
}

// A text of 2,700 lines has 113 pages: a word on pages 101 to 108 and on
// 110 and 111, in both layouts, with the dash of the text's encoding.
TEST(PageRanges, ThroughThePageListsOfARun) {
  std::map<int, std::string> placed;
  for (int page = 101; page <= 108; ++page) placed[(page - 1) * 24 + 5] = "a kiwi";
  placed[109 * 24 + 1] = "kiwi";
  placed[110 * 24 + 1] = "kiwi";
  ConcordBook book(2700, placed);
  ConcordSettings settings{.ranges = true};
  settings.report.rangeForm = RangeForm::kChicago;
  EXPECT_EQ(book.RunWith("kiwi\r\nEND\r\n", settings), "\r\nkiwi, 101-8, 110-11\r\nEND");
  settings.plain = true;
  settings.report.dash = true;  // CP437 has no en dash: the hyphen stays
  EXPECT_EQ(book.RunWith("kiwi\r\nEND\r\n", settings), "kiwi: 101-8, 110-11\n");
  settings.encoding = EncodingChoice::kUtf8;
  EXPECT_EQ(book.RunWith("kiwi\r\nEND\r\n", settings),
            "kiwi: 101\xE2\x80\x93"
            "8, 110\xE2\x80\x93"
            "11\n");
  settings.report.rangeForm = RangeForm::kFull;
  EXPECT_EQ(book.RunWith("kiwi\r\nEND\r\n", settings),
            "kiwi: 101\xE2\x80\x93"
            "108, 110\xE2\x80\x93"
            "111\n");
}

}  // namespace
