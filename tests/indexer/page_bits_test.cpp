// The pages of the one pass's words, kept as Rice codes of their gaps: the
// pages come back as they were added, whatever their spacing and order,
// and the room they take follows the pages found, not the pages of the
// book.

#include "indexer/page_bits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "store/paged_text.h"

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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageBits bits(2, kPages / kPagesPerBlock + 1);
    AddByBlocks(bits, 1, c.indexes);
    EXPECT_EQ(bits.Pages(1), Numbers(c.indexes));
    EXPECT_TRUE(bits.Pages(0).empty());
    std::vector<int> visited;
    bits.ForEachPage(1, [&](int page) { visited.push_back(page); });
    EXPECT_EQ(visited, Numbers(c.indexes));
  }
  // Page by page, with Add.
  PageBits bits(1, kPages / kPagesPerBlock + 1);
  const std::vector<int> indexes = scattered(20000);
  for (int index : indexes) bits.Add(0, index);
  EXPECT_EQ(bits.Pages(0), Numbers(indexes));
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
