#pragma once
// Many words found in one pass over a text: Aho and Corasick's automaton of
// the words over the bytes folded to upper case, as the case-blind search
// compares them (only a to z fold). Fed the text byte by byte from its
// start state, it stands after each byte in a state that names every word
// ending there.
//
// The table is kept small: only the bytes that occur in the words get a
// column of their own, all others share one, which leads back to the start.
// Its entries are 16-bit, with the top bit set on those that lead to a state
// where words end, so the pass over the text tests one bit a byte.

#include <cstdint>
#include <string>
#include <vector>

class WordAutomaton {
 public:
  // The largest number of states, and so of word characters plus one.
  static constexpr size_t kMostStates = 0x7FFF;
  // What the table of words of that many characters in all, made of that
  // many different bytes, takes in bytes.
  static size_t TableBytes(size_t characters, size_t differentBytes);

  // words: upper case (as NormaliseWord leaves them), not empty, each once;
  // a word's number is its place in the list. "?" is an ordinary byte here.
  explicit WordAutomaton(const std::vector<std::string>& words);

  static constexpr uint16_t kStart = 0;
  static constexpr uint16_t kEndsWords = 0x8000;

  // The entry for the byte after state: the next state, with kEndsWords
  // set when words end there.
  uint16_t Next(uint16_t state, uint8_t byte) const {
    return next_[static_cast<size_t>(state) * width_ + byteClass_[byte]];
  }
  // The bytes with which some word starts (in both cases for a letter):
  // from the start state, every other byte leads back to it.
  const std::vector<uint8_t>& StartBytes() const { return startBytes_; }

  // The table itself, for a pass that keeps it in registers: the entry for
  // state and byte is table()[state * width() + byteClasses()[byte]].
  const uint16_t* table() const { return next_.data(); }
  size_t width() const { return width_; }
  const uint8_t* byteClasses() const { return byteClass_; }

  // Calls found(word) for every word that ends in state.
  template <typename Found>
  void ForEachWordEndingIn(uint16_t state, Found&& found) const {
    if (word_[state] >= 0) found(word_[state]);
    for (uint16_t s = shorterEnd_[state]; s != kStart; s = shorterEnd_[s]) found(word_[s]);
  }

 private:
  size_t width_ = 1;  // columns: one per byte of the words, and one more
  uint8_t byteClass_[256] = {};
  std::vector<uint16_t> next_;
  std::vector<uint8_t> startBytes_;
  std::vector<int> word_;  // the word that ends exactly here, or -1
  // The state of the longest word that is a proper suffix of what this
  // state has read, or kStart when there is none.
  std::vector<uint16_t> shorterEnd_;
};
