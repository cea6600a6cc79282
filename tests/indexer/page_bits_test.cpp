// The pages of the one pass's words, kept as Rice codes of their gaps: the
// pages come back as they were added, whatever their spacing and order,
// and the room they take follows the pages found, not the pages of the
// book.

#include "indexer/page_bits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "console/console.h"
#include "store/paged_text.h"
#include "support/temp_dir.h"

namespace {

// The book's page indexes (from 0) of a word, added a block at a time in
// the order given; the pages come back as numbers from 1.
void AddByBlocks(PageBits& bits, size_t word, const std::vector<int>& indexes) {
  std::map<int, uint16_t> blocks;
  std::vector<int> order;
  for (int index : indexes) {
    const int block = index / kPagesPerBlock + 1;
    if (blocks.find(block) == blocks.end()) order.push_back(block);
    blocks[block] = static_cast<uint16_t>(blocks[block] | (1U << (index % kPagesPerBlock)));
  }
  for (int block : order) bits.AddBlock(word, block, blocks[block]);
}

std::vector<int> Numbers(std::vector<int> indexes) {
  std::sort(indexes.begin(), indexes.end());
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  for (int& index : indexes) ++index;
  return indexes;
}

TEST(PageBits, PagesComeBackAsTheyWereAdded) {
  constexpr int kPages = 815850;  // the pages of a text of 1 GiB
  std::mt19937 random(3);
  auto every = [](int step, int from, int to) {
    std::vector<int> indexes;
    for (int index = from; index < to; index += step) indexes.push_back(index);
    return indexes;
  };
  auto scattered = [&](int count) {
    std::vector<int> indexes(static_cast<size_t>(count));
    for (int& index : indexes) index = static_cast<int>(random() % kPages);
    std::sort(indexes.begin(), indexes.end());
    return indexes;
  };
  struct Case {
    std::string name;
    std::vector<int> indexes;
  };
  std::vector<Case> cases = {
      {"none", {}},
      {"the first page", {0}},
      {"the last page", {kPages - 1}},
      {"every page", every(1, 0, kPages)},
      {"every other page", every(2, 1, kPages)},
      {"a page in thirty", every(30, 7, kPages)},
      {"scattered", scattered(5000)},
      // A dense stretch, then gaps far longer than the mean, which take
      // the code's escape.
      {"dense then far apart",
       [&] {
         std::vector<int> indexes = every(1, 0, 3000);
         for (int index : {400000, 400001, 815000}) indexes.push_back(index);
         return indexes;
       }()},
      {"page 9 and page 0 of the next block", {9, 10, 19, 20, 29}},
  };
  // A block that comes again, and one before the last: written again.
  Case unordered{"blocks out of order", {55, 3, 57, 120, 4, 121, 9}};
  cases.push_back(unordered);
  // In memory, and with so small a budget that the codes go to the
  // temporary file again and again, in pieces of one 64-bit word too; and
  // once, in a piece longer than what is read back at a time.
  for (const size_t budget : {PageBits::kHeldBudget, size_t{8}, size_t{200}, size_t{80000}}) {
    SCOPED_TRACE("a budget of " + std::to_string(budget) + " bytes");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      PageBits bits(2, kPages / kPagesPerBlock + 1, budget);
      AddByBlocks(bits, 1, c.indexes);
      EXPECT_EQ(bits.Pages(1), Numbers(c.indexes));
      EXPECT_TRUE(bits.Pages(0).empty());
      std::vector<int> visited;
      bits.ForEachPage(1, [&](int page) { visited.push_back(page); });
      EXPECT_EQ(visited, Numbers(c.indexes));
      // A code longer than the budget has gone to the file: a page takes
      // a bit at least.
      if (budget < PageBits::kHeldBudget && c.indexes.size() > budget * 8) {
        EXPECT_GT(bits.SpilledBytes(), 0U);
      }
    }
    // Page by page, with Add.
    PageBits bits(1, kPages / kPagesPerBlock + 1, budget);
    const std::vector<int> indexes = scattered(20000);
    for (int index : indexes) bits.Add(0, index);
    EXPECT_EQ(bits.Pages(0), Numbers(indexes));
  }
}

