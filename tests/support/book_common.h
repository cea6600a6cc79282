#pragma once
// What the files of the book generator share: the geometry of the books,
// the ASCII letters and their cases, and the made-up words, which both the
// vocabulary and the word lists draw. Only the generator's own files
// include it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/book_generator.h"

namespace book {

// The geometry of the programs, which the markers and the window edges
// follow.
constexpr int kLongestLine = 150;
constexpr int kRowLength = 128;
constexpr int64_t kLinesPerPage = 24;
constexpr int64_t kLinesPerBlock = 240;
constexpr int64_t kMaxLines = 735 * kLinesPerBlock;
constexpr int64_t kWindow = 4096;

// The ASCII letters and their cases, written here rather than taken from
// the code under test, so that the books do not depend on it.
inline char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
inline char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
inline bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Lower(c);
  return out;
}

inline std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Upper(c);
  return out;
}

inline std::string Capitalised(std::string_view text) {
  std::string out(text);
  if (!out.empty()) out[0] = Upper(out[0]);
  return out;
}

// A made-up word of syllables of the vocabulary's made-up words.
std::string MadeUpWord(Random& random, int syllables);
// Cumulative weights of the Zipf-like law, in integers so that the draw is
// the same everywhere: word r has weight 10^10 / (10 r + 27).
std::vector<uint64_t> BuildCumulativeWeights(size_t count);

}  // namespace book
