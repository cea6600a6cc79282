#pragma once
// Long test books and word lists drawn from them, for the benchmarks and
// for any test that needs a large text. Everything is made from a seed with
// our own random number generator and our own integer arithmetic, so the
// same arguments give the same bytes with every compiler and library.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace book {

// SplitMix64: small, fast, and fully defined by its 64-bit arithmetic.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  // A number from 0 to bound - 1 (bound > 0).
  uint64_t Below(uint64_t bound) { return Next() % bound; }
  // A number from low to high, both included.
  int Between(int low, int high) { return low + static_cast<int>(Below(high - low + 1)); }
  // True with a chance of perMille in 1,000.
  bool Chance(int perMille) { return Below(1000) < static_cast<uint64_t>(perMille); }

 private:
  uint64_t state_;
};

// The fixed vocabulary: a head of common English words followed by made-up
// words, some of them names written with capitals. Earlier words are drawn
// more often (a Zipf-like law), so a few words stand on every page and the
// rarest on a few dozen. No word holds the letter pair "qx".
const std::vector<std::string>& Vocabulary();

// Words that stand at known places of every book, each exactly once, and
// nowhere else (they are not in the vocabulary).
struct Marker {
  std::string word;
  int64_t line;   // 1-based
  int column;     // 1-based column of its first character
  bool findable;  // false when it stands past column 128 of its line
};
std::vector<Marker> BookMarkers(int64_t lines);

// Page number of a line, 24 lines to a page.
int64_t PageOfLine(int64_t line);

struct BookOptions {
  int64_t lines = 0;
  uint64_t seed = 1;
  bool crlf = true;  // CR LF line ends, else LF alone
};

// Lines of 0 to 150 characters: words of the vocabulary in mixed case, with
// punctuation, digits, some tabs and the markers. The text is handed to sink
// piece by piece, so a book of any length needs little memory.
void WriteBook(const BookOptions& options, const std::function<void(std::string_view)>& sink);
std::string MakeBook(const BookOptions& options);

struct WordListOptions {
  int count = 0;  // words before END
  uint64_t seed = 1;
  int questionWords = 0;  // words with "?" in place of one or two letters
  int blankWords = 0;     // two words of one line with the blank between them
  int longWords = 0;      // 42 to 60 characters of one line, across a window edge
  int absentWords = 0;    // words that occur nowhere in any book
  // Words made of the syllables of the made-up words that are no word of
  // the book (some stand inside its words), each once.
  int madeUpWords = 0;
};

// A word list as Concord reads it: one word a line, CR LF, then END. The
// plain words are distinct words of the book (repeated only when the book
// has fewer), in a random mix of lower, upper and capitalised spellings;
// never END, which would end the run.
std::string MakeWordList(std::string_view bookText, const WordListOptions& options);

// A book or a word list in UTF-8: every word of letters a to z is written
// with other letters, the same way wherever it stands and whatever its case
// (each letter keeps its case): some with accents (apple as äpplé), some in
// Greek or Cyrillic letters, a few in Chinese characters (which have no
// case), the rest as they are. With oddities (for a book, not a word
// list), the text also gets what a real UTF-8 text may hold between its
// words and inside them: a Kelvin sign for a k and a long s for an s (which
// fold to k and s), the Greek final sigma, combining accents, emoji, wide
// punctuation and bytes that are not UTF-8.
struct Utf8Options {
  uint64_t seed = 1;
  bool oddities = false;
};
std::string ToUtf8(std::string_view text, const Utf8Options& options);

}  // namespace book
