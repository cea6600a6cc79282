// The table pass reads the text in large pieces. These tests hold it to a
// plain model of the pass that reads one 4,096-byte chunk at a time and
// looks at every byte: the same table, the same spinner steps, the same
// failure, whatever falls on a chunk or a piece boundary.

#include <gtest/gtest.h>

#include <random>

#include "store/paged_text.h"
#include "tests/store/store_fixture.h"
#include "text/line_count.h"

namespace {

struct ModelTable {
  bool ok = true;
  int lastBlock = 1;
  int lastPage = 0;
  std::vector<int64_t> entries;  // entries 1..lastBlock+1
  int chunksStepped = 0;
};

// The pass as a chunk-by-chunk reader would run it over bytes, with
// textLength saying how many bytes it asks for (more than there are when
// the file was cut).
ModelTable ModelPass(const std::string& bytes, int64_t textLength) {
  ModelTable model;
  model.entries = {0};
  const int64_t size = static_cast<int64_t>(bytes.size());
  int lines = 0;
  bool afterCr = false;
  int64_t end = 0;
  for (int64_t chunk = 0; chunk < textLength; chunk += kChunkSize) {
    ++model.chunksStepped;
    const int64_t chunkEnd = std::min<int64_t>(chunk + kChunkSize, textLength);
    if (chunkEnd > size) {
      model.ok = false;
      return model;
    }
    for (int64_t i = chunk; i < chunkEnd; ++i) {
      const char c = bytes[static_cast<size_t>(i)];
      const bool lineEnd = c == '\r' || (c == '\n' && !afterCr);
      afterCr = c == '\r';
      if (!lineEnd || ++lines < kLinesPerBlock) continue;
      const bool pairedLf = c == '\r' && i + 1 < size && bytes[static_cast<size_t>(i + 1)] == '\n';
      model.entries.push_back(i + 1 + (pairedLf ? 1 : 0));
      lines = 0;
    }
    end = chunkEnd;
  }
  const char last = bytes[static_cast<size_t>(end - 1)];
  if (last != '\r' && last != '\n' && ++lines == kLinesPerBlock) {
    model.entries.push_back(end);
    lines = 0;
  }
  model.entries.push_back(end);
  model.lastBlock = static_cast<int>(model.entries.size()) - 1;
  model.lastPage = lines / kLinesPerPage;
  return model;
}

// Random lines of 0 to maxLength bytes with every kind of line end.
std::string RandomText(std::mt19937& random, size_t length, int maxLength) {
  const char* endings[] = {"\r\n", "\n", "\r", "\r\n", "\n\r"};
  std::string bytes;
  while (bytes.size() < length) {
    bytes.append(random() % static_cast<unsigned>(maxLength + 1), 'x');
    bytes += endings[random() % 5];
  }
  bytes.resize(length);
  return bytes;
}

class BlockTableReadsTest : public StoreTest {
 protected:
  // Builds the table of bytes, with textLength as start-up would have
  // taken it, and checks it against the model; the spinner starts part-way
  // as a scan may have left it.
  void ExpectAsModel(const std::string& bytes, int64_t textLength, int counter = 0) {
    UseText(bytes);
    text->textLength = textLength;
    text->spinner = Spinner{counter, 2};
    ModelTable model = ModelPass(bytes, textLength);
    ASSERT_EQ(BuildTable(kConcordScreen), model.ok);

    Spinner expected{counter, 0};
    for (int i = 0; i < model.chunksStepped; ++i) {
      if (++expected.counter >= 32) {
        expected.index = (expected.index + 1) % 4;
        expected.counter = 0;
      }
    }
    EXPECT_EQ(text->spinner.counter, expected.counter);
    EXPECT_EQ(text->spinner.index, expected.index);
    if (!model.ok) return;
    ASSERT_EQ(text->lastBlock, model.lastBlock);
    EXPECT_EQ(text->lastPage, model.lastPage);
    for (int k = 1; k <= model.lastBlock + 1; ++k) {
      ASSERT_EQ(text->blockTable[k], model.entries[static_cast<size_t>(k - 1)]) << "entry " << k;
    }
  }
};

TEST_F(BlockTableReadsTest, RandomTextsOverSeveralPieces) {
  std::mt19937 random(3);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    const size_t length = 1 + random() % (size_t{700} * 1024);
    std::string bytes = RandomText(random, length, round % 3 == 0 ? 3 : 40);
    ExpectAsModel(bytes, static_cast<int64_t>(bytes.size()), static_cast<int>(random() % 32));
  }
}

