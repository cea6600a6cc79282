#include "indexer/word_automaton.h"

#include <algorithm>
#include <bit>
#include <numeric>

#include "text/ascii.h"

namespace {

// A state of the trie of the words, before the table numbers it.
struct TrieState {
  uint32_t parent;
  uint8_t column;
  uint32_t depth;
  int word;
};

// The words as their bytes' columns, giving each byte that has none yet
// the next (byteClass, columns); a lower-case letter of the text shares
// the column of its capital unless case counts.
std::vector<std::string> InColumns(const std::vector<std::string>& words, uint8_t* byteClass,
                                   uint8_t& columns, bool matchCase) {
  std::vector<std::string> folded(words.size());
  for (size_t w = 0; w < words.size(); ++w) {
    for (char c : words[w]) {
      const uint8_t byte = static_cast<uint8_t>(matchCase ? c : AsciiUpper(c));
      if (byteClass[byte] == 0) byteClass[byte] = ++columns;
      folded[w].push_back(static_cast<char>(byteClass[byte]));
    }
  }
  if (!matchCase) {
    for (int c = 'a'; c <= 'z'; ++c) byteClass[c] = byteClass[c - 'a' + 'A'];
  }
  return folded;
}

// The trie of the folded words, built from the words in sorted order: each
// word shares the states of the prefix it has in common with the one
// before and adds the rest, so the trie needs no lookups.
std::vector<TrieState> SortedTrie(const std::vector<std::string>& folded) {
  std::vector<uint32_t> order(folded.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(),
            [&](uint32_t a, uint32_t b) { return folded[a] < folded[b]; });
  std::vector<TrieState> trie{{0, 0, 0, -1}};
  std::vector<uint32_t> path{0};  // the states of the word before, by depth
  const std::string* before = nullptr;
  for (uint32_t w : order) {
    const std::string& word = folded[w];
    size_t shared = 0;
    if (before != nullptr) {
      while (shared < word.size() && shared < before->size() && word[shared] == (*before)[shared]) {
        ++shared;
      }
    }
    path.resize(shared + 1);
    for (size_t d = shared; d < word.size(); ++d) {
      trie.push_back({path[d], static_cast<uint8_t>(word[d]), static_cast<uint32_t>(d + 1), -1});
      path.push_back(static_cast<uint32_t>(trie.size() - 1));
    }
    trie[path[word.size()]].word = static_cast<int>(w);
    before = &word;
  }
  return trie;
}

// The bytes that a word's second byte may be, a letter in either case
// unless case counts, in order; none when a word has fewer than two bytes.
std::vector<uint8_t> SecondBytesOf(const std::vector<std::string>& words, bool matchCase) {
  bool seconds[256] = {};
  for (const std::string& word : words) {
    if (word.size() < 2) return {};
    const uint8_t second = static_cast<uint8_t>(word[1]);
    seconds[second] = true;
    if (matchCase) continue;
    if (second >= 'A' && second <= 'Z') seconds[second | 0x20] = true;
    if (second >= 'a' && second <= 'z') seconds[second & ~0x20] = true;
  }
  std::vector<uint8_t> bytes;
  for (int byte = 0; byte < 256; ++byte) {
    if (seconds[byte]) bytes.push_back(static_cast<uint8_t>(byte));
  }
  return bytes;
}

}  // namespace

void WordAutomaton::MarkEnds() {
  // Which states words end in, a byte each, so that the marking of the
  // whole table looks them up in a few cache lines.
  const size_t states = word_.size();
  std::vector<uint8_t> endsWords(states);
  for (uint32_t n = 0; n < states; ++n) endsWords[n] = word_[n] >= 0 || shorterEnd_[n] != 0;
  for (Entry& entry : next_) {
    if (endsWords[NumberOf(entry)] != 0) entry |= kEndsWords;
  }
}