// Many words found block after block, as the pass finds them: with a
// small budget the codes in memory never pass it by more than what one
// word's next block adds, the rest lies in the file, and every word's
// pages come back as the run without spills keeps them. A word whose
// earlier block comes late is written again from its pieces.
TEST(PageBits, SpilledCodesStayWithinTheBudget) {
  constexpr int kBlocks = 20000;
  constexpr size_t kWords = 40;
  constexpr size_t kBudget = 4096;
  std::mt19937 random(11);
  PageBits spilled(kWords, kBlocks, kBudget);
  PageBits held(kWords, kBlocks);
  size_t mostHeld = 0;
  for (int block = 1; block <= kBlocks; ++block) {
    for (size_t word = 0; word < kWords; ++word) {
      // Word w on about one block in w + 1, on a few of its pages.
      if (random() % (word + 1) != 0) continue;
      const auto pages = static_cast<uint16_t>(random() % 1024);
      if (pages == 0) continue;
      spilled.AddBlock(word, block, pages);
      held.AddBlock(word, block, pages);
      mostHeld = std::max(mostHeld, spilled.CodeBytes());
    }
  }
  // A block before the last, after the pieces have gone to the file.
  spilled.AddBlock(3, 2, 0x201);
  held.AddBlock(3, 2, 0x201);
  EXPECT_GT(spilled.SpilledBytes(), held.CodeBytes() / 2);
  EXPECT_EQ(held.SpilledBytes(), 0U);
  // The tails of the words take a 64-bit word each beside the budget.
  EXPECT_LE(mostHeld, kBudget + kWords * 8 * 4);
  for (size_t word = 0; word < kWords; ++word) {
    SCOPED_TRACE("word " + std::to_string(word));
    const std::vector<int> pages = held.Pages(word);
    EXPECT_GT(pages.size(), 100U);
    EXPECT_EQ(spilled.Pages(word), pages);
  }
}

// A temporary file that cannot be made ends the run with the folder and
// the cause, before any page list is written; without a need to spill the
// folder is never looked at.
TEST(PageBits, ATemporaryFileThatCannotBeMade) {
  TempDir dir;
  const std::string notAFolder = dir.Write("plain", "a file, not a folder");
  struct Case {
    std::string name;
    std::string folder;
    std::string cause;
  };
  const std::vector<Case> cases = {
      {"a folder that does not exist", dir.File("missing"), "No such file or directory"},
      {"a file in place of the folder", notAFolder, "Not a directory"},
  };
  const char* before = std::getenv("TMPDIR");
  const std::string kept = before == nullptr ? "" : before;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setenv("TMPDIR", c.folder.c_str(), 1);
    PageBits small(1, 1000, 64);
    bool ended = false;
    try {
      for (int index = 0; index < 5000; ++index) small.Add(0, index);
    } catch (const ProgramExit& exit) {
      ended = true;
      EXPECT_EQ(exit.code, 1);
      EXPECT_NE(exit.errorText.find("concord: "), std::string::npos) << exit.errorText;
      EXPECT_NE(exit.errorText.find(c.folder + ": " + c.cause), std::string::npos)
          << exit.errorText;
      EXPECT_EQ(exit.errorText.back(), '\n');
    }
    EXPECT_TRUE(ended);
    // Within the budget nothing is written, and the pages are whole.
    PageBits roomy(1, 1000);
    for (int index = 0; index < 5000; ++index) roomy.Add(0, index);
    EXPECT_EQ(roomy.Pages(0).size(), 5000U);
  }
  if (before == nullptr) {
    unsetenv("TMPDIR");
  } else {
    setenv("TMPDIR", kept.c_str(), 1);
  }
}

// A word on a page in thirty of 815,850 pages takes some six bits a page
// found, not the 100 KB of a bit a page; one on every page or on every
// third no more than a bit a page of the book, and a little room to grow.
TEST(PageBits, TheRoomFollowsThePagesFound) {
  constexpr int kPages = 815850;
  struct Case {
    int step;
    double mostBitsAPageFound;
  };
  for (const Case c : {Case{30, 7.5}, Case{1000, 13.0}, Case{1, 1.2}, Case{3, 3.5}}) {
    SCOPED_TRACE("a page in " + std::to_string(c.step));
    PageBits bits(1, kPages / kPagesPerBlock + 1);
    int found = 0;
    for (int index = c.step / 2; index < kPages; index += c.step, ++found) bits.Add(0, index);
    const double bitsAPage = static_cast<double>(bits.CodeBytes()) * 8 / found;
    EXPECT_LE(bitsAPage, c.mostBitsAPageFound);
    EXPECT_EQ(bits.Pages(0).size(), static_cast<size_t>(found));
  }
}

}  // namespace
