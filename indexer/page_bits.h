#pragma once
// The pages that the one pass finds for each word of a group.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class SpillFile;

// The pages found for each word. A word takes room only once a page is
// found for it, and then about as much as its pages tell: of a long list,
// many words are found nowhere, and a word found on a few pages of a long
// text takes a few bytes, not a bit for every page of the book. A word's
// pages are kept as the gaps between them, each in a Rice code whose
// parameter follows the word's mean gap so far: a word on every page
// takes a bit a page, one on a page in thirty some six bits a page found.
// The pass goes through the blocks in order, so the pages of a word's last
// block are held apart until a later block comes, and only a block before
// that one (which the pass does not give) makes the code be written again.
// Once the codes held in memory pass a budget, the finished part of every
// word's code goes to a temporary file, and only each word's open tail and
// the list of its pieces in the file stay: what a batch holds no longer
// grows with the text. A file that cannot be made, written or read ends
// the program with the cause on standard error, never with a page list
// that lacks pages.
class PageBits {
 public:
  // The bytes of codes held in memory before they go to the file, unless
  // a test sets another budget.
  static constexpr size_t kHeldBudget = size_t{4} << 20;

  // For that many words on a book of at most that many blocks, holding at
  // most about heldBudget bytes of codes in memory (0: the budget set).
  PageBits(size_t words, int blocks, size_t heldBudget = 0);
  ~PageBits();
  PageBits(const PageBits&) = delete;
  PageBits& operator=(const PageBits&) = delete;

  // The budget of every PageBits made from now on without one of its own;
  // returns the one before. Tests set a small one so that a small book
  // spills its codes.
  static size_t SetHeldBudget(size_t bytes);

  // What a group of that many words is budgeted, in bytes: a bit a page,
  // as on a book of 735 blocks at the most. A word takes less where it is
  // found on fewer pages, and a word on every page of a longer book takes
  // a bit for each.
  static size_t MostBytes(size_t words, int blocks);
  // The most blocks a text of that length can have: every line takes a
  // byte at least.
  static int MostBlocks(int64_t textLength);

  // index counts the pages of the book from 0.
  void Add(size_t word, int index);
  // The pages of the block (from 1) whose bits are set in pages, bit 0 for
  // its first page: a block's ten pages are ten bits side by side.
  void AddBlock(size_t word, int block, uint16_t pages);
  // The page numbers (from 1) found for word, in increasing order.
  std::vector<int> Pages(size_t word) const;
  // The same, one by one.
  void ForEachPage(size_t word, const std::function<void(int)>& visit) const;
  // The bytes that the codes of the pages take in memory.
  size_t CodeBytes() const;
  // The bytes of codes that went to the temporary file.
  uint64_t SpilledBytes() const;

 private:
  // A finished part of a word's code in the temporary file: whole 64-bit
  // words, so that the pieces and the tail in memory join without a shift.
  struct Piece {
    uint64_t offset = 0;
    uint64_t words = 0;
  };
  struct WordPages {
    // The pieces of the code in the file, in order, before the code below.
    std::vector<Piece> spilled;
    uint64_t spilledBits = 0;
    // The Rice codes of the gaps, bit 0 of word 0 first.
    std::vector<uint64_t> code;
    uint64_t codeBits = 0;
    // The pages in the code, and the index of the last of them (-1 before
    // the first): what the code's parameter follows.
    int64_t count = 0;
    int64_t lastIndex = -1;
    // The last block's pages, not yet in the code.
    int heldBlock = 0;
    uint16_t heldPages = 0;
  };
  WordPages& PlaceFor(size_t word);
  static void Write(WordPages& pages, int64_t index);
  static void WriteHeld(WordPages& pages);
  void Read(const WordPages& pages, const std::function<void(int64_t)>& visit) const;
  // Moves the finished words of every code to the file.
  void Spill();
  // Counts the change in a word's room after it is written to.
  void Recount(size_t before, const WordPages& pages);

  size_t heldBudget_;
  // The bytes of codes in memory, and the count past which they spill.
  size_t heldBytes_ = 0;
  size_t spillAt_;
  std::unique_ptr<SpillFile> spill_;

  // Each word's place among the words found, from 1; 0 for a word not
  // found yet.
  std::vector<uint32_t> place_;
  std::vector<WordPages> found_;
};
