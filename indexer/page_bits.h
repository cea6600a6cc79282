#pragma once
// The pages that the one pass finds for each word of a group.

#include <cstddef>
#include <cstdint>
#include <vector>

// The pages found for each word. A word takes room only once a page is
// found for it: of a long list, many words are found nowhere. Its pages
// are kept first as a list of the blocks where it stands, with the ten
// pages of each as ten bits, so that a word found on a few pages of a
// long text takes a few bytes, not a bit for every page of the book; once
// that list would take more room than a bit a page up to its last block,
// the word has a bit a page instead.
class PageBits {
 public:
  // For that many words on a book of at most that many blocks.
  PageBits(size_t words, int blocks);

  // What a group of that many words is budgeted, in bytes: a bit a page,
  // as on a book of 735 blocks at the most (the most a word's block list
  // takes before it becomes bits is that room for its last block). A word
  // found on many pages of a longer book takes more, as its page list
  // will.
  static size_t MostBytes(size_t words, int blocks);
  // The most blocks a text of that length can have: every line takes a
  // byte at least.
  static int MostBlocks(int64_t textLength);

  // index counts the pages of the book from 0.
  void Add(size_t word, int index);
  // The pages of the block (from 1) whose bits are set in pages, bit 0 for
  // its first page: a block's ten pages are ten bits side by side.
  void AddBlock(size_t word, int block, uint16_t pages);
  bool Has(size_t word, int index) const;
  // The page numbers (from 1) found for word, in increasing order.
  std::vector<int> Pages(size_t word) const;

 private:
  // A word's pages: while listed, each entry is a block (from 1) in the
  // high bits and its ten page bits in the low 16, in increasing order of
  // blocks; as bits, bit i of the words is page index i.
  struct WordPages {
    bool bits = false;
    std::vector<uint64_t> entries;
  };
  static constexpr int kPageBitsShift = 16;
  WordPages& PlaceFor(size_t word);
  static void MakeBits(WordPages& pages, int block);

  // Each word's place among the words found, from 1; 0 for a word not
  // found yet.
  std::vector<uint32_t> place_;
  std::vector<WordPages> found_;
};
