// The file pass of the scan reads the text ahead in large pieces and looks
// at each 4,096-byte window where it lies in them. These tests hold it to
// the window rule: an occurrence that starts at s within its block and is L
// long is seen when it lies inside one window, that is when s is at least
// 4,096k - 40 for the window k = (s + L - 1) div 4,096 of its last byte (or
// k is 0), wherever the pieces begin and end; a text cut short is a read
// error for Concord.

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "store/paged_text.h"
#include "tests/store/store_fixture.h"

namespace {

// A text of blocks of long lines of "x", in which line 100 of every block
// named in places holds word at the offset given from the block's start,
// with 200 "x" before it on its line, past column 128, where no row test
// sees it. The offsets must leave room for 98 lines before.
struct LongLineBook {
  std::string bytes;
  std::vector<int64_t> blockStarts;  // block k begins at blockStarts[k - 1]
};

LongLineBook MakeLongLineBook(std::mt19937& random, int blocks,
                              const std::map<int, int64_t>& places, const std::string& word) {
  LongLineBook book;
  for (int block = 1; block <= blocks; ++block) {
    book.blockStarts.push_back(static_cast<int64_t>(book.bytes.size()));
    auto place = places.find(block);
    for (int line = 1; line <= kLinesPerBlock; ++line) {
      std::string text(50 + random() % 1000, 'x');
      if (place != places.end() && line == 99) {
        // This line ends so that the next one puts the word in its place.
        const int64_t used = static_cast<int64_t>(book.bytes.size()) - book.blockStarts.back();
        text.assign(static_cast<size_t>(place->second - 200 - 2 - used), 'x');
      } else if (place != places.end() && line == 100) {
        text = std::string(200, 'x') + word + std::string(200, 'x');
      }
      book.bytes += text + "\r\n";
    }
  }
  return book;
}

bool SeenByTheWindowTest(int64_t at, int64_t length) {
  const int64_t window = (at + length - 1) / kChunkSize;
  return window == 0 || at >= window * kChunkSize - 40;
}

class ScanReadsTest : public StoreTest {
 protected:
  void Open(const LongLineBook& book) {
    UseText(book.bytes);
    Build(kConcordScreen);
    ASSERT_EQ(text->lastBlock, static_cast<int>(book.blockStarts.size()) + 1);
    Load(kConcordScreen, 1);
  }
  // The block the word profile's file pass stops at last, 1 for none.
  int LastCandidate(const std::string& word) {
    int scanBlock = 1;
    int scanPage = 0;
    AsProgram(kConcordScreen,
              [&] { EXPECT_FALSE(FindNextPage(*text, console.files, word, scanBlock, scanPage)); });
    return scanBlock;
  }
};

TEST_F(ScanReadsTest, TheWindowRuleWhereverTheReadsFall) {
  std::mt19937 random(17);
  int round = 0;
  for (size_t length : {5, 41, 42, 60}) {
    const std::string word(length, 'Q');
    // Occurrences that end just before, on and just after the boundary of
    // window k, or start 40 or 41 bytes before it, far enough into the block
    // to lie in a later piece of the reading.
    for (int64_t before : {int64_t{1}, int64_t{40}, int64_t{41}, static_cast<int64_t>(length) - 1,
                           static_cast<int64_t>(length), static_cast<int64_t>(length) + 1}) {
      const int64_t boundary = kChunkSize * (40 + static_cast<int64_t>(random() % 20));
      const int64_t at = boundary - before;
      const int wordBlock = 2 + (round++ % 3);
      SCOPED_TRACE(std::to_string(length) + " characters at " + std::to_string(at) + " in block " +
                   std::to_string(wordBlock));
      Open(MakeLongLineBook(random, 5, {{wordBlock, at}}, word));
      EXPECT_EQ(LastCandidate(word),
                SeenByTheWindowTest(at, static_cast<int64_t>(length)) ? wordBlock : 1);
    }
  }
}

TEST_F(ScanReadsTest, ATextCutShortEndsTheWordScanWithAReadError) {
  // Block 2 holds the word; block 5 holds it across the point where the
  // text is cut after the table was made. With the whole word kept, block
  // 5 is a candidate and its load finds the text too short; with part of
  // it kept, the file pass reads past block 2 to the end of the table and
  // comes up short. Either way the page list would be shorter than the
  // text's: Concord ends with the read error and its cause, never with a
  // shorter list.
  std::mt19937 random(19);
  const std::string word = "QZQZQ";
  LongLineBook book = MakeLongLineBook(random, 5, {{2, 150000}, {5, 200000}}, word);
  const int64_t wordInBlock5 = book.blockStarts[4] + 200000;
  for (int64_t kept : {int64_t{3}, int64_t{5}}) {
    SCOPED_TRACE(std::to_string(kept) + " characters of the word kept");
    Open(book);
    ASSERT_EQ(truncate(text->textFileName.c_str(), wordInBlock5 + kept), 0);
    const ProgramExit exit = ExitOf([&] { LastCandidate(word); });
    EXPECT_EQ(exit.code, 1);
    EXPECT_EQ(exit.errorText, text->textFileName + ": Read error: Unexpected end of file\n");
    // Standard output is a file: the screen message is not in it.
    EXPECT_EQ(Output(), "");
  }
}

TEST_F(ScanReadsTest, FoliosScanLooksAtACutTextOnlyAsFarAsItGoes) {
  // The same cut for the line profile, which leaves it unchecked:
  // block 2 is the last candidate, and nothing ends the program.
  std::mt19937 random(19);
  const std::string word = "QZQZQ";
  LongLineBook book = MakeLongLineBook(random, 5, {{2, 150000}, {5, 200000}}, word);
  Open(book);
  ASSERT_EQ(truncate(text->textFileName.c_str(), book.blockStarts[4] + 200003), 0);
  ViewPosition view{2, 9, 23};
  int highlight = 0;
  int left = 1;
  EXPECT_EQ(
      ExitCodeOf([&] { ScanForward(*text, console.files, word, false, view, highlight, left); }),
      -1);
  EXPECT_EQ(highlight, 0);
}

}  // namespace