TEST_F(BlockTableReadsTest, ALongTextOverSeveralWindows) {
  std::mt19937 random(4);
  std::string bytes = RandomText(random, 5 * 512 * 1024 + 7, 60);
  ExpectAsModel(bytes, static_cast<int64_t>(bytes.size()), 11);
}

TEST_F(BlockTableReadsTest, LineEndsOnEveryBoundary) {
  // A CR LF pair, a lone CR or a lone LF right before, on and after a
  // chunk boundary and boundaries of pieces of any size up to a megabyte,
  // with line 240 of block 1 ending there too.
  for (int64_t boundary : {int64_t{kChunkSize}, int64_t{64} * 1024, int64_t{1024} * 1024}) {
    for (int64_t shift = -2; shift <= 1; ++shift) {
      for (std::string ending : {"\r\n", "\r", "\n"}) {
        SCOPED_TRACE(std::to_string(boundary) + " " + std::to_string(shift) + " " +
                     std::to_string(ending.size()));
        MadeText made;
        for (int i = 1; i < 240; ++i) made.Add("y", ending);
        const int64_t used = static_cast<int64_t>(made.bytes.size());
        made.Add(std::string(static_cast<size_t>(boundary + shift - used), 'z'), ending);
        for (int i = 0; i < 300; ++i) made.Add("after", ending);
        ExpectAsModel(made.bytes, static_cast<int64_t>(made.bytes.size()));
      }
    }
  }
}

TEST_F(BlockTableReadsTest, PastBlock735TheTableGoesOnToTheEnd) {
  std::mt19937 random(5);
  // Lines of 0 to 3 bytes: more than 176,400 lines in well under a megabyte.
  std::string bytes = RandomText(random, size_t{900} * 1024, 3);
  ExpectAsModel(bytes, static_cast<int64_t>(bytes.size()));
  EXPECT_GT(text->lastBlock, kMaxBlocks);
  EXPECT_EQ(text->blockTable[text->lastBlock + 1], static_cast<int64_t>(bytes.size()));
  // Longer lines put block 736 in the second megabyte, the end in the third.
  bytes = RandomText(random, 2 * 1024 * 1024 + 4321, 12);
  ExpectAsModel(bytes, static_cast<int64_t>(bytes.size()));
  EXPECT_GT(text->lastBlock, kMaxBlocks);
  EXPECT_GT(text->blockTable[kMaxBlocks + 1], 1024 * 1024);
  EXPECT_EQ(text->blockTable[text->lastBlock + 1], static_cast<int64_t>(bytes.size()));
}

TEST_F(BlockTableReadsTest, ATextCutShortFailsAtTheChunkThatComesUpShort) {
  std::mt19937 random(9);
  std::string bytes = RandomText(random, 600 * 1024 + 100, 50);
  const int64_t size = static_cast<int64_t>(bytes.size());
  // Cut inside the first piece, inside a later one, right after a chunk
  // boundary and in the last, shorter chunk.
  for (int64_t missing : {size - 1000, size - int64_t{300} * 1024, int64_t{50}, int64_t{1}}) {
    SCOPED_TRACE(missing);
    ExpectAsModel(bytes, size + missing, 7);
  }
  // A text long enough to be looked at a megabyte at a time: what is still
  // there is looked at so, and the rest read from where that stopped.
  bytes = RandomText(random, 3 * 512 * 1024 + 100, 50);
  const int64_t longSize = static_cast<int64_t>(bytes.size());
  for (int64_t missing : {int64_t{1}, int64_t{600} * 1024, int64_t{2} * 1024 * 1024}) {
    SCOPED_TRACE(missing);
    ExpectAsModel(bytes, longSize + missing, 3);
  }
}