size_t WordAutomaton::TableBytes(size_t characters, size_t differentBytes) {
  return (characters + 1) * (differentBytes + 1) * sizeof(Entry);
}

bool WordAutomaton::Fits(size_t characters, size_t differentBytes) {
  return (characters + 1) * (differentBytes + 1) < kEndsWords;
}

WordAutomaton::WordAutomaton(const std::vector<std::string>& words, bool matchCase)
    : matchCase_(matchCase) {
  // Columns for the bytes of the words, in the order they first occur; a
  // lower-case letter of the text shares the column of its capital.
  uint8_t columns = 0;
  const std::vector<std::string> folded = InColumns(words, byteClass_, columns, matchCase);
  width_ = static_cast<size_t>(columns) + 1;
  // A row's length is 2 to the shift times an odd number, whose inverse
  // modulo 2 to the 32nd (Newton's way: each step doubles the bits that
  // are right) turns a product back into its factor.
  lengthShift_ = static_cast<uint32_t>(std::countr_zero(width_));
  const uint32_t odd = static_cast<uint32_t>(width_ >> lengthShift_);
  lengthInverse_ = odd;
  for (int step = 0; step < 5; ++step) lengthInverse_ *= 2 - odd * lengthInverse_;

  // The trie's size is known before the table is made.
  const std::vector<TrieState> trie = SortedTrie(folded);

  // Breadth first: the states by depth, the start first, those of one
  // depth in the trie's order (a counting sort: the depths are few).
  const size_t states = trie.size();
  uint32_t deepest = 0;
  for (const TrieState& state : trie) deepest = std::max(deepest, state.depth);
  std::vector<uint32_t> depthStart(static_cast<size_t>(deepest) + 2, 0);
  for (const TrieState& state : trie) ++depthStart[state.depth + 1];
  std::partial_sum(depthStart.begin(), depthStart.end(), depthStart.begin());
  std::vector<uint32_t> byDepth(states);
  for (uint32_t s = 0; s < states; ++s) byDepth[depthStart[trie[s].depth]++] = s;
  std::vector<uint32_t> number(states);
  for (uint32_t n = 0; n < states; ++n) number[byDepth[n]] = n;

  // The trie's edges: an entry of 0 means no edge yet, since no edge leads
  // back to the start state.
  const size_t rowLength = width_;
  next_.assign(states * rowLength, kStart);
  word_.assign(states, -1);
  for (uint32_t s = 0; s < states; ++s) {
    const uint32_t n = number[s];
    word_[n] = trie[s].word;
    if (s != 0) next_[number[trie[s].parent] * rowLength + trie[s].column] = n * rowLength;
  }

  // Each state learns where its longest proper suffix that is also a
  // prefix of some word leads (fallback), and its missing edges become
  // those of that suffix, complete by then since it is shorter.
  std::vector<uint32_t> fallback(states, 0);
  shorterEnd_.assign(states, 0);
  for (uint32_t n = 1; n < states; ++n) {
    const TrieState& state = trie[byDepth[n]];
    const uint32_t parent = number[state.parent];
    const uint32_t back =
        parent == 0 ? 0 : NumberOf(next_[fallback[parent] * rowLength + state.column]);
    fallback[n] = back;
    shorterEnd_[n] = word_[back] >= 0 ? back : shorterEnd_[back];
    Entry* row = next_.data() + n * rowLength;
    const Entry* backRow = next_.data() + back * rowLength;
    for (size_t c = 1; c < width_; ++c) {
      if (row[c] == kStart) row[c] = backRow[c];
    }
  }

  MarkEnds();
  for (int byte = 0; byte < 256; ++byte) {
    if ((Next(kStart, static_cast<uint8_t>(byte)) & ~kEndsWords) != kStart) {
      startBytes_.push_back(static_cast<uint8_t>(byte));
    }
  }
  secondBytes_ = SecondBytesOf(words, matchCase);
  if (words.size() == 1) onlyWord_ = words[0];
}
