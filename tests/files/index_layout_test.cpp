/*
 * Each case turns a set of index fields into bytes with IndexBytes, asks HoldsIndexLayout about
 * them and compares the answer with the one in the table. Most cases start from the default fields
 * and alter one, so a wrong answer points at the rule for that field. The remaining cases cut or
 * lengthen saved bytes, vary the number of blocks, or use plain text.
 */
#include "files/index_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "index_bytes.h"

namespace {

// An index file as a save writes it passes, and so does one of one block
// or of 735; a file that differs from the layout in any one field does
// not, nor do the user's files that leftovers were once mistaken for.
TEST(IndexLayout, TellsAnIndexFileFromAnyOtherFile) {
  IndexFields oneBlock;
  oneBlock.offsets = {100};
  IndexFields mostBlocks;
  mostBlocks.textLength = int64_t{735} * 100;
  mostBlocks.offsets.clear();
  // Block 1 begins at 0 and has no entry, so k starts at 2. The 735 entries run from 100 to 73500,
  // and the last equals textLength.
  for (int k = 2; k <= 736; ++k) mostBlocks.offsets.push_back(int64_t{k - 1} * 100);
  IndexFields tooMany = mostBlocks;
  // The length must grow before the push, which reads it: entry 736 is then 73600, still the end
  // of the text, so only the count is out of range.
  tooMany.textLength += 100;
  tooMany.offsets.push_back(tooMany.textLength);
  // Fresh fields for every call keep one case's change out of the next.
  const auto with = [](auto change) {
    IndexFields fields;
    change(fields);
    return IndexBytes(fields);
  };
  const std::string saved = IndexBytes(IndexFields{});
  const struct {
    const char* name;
    std::string bytes;
    bool index;
  } cases[] = {
      {"as a save writes it", saved, true},
      {"the bookmark moved on", with([](IndexFields& f) {
         f.bookmarkBlock = 2;
         f.bookmarkPage = 5;
         f.bookmarkLine = 10;
       }),
       true},
      {"a bookmark on the last row", with([](IndexFields& f) {
         f.bookmarkBlock = 6;
         f.bookmarkPage = 10;
         f.bookmarkLine = 23;
       }),
       true},
      {"one block", IndexBytes(oneBlock), true},
      {"735 blocks", IndexBytes(mostBlocks), true},
      {"736 blocks", IndexBytes(tooMany), false},
      {"a byte more", saved + '\0', false},
      {"a byte less", saved.substr(0, saved.size() - 1), false},
      {"the header alone", saved.substr(0, kIndexHeaderBytes), false},
      {"nothing", "", false},
      {"a text of no bytes", with([](IndexFields& f) { f.textLength = 0; }), false},
      {"a positive length", with([](IndexFields& f) { f.textLength = -1750; }), false},
      {"lastBlock 0", with([](IndexFields& f) { f.lastBlock = 0; }), false},
      {"lastBlock that is not the offsets'", with([](IndexFields& f) { f.lastBlock = 5; }), false},
      {"lastPage 11", with([](IndexFields& f) { f.lastPage = 11; }), false},
      {"lastPage -1", with([](IndexFields& f) { f.lastPage = -1; }), false},
      {"bookmark block 0", with([](IndexFields& f) { f.bookmarkBlock = 0; }), false},
      {"bookmark past the last block", with([](IndexFields& f) { f.bookmarkBlock = 7; }), false},
      {"bookmark page 11", with([](IndexFields& f) { f.bookmarkPage = 11; }), false},
      {"bookmark line 24", with([](IndexFields& f) { f.bookmarkLine = 24; }), false},
      {"a block at the very start", with([](IndexFields& f) { f.offsets[0] = 0; }), false},
      {"offsets going back", with([](IndexFields& f) { f.offsets[2] = 400; }), false},
      {"an offset past the text", with([](IndexFields& f) { f.offsets[5] = 1751; }), false},
      {"blocks that end together", with([](IndexFields& f) { f.offsets[4] = 1750; }), true},
      {"a note of the user's", "Remember to back up the thesis on Friday.\n", false},
      // As long as an index file of six blocks.
      {"38 bytes of text", "Backup of the notes, made on the 3rd.\n", false},
  };
  for (const auto& c : cases) {
    // EXPECT lets the remaining cases run after a mismatch, and the name tells which one failed.
    EXPECT_EQ(HoldsIndexLayout(c.bytes), c.index) << c.name;
  }
}

}  // namespace