// Every way of counting, the one the processor chooses and those it could
// choose elsewhere, against a plain count.
TEST(FindLineEndNumber, EveryWayAgreesWithAByteByByteCount) {
  using Count = size_t (*)(const char*, size_t, size_t, int64_t, int64_t&, bool&);
  std::vector<std::pair<const char*, Count>> ways = {{"chosen", FindLineEndNumber},
                                                     {"bytewise", FindLineEndNumberBytewise}};
  if (LineCountHasSse2()) ways.emplace_back("sse2", FindLineEndNumberSse2);
  if (LineCountHasAvx2()) ways.emplace_back("avx2", FindLineEndNumberAvx2);
  const char alphabet[] = {'\r', '\n', 'a', '\x8D', '\x8A', '\0'};
  std::mt19937 random(13);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes(random() % 1200, 'x');
    for (char& c : bytes) {
      if (random() % 3 == 0) c = alphabet[random() % sizeof alphabet];
    }
    const size_t pos = bytes.empty() ? 0 : random() % bytes.size();
    const int64_t wanted = 1 + static_cast<int64_t>(random() % 300);
    const bool before = random() % 2 == 0;

    int64_t expectedCount = 0;
    size_t expectedAt = bytes.size();
    bool expectedAfterCr = before;
    for (size_t i = pos; i < bytes.size(); ++i) {
      const bool lineEnd = bytes[i] == '\r' || (bytes[i] == '\n' && !expectedAfterCr);
      expectedAfterCr = bytes[i] == '\r';
      if (lineEnd && ++expectedCount == wanted) {
        expectedAt = i;
        break;
      }
    }

    for (const auto& [name, count] : ways) {
      int64_t counted;
      bool afterCr = before;
      ASSERT_EQ(count(bytes.data(), pos, bytes.size(), wanted, counted, afterCr), expectedAt)
          << name << " " << round;
      ASSERT_EQ(counted, expectedCount) << name << " " << round;
      ASSERT_EQ(afterCr, expectedAfterCr) << name << " " << round;
    }
  }
}

// The line ends of bytes as bit masks, one bit a byte, made by a look at
// every byte; afterCr tells whether a CR came before them, and then
// whether the last byte is one.
std::vector<uint64_t> PlainLineEndMasks(const std::string& bytes, bool& afterCr) {
  std::vector<uint64_t> masks((bytes.size() + 63) / 64, 0);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' || (bytes[i] == '\n' && !afterCr))
      masks[i / 64] |= uint64_t{1} << (i % 64);
    afterCr = bytes[i] == '\r';
  }
  return masks;
}

// The bits set from bit from up to bit to, counted bit by bit up to wanted;
// at gets the place of the last one counted.
int64_t PlainMarkedCount(const std::vector<uint64_t>& masks, size_t from, size_t to, int64_t wanted,
                         size_t& at) {
  int64_t count = 0;
  for (size_t i = from; i < to && count < wanted; ++i) {
    if (masks[i / 64] >> (i % 64) & 1) {
      ++count;
      at = i;
    }
  }
  return count;
}

// The line ends as bit masks, every way of making them against a plain
// look at every byte, with the CR before the bytes or not.
TEST(LineEndMasks, EveryWayAgreesWithAByteByByteLook) {
  using Masks = void (*)(const char*, size_t, bool&, uint64_t*);
  std::vector<std::pair<const char*, Masks>> ways = {{"chosen", LineEndMasks},
                                                     {"bytewise", LineEndMasksBytewise}};
  if (LineCountHasSse2()) ways.emplace_back("sse2", LineEndMasksSse2);
  if (LineCountHasAvx2()) ways.emplace_back("avx2", LineEndMasksAvx2);
  const char alphabet[] = {'\r', '\n', 'a', '\x8D', '\x8A', '\0'};
  std::mt19937 random(17);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes(random() % 700, 'x');
    for (char& c : bytes) {
      if (random() % 3 == 0) c = alphabet[random() % sizeof alphabet];
    }
    const bool before = random() % 2 == 0;
    const size_t words = (bytes.size() + 63) / 64;
    bool expectedAfterCr = before;
    const std::vector<uint64_t> expected = PlainLineEndMasks(bytes, expectedAfterCr);
    // Counting them, up to a wanted number, between two places.
    const size_t from = bytes.empty() ? 0 : random() % bytes.size();
    const size_t to = from + (bytes.size() == from ? 0 : random() % (bytes.size() - from + 1));
    const int64_t wanted = 1 + static_cast<int64_t>(random() % 40);
    size_t expectedAt = 0;
    const int64_t expectedCount = PlainMarkedCount(expected, from, to, wanted, expectedAt);
    size_t at = 0;
    ASSERT_EQ(CountMarkedLineEnds(expected.data(), from, to, wanted, at), expectedCount) << round;
    if (expectedCount > 0) {
      ASSERT_EQ(at, expectedAt) << round;
    }
    for (const auto& [name, masks] : ways) {
      // Words that hold something before: the bits past the end are cleared.
      std::vector<uint64_t> got(words, ~uint64_t{0});
      bool afterCr = before;
      masks(bytes.data(), bytes.size(), afterCr, got.data());
      ASSERT_EQ(got, expected) << name << " " << round;
      ASSERT_EQ(afterCr, expectedAfterCr) << name << " " << round;
    }
  }
}

}  // namespace
