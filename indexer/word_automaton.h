#pragma once
// Many words found in one pass over a text: Aho and Corasick's automaton of
// the words over the bytes folded to upper case, as the case-blind search
// compares them (only a to z fold), or over the bytes as they are where
// case counts. Fed the text byte by byte from its
// start state, it stands after each byte in a state that names every word
// ending there.
//
// The table is kept small: only the bytes that occur in the words get a
// column of their own, all others share one, which leads back to the start.
// A state is its row in the table (its number times the row's length), so
// the pass over the text adds a column to it and looks up the next state
// without a multiplication; the top bit of an entry is set on those that
// lead to a state where words end, so the pass tests one bit a byte. The
// states are numbered breadth first: the few near the start, where a text
// keeps the automaton most of the time, share a few cache lines.

#include <cstdint>
#include <string>
#include <vector>

class WordAutomaton {
 public:
  // An entry of the table: the row of the next state, and kEndsWords.
  using Entry = uint32_t;
  static constexpr Entry kStart = 0;
  static constexpr Entry kEndsWords = 0x80000000u;

  // What the table of words of that many characters in all, made of that
  // many different bytes, takes in bytes at most.
  static size_t TableBytes(size_t characters, size_t differentBytes);
  // Whether a table of that many characters and different bytes can be
  // made: its rows must be numbered below kEndsWords.
  static bool Fits(size_t characters, size_t differentBytes);

  // words: upper case (as NormaliseWord leaves them), not empty, each once;
  // a word's number is its place in the list. "?" is an ordinary byte here.
  // With matchCase the words are as typed and the text's bytes are
  // compared exactly: no letter folds.
  explicit WordAutomaton(const std::vector<std::string>& words, bool matchCase = false);

  // The entry for the byte after the state (a row): the next state, with
  // kEndsWords set when words end there.
  Entry Next(Entry state, uint8_t byte) const { return next_[state + byteClass_[byte]]; }
  // The bytes with which some word starts (in both cases for a letter):
  // from the start state, every other byte leads back to it.
  const std::vector<uint8_t>& StartBytes() const { return startBytes_; }
  // The bytes that come second in the words (in both cases for a letter),
  // or nothing when some word has one byte only: a word starts only where
  // a start byte is followed by one of them.
  const std::vector<uint8_t>& SecondBytes() const { return secondBytes_; }

  // Whether case counts: the text's bytes are compared as they are.
  bool matchCase() const { return matchCase_; }
  // The automaton's word, when it has only one, or nothing.
  const std::string& OnlyWord() const { return onlyWord_; }

  // The table itself, for a pass that keeps it in registers: the entry for
  // state and byte is table()[state + byteClasses()[byte]].
  const Entry* table() const { return next_.data(); }
  const uint8_t* byteClasses() const { return byteClass_; }
  // The bytes the table takes.
  size_t Bytes() const { return next_.size() * sizeof(Entry); }

  // The states' numbers, from 0 (the start) to States() - 1.
  size_t States() const { return word_.size(); }
  // The number of a state: its row divided by the row's length, exactly,
  // as a product with the inverse of the length's odd part.
  uint32_t NumberOf(Entry state) const { return (state >> lengthShift_) * lengthInverse_; }

  // The word that the state of that number has read, or -1.
  int WordOf(uint32_t number) const { return word_[number]; }
  // The state of the longest word that is a proper suffix of what that
  // state has read, or 0 (the start) when there is none.
  uint32_t ShorterEnd(uint32_t number) const { return shorterEnd_[number]; }

  // Calls found(word) for every word that ends in state (a row): the word
  // read last, then those that are ever shorter suffixes of it.
  template <typename Found>
  void ForEachWordEndingIn(Entry state, Found&& found) const {
    const uint32_t number = NumberOf(state);
    if (word_[number] >= 0) found(word_[number]);
    for (uint32_t s = shorterEnd_[number]; s != 0; s = shorterEnd_[s]) found(word_[s]);
  }

 private:
  // Sets kEndsWords on the entries that lead to a state where words end.
  void MarkEnds();

  bool matchCase_ = false;
  size_t width_ = 1;  // columns: one per byte of the words, and one more
  uint32_t lengthShift_ = 0;
  uint32_t lengthInverse_ = 1;
  uint8_t byteClass_[256] = {};
  std::vector<Entry> next_;
  std::vector<uint8_t> startBytes_;
  std::vector<uint8_t> secondBytes_;
  std::string onlyWord_;
  std::vector<int> word_;
  std::vector<uint32_t> shorterEnd_;
};
