// The table pass in steps: a table counted part-way is the start of the
// whole one, the steps end in exactly the table of one pass, and start-up
// stops early only for a text whose table no index file can hold.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store/index_capacity.h"
#include "store/paged_text.h"
#include "tests/store/store_fixture.h"

namespace {

// What a pass leaves of the table.
struct TableFacts {
  std::vector<int64_t> table;
  int lastBlock = 0;
  int lastPage = 0;
  int lastBlockLines = 0;
  int64_t longLines = 0;
  bool operator==(const TableFacts&) const = default;
};

class TableInStepsTest : public StoreTest {
 protected:
  TableFacts Facts() const {
    return {text->blockTable, text->lastBlock, text->lastPage, text->lastBlockLines,
            text->longLines};
  }
  TableFacts WholePass(const std::string& bytes) {
    UseText(bytes);
    EXPECT_TRUE(BuildBlockTable(*text, console.files));
    return Facts();
  }
};

// Lines of mixed ends, some of them longer than a row, with a CR LF split
// at every mapping window's edge (1 MiB) and a last line without its end.
std::string MixedText(size_t size) {
  std::string bytes;
  const std::vector<std::string> ends = {"\r\n", "\n", "\r"};
  for (int i = 0; bytes.size() < size; ++i) {
    if ((bytes.size() + 1) % (size_t{1} << 20) == 0) {
      bytes += "\r\n";
      continue;
    }
    bytes += "line " + std::to_string(i);
    if (i % 997 == 0) bytes += std::string(200, 'w');
    bytes += ends[static_cast<size_t>(i) % ends.size()];
  }
  return bytes + "the last line";
}

// Short lines, lines bytes each with CR LF.
std::string LinesOf(int count, int bytes) {
  std::string line(static_cast<size_t>(bytes - 2), 'x');
  line += "\r\n";
  std::string text;
  text.reserve(line.size() * static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) text += line;
  return text;
}

TEST_F(TableInStepsTest, EachStepLeavesTheStartOfTheWholeTable) {
  const std::string bytes = MixedText(size_t{5} << 20);
  const TableFacts whole = WholePass(bytes);
  for (const int64_t step : {int64_t{1}, int64_t{1} << 20, (int64_t{3} << 20) + 17}) {
    SCOPED_TRACE("steps of " + std::to_string(step) + " bytes");
    UseText(bytes);
    StartTablePass(*text, console.files);
    int steps = 0;
    while (text->tableCount.counting) {
      ASSERT_TRUE(CountTableOn(*text, console.files, step));
      ++steps;
      ASSERT_LE(text->lastBlock, whole.lastBlock);
      // Every block the count has passed begins where the whole pass says.
      for (int k = 2; k < text->lastBlock; ++k) {
        ASSERT_EQ(text->blockTable[static_cast<size_t>(k)], whole.table[static_cast<size_t>(k)])
            << "block " << k << " after step " << steps;
      }
      if (text->tableCount.counting) {
        // The table ends where the count stands, and the long lines wait
        // for the whole count.
        EXPECT_EQ(text->blockTable[static_cast<size_t>(text->lastBlock) + 1],
                  text->tableCount.count.pieceStart);
        EXPECT_LT(text->tableCount.count.pieceStart, text->textLength);
        EXPECT_EQ(text->longLines, -1);
      }
    }
    EXPECT_GT(steps, 1);
    EXPECT_EQ(Facts(), whole);
  }
}

TEST_F(TableInStepsTest, StartUpStopsEarlyOnlyPastWhatAnIndexFileHolds) {
  struct Case {
    const char* name;
    int lines;
    int bytesALine;
    bool stopsEarly;
  };
  // Steps of start-up are 4 MiB: each text is longer than one.
  const std::vector<Case> cases = {
      // 735 blocks and more bytes than a step: counted whole, as before.
      {"735 blocks of long lines", kMaxLines, 40, false},
      // The edge the layout still names: an empty block 736 at the end.
      {"176,400 lines of long lines", kMaxLines, 40, false},
      {"fewer lines, each longer than a row", 40000, 300, false},
      // Past the layout's blocks: the rest is left for later.
      {"500,000 short lines", 500000, 12, true},
      {"400,000 lines, past block 737 in the second step", 400000, 30, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = LinesOf(c.lines, c.bytesALine);
    const TableFacts whole = WholePass(bytes);
    UseText(bytes);
    text->countsLater = true;
    BuildTableAtStartUp(*text, console.files);
    EXPECT_EQ(text->tableCount.counting, c.stopsEarly);
    if (!c.stopsEarly) {
      EXPECT_EQ(Facts(), whole);
      continue;
    }
    // Past block 736, so that no table an index file holds is cut short;
    // a bookmark of a capped file is judged against whole blocks.
    EXPECT_TRUE(PastIndexLayout(*text));
    EXPECT_FALSE(IndexLayoutDescribes(*text));
    EXPECT_LT(text->lastBlock, whole.lastBlock);
    for (int k = 2; k <= kMaxBlocks + 1; ++k) {
      ASSERT_EQ(text->blockTable[static_cast<size_t>(k)], whole.table[static_cast<size_t>(k)]);
    }
    ASSERT_TRUE(CountTableOn(*text, console.files, text->textLength));
    EXPECT_FALSE(text->tableCount.counting);
    EXPECT_EQ(Facts(), whole);
  }
}

TEST_F(TableInStepsTest, ALongTextIsNeverOfferedASaveOfAPartTable) {
  const std::string bytes = LinesOf(600000, 12);
  UseText(bytes);
  text->countsLater = true;
  terminal.keys = {'y', 'y'};
  EXPECT_FALSE(StartUp(*text, console.files, text->textFileName, nullptr, /*offerSave=*/true));
  EXPECT_TRUE(text->tableCount.counting);
  EXPECT_FALSE(std::filesystem::exists(text->indexFileName));
  // Block 1 is shown meanwhile.
  EXPECT_EQ(std::string(text->lineBuffer.Row(0, 0), 10), std::string(10, 'x'));
}

}  // namespace
