// The line-end masks that count as they are made: the same masks, count
// and empty words as the byte-by-byte way gives, for random bytes rich in
// CRs and LFs and for runs without any, at every size up to a chunk.

#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <string>
#include <vector>

#include "text/line_count.h"

namespace {

TEST(CountedLineEndMasks, AgreeWithTheByteByByteWay) {
  std::mt19937 random(7);
  for (int round = 0; round < 400; ++round) {
    const size_t size = static_cast<size_t>(random() % 4097);
    // Rounds of few line ends leave whole words without one.
    const unsigned lineEndShare = round % 2 == 0 ? 3 : 300;
    std::string bytes(size, 'x');
    for (char& c : bytes) {
      const unsigned roll = static_cast<unsigned>(random() % 1000);
      if (roll < lineEndShare) c = roll % 2 == 0 ? '\r' : '\n';
    }
    const bool crBefore = round % 3 == 0;
    std::vector<uint64_t> expected((size + 63) / 64 + 1, 0);
    std::vector<uint64_t> masks((size + 63) / 64 + 1, 0);
    bool afterCrExpected = crBefore;
    LineEndMasksBytewise(bytes.data(), size, afterCrExpected, expected.data());
    bool afterCr = crBefore;
    uint64_t emptyWords = 0;
    const int64_t count =
        CountedLineEndMasks(bytes.data(), size, afterCr, masks.data(), emptyWords);
    SCOPED_TRACE("round " + std::to_string(round) + ", size " + std::to_string(size));
    int64_t expectedCount = 0;
    uint64_t expectedEmpty = 0;
    for (size_t w = 0; w < (size + 63) / 64; ++w) {
      ASSERT_EQ(masks[w], expected[w]) << "word " << w;
      expectedCount += std::popcount(expected[w]);
      if ((w + 1) * 64 <= size && expected[w] == 0) expectedEmpty |= uint64_t{1} << w;
    }
    EXPECT_EQ(count, expectedCount);
    EXPECT_EQ(emptyWords, expectedEmpty);
    EXPECT_EQ(afterCr, afterCrExpected);
  }
}

}  // namespace
