// The table of a text that is still arriving (standard input), held to the
// table pass: after every piece, however the pieces fall, it is the table
// that the pass makes of what has arrived so far.

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "store/paged_text.h"
#include "tests/store/store_fixture.h"

namespace {

class GrowingTextTest : public StoreTest {
 protected:
  // The table the pass makes of bytes, as a whole file.
  struct Table {
    std::vector<int64_t> entries;  // 1 to lastBlock + 1
    int lastBlock;
    int lastPage;
    bool operator==(const Table&) const = default;
  };
  static Table TableOf(const PagedText& text) {
    return {std::vector<int64_t>(text.blockTable.begin() + 1,
                                 text.blockTable.begin() + text.lastBlock + 2),
            text.lastBlock, text.lastPage};
  }
  Table PassTable(const std::string& bytes) {
    auto whole = std::make_unique<PagedText>();
    whole->textFileName = dir.Write("whole.txt", bytes);
    EXPECT_TRUE(OpenText(*whole, console.files));
    whole->textLength = static_cast<int64_t>(bytes.size());
    whole->blockTable[1] = 0;
    EXPECT_TRUE(BuildBlockTable(*whole, console.files));
    return TableOf(*whole);
  }
  // The copy as it grows: the bytes arrived so far.
  void Arrive(const std::string& bytes) {
    std::ofstream(copy, std::ios::binary | std::ios::trunc) << bytes;
  }

  std::string copy = dir.File("copy");
};

TEST_F(GrowingTextTest, TheTableOfWhatHasArrivedIsThatOfThePass) {
  std::mt19937 random(12);
  const std::string endings[] = {"\r\n", "\n", "\r"};
  for (int round = 0; round < 30; ++round) {
    // Around the block edges: 239 to 241 lines a block, with every line
    // end, a last line with or without its end.
    std::string bytes;
    const int lines = 200 + static_cast<int>(random() % 600);
    for (int i = 1; i <= lines; ++i) {
      bytes += std::string(random() % 9, static_cast<char>('a' + i % 26));
      if (i < lines || random() % 2 == 0) bytes += endings[random() % 3];
    }
    SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(lines) + " lines");
    text = std::make_unique<PagedText>();
    Arrive("");
    StartUpGrowing(*text, console.files, HeldFile(console.files.OpenFile(copy)), copy, 0);
    EXPECT_EQ(TableOf(*text), (Table{{0, 0}, 1, 0}));
    size_t arrived = 0;
    while (arrived < bytes.size()) {
      // Pieces of any size, often cut between a CR and its LF.
      size_t next = arrived + 1 + random() % 700;
      const size_t cr = bytes.find('\r', arrived);
      if (random() % 3 == 0 && cr != std::string::npos) next = cr + 1;
      arrived = std::min(next, bytes.size());
      Arrive(bytes.substr(0, arrived));
      ExtendBlockTable(*text, console.files, static_cast<int64_t>(arrived));
      ASSERT_EQ(TableOf(*text), PassTable(bytes.substr(0, arrived))) << arrived << " bytes";
      EXPECT_EQ(text->textLength, static_cast<int64_t>(arrived));
    }
  }
}

// Byte by byte across a block edge: the 240th line before its end, and a
// CR that ends it with its LF still to come.
TEST_F(GrowingTextTest, ByteByByteAcrossABlockEdge) {
  for (const std::string ending : {"\r\n", "\n", "\r"}) {
    std::string bytes;
    for (int i = 1; i <= 245; ++i) bytes += "ab" + ending;
    SCOPED_TRACE(ending == "\r\n" ? "CR LF" : ending == "\n" ? "LF" : "CR");
    text = std::make_unique<PagedText>();
    Arrive("");
    StartUpGrowing(*text, console.files, HeldFile(console.files.OpenFile(copy)), copy, 0);
    for (size_t arrived = 1; arrived <= bytes.size(); ++arrived) {
      Arrive(bytes.substr(0, arrived));
      ExtendBlockTable(*text, console.files, static_cast<int64_t>(arrived));
      ASSERT_EQ(TableOf(*text), PassTable(bytes.substr(0, arrived))) << arrived << " bytes";
    }
  }
}

TEST_F(GrowingTextTest, StartUpTakesTheEncodingFromWhatHasArrivedAndLoadsBlock1) {
  const struct {
    const char* name;
    std::string bytes;
    EncodingChoice choice;
    EncodingKind kind;
  } cases[] = {
      // Plain ASCII from a pipe is taken as UTF-8, so what follows shows.
      {"plain ascii", "one\ntwo\n", EncodingChoice::kAuto, EncodingKind::kUtf8},
      {"utf-8", "caf\xC3\xA9\n", EncodingChoice::kAuto, EncodingKind::kUtf8},
      {"a character cut at the end", "caf\xC3", EncodingChoice::kAuto, EncodingKind::kUtf8},
      {"no utf-8", "caf\x82\n", EncodingChoice::kAuto, EncodingKind::kCp437},
      {"as asked", "one\n", EncodingChoice::kCp437, EncodingKind::kCp437},
      {"latin1 as asked", "caf\xE9\n", EncodingChoice::kLatin1, EncodingKind::kLatin1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    text = std::make_unique<PagedText>();
    text->encodingChoice = c.choice;
    Arrive(c.bytes);
    StartUpGrowing(*text, console.files, HeldFile(console.files.OpenFile(copy)), copy,
                   static_cast<int64_t>(c.bytes.size()));
    EXPECT_EQ(text->encoding, c.kind);
    EXPECT_TRUE(text->growing);
    EXPECT_EQ(text->indexFileName, "");
    const std::string first = c.bytes.substr(0, c.bytes.find('\n'));
    EXPECT_EQ(text->lineBuffer.RowText(0, 0).substr(0, first.size()), first);
  }
}

// Past 735 blocks (176,400 lines) the table goes on as the text arrives,
// as far as the pass over the whole text makes it.
TEST_F(GrowingTextTest, PastThe735thBlockTheTableGoesOn) {
  std::string bytes(static_cast<size_t>(kMaxLines) * 2 + 130, '\n');
  text = std::make_unique<PagedText>();
  Arrive("");
  StartUpGrowing(*text, console.files, HeldFile(console.files.OpenFile(copy)), copy, 0);
  Arrive(bytes.substr(0, static_cast<size_t>(kMaxLines)));
  // The 176,400th line has ended: block 736 begins, empty, at the end.
  ExtendBlockTable(*text, console.files, kMaxLines);
  EXPECT_EQ(text->lastBlock, kMaxBlocks + 1);
  EXPECT_EQ(text->lastPage, 0);
  EXPECT_EQ(text->blockTable[kMaxBlocks], int64_t{kMaxLines} - kLinesPerBlock);
  EXPECT_EQ(text->blockTable[kMaxBlocks + 1], kMaxLines);
  EXPECT_EQ(TableOf(*text), PassTable(bytes.substr(0, static_cast<size_t>(kMaxLines))));
  Arrive(bytes);
  ExtendBlockTable(*text, console.files, static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(text->lastBlock, 2 * kMaxBlocks + 1);
  EXPECT_EQ(text->lastPage, 130 / kLinesPerPage);
  EXPECT_EQ(text->textLength, static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(TableOf(*text), PassTable(bytes));
}

}  // namespace
