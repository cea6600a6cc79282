#include "indexer/word_automaton.h"

#include <deque>

#include "console/pattern_search.h"

size_t WordAutomaton::TableBytes(size_t characters, size_t differentBytes) {
  return (characters + 1) * (differentBytes + 1) * sizeof(uint16_t);
}

WordAutomaton::WordAutomaton(const std::vector<std::string>& words) {
  // Columns for the bytes of the words, in the order they first occur; a
  // lower-case letter of the text shares the column of its capital.
  uint8_t columns = 0;
  size_t characters = 0;
  for (const std::string& word : words) {
    characters += word.size();
    for (char c : word) {
      const uint8_t folded = static_cast<uint8_t>(UpperCase(c));
      if (byteClass_[folded] == 0) byteClass_[folded] = ++columns;
    }
  }
  for (int c = 'a'; c <= 'z'; ++c) byteClass_[c] = byteClass_[c - 'a' + 'A'];
  width_ = static_cast<size_t>(columns) + 1;

  // The trie of the words: an entry of 0 means no edge yet, since no edge
  // leads back to the start state.
  const size_t most = characters + 1;
  next_.assign(most * width_, kStart);
  word_.assign(most, -1);
  shorterEnd_.assign(most, kStart);
  uint16_t states = 1;
  for (size_t w = 0; w < words.size(); ++w) {
    uint16_t state = kStart;
    for (char c : words[w]) {
      uint16_t& edge = next_[state * width_ + byteClass_[static_cast<uint8_t>(UpperCase(c))]];
      if (edge == kStart) edge = states++;
      state = edge;
    }
    word_[state] = static_cast<int>(w);
  }

  // Breadth first, each state learns where its longest proper suffix that
  // is also a prefix of some word leads (fallback), and its missing edges
  // become those of that suffix, complete by then since it is shorter.
  std::vector<uint16_t> fallback(states, kStart);
  std::deque<uint16_t> queue;
  for (size_t c = 1; c < width_; ++c) {
    if (next_[c] != kStart) queue.push_back(next_[c]);
  }
  while (!queue.empty()) {
    const uint16_t state = queue.front();
    queue.pop_front();
    const uint16_t back = fallback[state];
    shorterEnd_[state] = word_[back] >= 0 ? back : shorterEnd_[back];
    for (size_t c = 1; c < width_; ++c) {
      uint16_t& edge = next_[state * width_ + c];
      if (edge != kStart) {
        fallback[edge] = next_[back * width_ + c];
        queue.push_back(edge);
      } else {
        edge = next_[back * width_ + c];
      }
    }
  }

  next_.resize(static_cast<size_t>(states) * width_);
  word_.resize(states);
  shorterEnd_.resize(states);
  for (uint16_t& entry : next_) {
    if (word_[entry] >= 0 || shorterEnd_[entry] != kStart) entry |= kEndsWords;
  }
  for (int byte = 0; byte < 256; ++byte) {
    if ((Next(kStart, static_cast<uint8_t>(byte)) & ~kEndsWords) != kStart) {
      startBytes_.push_back(static_cast<uint8_t>(byte));
    }
  }
}
