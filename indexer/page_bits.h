#pragma once
// The pages that the one pass finds for each word of a group, a bit a page.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The pages found for each word, one bit a page of the book. A word's bits
// take room only once a page is found for it: of a long list, many words
// are found nowhere.
class PageBits {
 public:
  // For that many words on a book of at most that many blocks.
  PageBits(size_t words, int blocks);

  // What the bits of that many words take at most, in bytes.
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
  static constexpr size_t kWordsPerPool = 64;
  uint64_t* Bits(size_t word) const;
  uint64_t* PlaceFor(size_t word);

  size_t stride_;
  // Each word's place among the words found, from 1; 0 for a word not
  // found yet. Their bits lie in pools of kWordsPerPool words.
  std::vector<uint32_t> place_;
  size_t found_ = 0;
  std::vector<std::unique_ptr<uint64_t[]>> pools_;
};
