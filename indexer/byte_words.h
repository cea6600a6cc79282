#pragma once
// The words of a row in a byte-wise encoding (CP437, Latin-1), found
// sixteen bytes at a time: which bytes belong to words, and the row in its
// folded form. The vocabulary reads every byte of a book, and a byte at a
// time through a table was most of its cost.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class ByteWords {
 public:
  // folded[byte] is the byte's folded form where it belongs to a word, 0
  // where it ends one (no word byte folds to NUL).
  explicit ByteWords(const std::array<uint8_t, 256>& folded);

  // Writes the folded form of the first size bytes of the row to out
  // (size bytes and up to 15 more, which hold anything; 0 for every byte
  // that is no word byte) and sets bit i of wordBits (i / 64, i % 64) for
  // each word byte among them; wordBits holds (size + 63) / 64 words, and
  // its bits past size are 0. The bytes of the row past size may be read.
  void Fold(std::string_view row, size_t size, char* out, uint64_t* wordBits) const;

  // Whether Fold takes sixteen bytes at a time: the processor has SSSE3's
  // byte shuffle, the word bytes fall into at most eight classes by their
  // two halves, and the folding is a few runs of bytes moved by the same
  // amount. Else it goes byte by byte, with the same results.
  bool Vectored() const { return vectored_; }

  // A run of byte values, lowest to highest; for the folding, with what
  // it adds to each (modulo 256).
  struct Run {
    uint8_t low = 0;
    uint8_t high = 0;
    uint8_t add = 0;
  };

 private:
  // The classes of the word bytes (returns how many there are; past eight
  // the vectors cannot be used), and the runs of the folding.
  size_t MakeClasses();
  void MakeFoldRuns();
  void FoldByBytes(std::string_view row, size_t size, char* out, uint64_t* wordBits) const;
  void FoldByVectors(std::string_view row, size_t size, char* out, uint64_t* wordBits) const;

  std::array<uint8_t, 256> folded_;
  // A word byte's class bits: a bit of lowClasses_[low half] and of
  // highClasses_[high half] both set.
  std::array<uint8_t, 16> lowClasses_{};
  std::array<uint8_t, 16> highClasses_{};
  std::vector<Run> foldRuns_;  // the word bytes that fold to another byte
  bool vectored_ = false;
};
