// The generator's random numbers, and the vocabulary of the books: common
// English words, then made-up words of a few syllables, drawn by a
// Zipf-like law.

#include <unordered_map>

#include "support/book_common.h"
#include "support/book_generator.h"

namespace book {

// SplitMix64: the state moves on by a fixed odd step and the shifts and multiplications scatter
// its bits, so the whole sequence follows from the seed. Changing a constant here changes every
// book and word list made from a given seed.
uint64_t Random::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

namespace {

// Roughly in order of frequency, so the head of the law looks like English.
constexpr const char* kEnglishWords[] = {
    "the",     "of",     "and",      "to",      "a",        "in",      "that",    "is",
    "was",     "he",     "for",      "it",      "with",     "as",      "his",     "on",
    "be",      "at",     "by",       "i",       "this",     "had",     "not",     "are",
    "but",     "from",   "or",       "have",    "an",       "they",    "which",   "one",
    "you",     "were",   "her",      "all",     "she",      "there",   "would",   "their",
    "we",      "him",    "been",     "has",     "when",     "who",     "will",    "more",
    "no",      "if",     "out",      "so",      "said",     "what",    "up",      "its",
    "about",   "into",   "than",     "them",    "can",      "only",    "other",   "new",
    "some",    "could",  "time",     "these",   "two",      "may",     "then",    "do",
    "first",   "any",    "my",       "now",     "such",     "like",    "our",     "over",
    "man",     "me",     "even",     "most",    "made",     "after",   "also",    "did",
    "many",    "before", "must",     "through", "back",     "years",   "where",   "much",
    "your",    "way",    "well",     "down",    "should",   "because", "each",    "just",
    "those",   "people", "how",      "too",     "little",   "state",   "good",    "very",
    "make",    "world",  "still",    "own",     "see",      "men",     "work",    "long",
    "get",     "here",   "between",  "both",    "life",     "being",   "under",   "never",
    "day",     "same",   "another",  "know",    "while",    "last",    "might",   "us",
    "great",   "old",    "year",     "off",     "come",     "since",   "against", "go",
    "came",    "right",  "used",     "take",    "three",    "house",   "himself", "few",
    "place",   "upon",   "around",   "however", "home",     "small",   "found",   "thought",
    "went",    "say",    "part",     "once",    "general",  "high",    "eyes",    "every",
    "left",    "night",  "nothing",  "point",   "hand",     "think",   "water",   "again",
    "light",   "room",   "door",     "face",    "voice",    "river",   "road",    "morning",
    "letter",  "window", "silence",  "garden",  "winter",   "summer",  "stone",   "fire",
    "bread",   "horse",  "ship",     "harbour", "lantern",  "candle",  "mirror",  "island",
    "forest",  "valley", "mountain", "tower",   "bridge",   "market",  "church",  "castle",
    "village", "city",   "king",     "queen",   "captain",  "doctor",  "mother",  "father",
    "brother", "sister", "daughter", "friend",  "stranger", "child",   "answer",  "question",
    "reason",  "moment", "evening",  "shadow",  "memory",   "promise", "journey", "country",
    "history", "story",  "chapter",  "page",    "book",     "word",    "index",   "table",
    "line",    "end",    "cat",      "dog",     "apple",    "pear",    "iron",    "silver",
    "gold",    "salt",   "wind",     "rain",    "snow",     "cloud",   "sea",     "shore",
    "field",   "meadow", "orchard",
};

// Syllables of the made-up words. There is no q among them, so no word can
// hold the pair "qx" that the absent words begin with.
constexpr const char* kOnsets[] = {"b",  "c",  "d",  "f",  "g",  "h",  "j",  "k",  "l",  "m",
                                   "n",  "p",  "r",  "s",  "t",  "v",  "w",  "z",  "br", "cr",
                                   "dr", "fl", "gr", "pl", "st", "th", "sh", "ch", "tr", ""};
constexpr const char* kVowels[] = {"a", "e", "i", "o", "u", "ai", "ea", "ou", "ie", "y"};
// Repeated entries act as weights: with three empty strings among the thirteen, a syllable ends in
// its vowel more often than in any one coda.
constexpr const char* kCodas[] = {"", "", "", "n", "r", "l", "s", "t", "m", "nd", "st", "rk", "x"};
constexpr int kMadeUpWords = 3000;

// N is deduced from the array, so a list can grow without a count to update, but a longer list
// also changes what later draws pick.
template <typename T, size_t N>
const char* Pick(Random& random, const T (&list)[N]) {
  return list[random.Below(N)];
}

}  // namespace

// Draws onset, vowel and coda in separate statements, which fixes the order of the draws and so
// keeps the result repeatable. A syllable has one to six letters, so three of them can reach 18
// and callers filter by length themselves. Zero syllables give an empty string.
std::string MadeUpWord(Random& random, int syllables) {
  std::string word;
  for (int s = 0; s < syllables; ++s) {
    word += Pick(random, kOnsets);
    word += Pick(random, kVowels);
    word += Pick(random, kCodas);
  }
  return word;
}

namespace {

std::vector<std::string> BuildVocabulary() {
  std::vector<std::string> words(std::begin(kEnglishWords), std::end(kEnglishWords));
  // Holds lower-case forms only: made-up words are entered before they get capitals, so no two
  // words of the vocabulary differ merely in case.
  std::unordered_map<std::string, bool> taken;
  for (const std::string& word : words) taken[word] = true;
  // A seed of its own: the vocabulary is the same for every book.
  Random random(0x0F0110C0ull);
  int made = 0;
  // Only accepted words count towards the total; a rejected one has still used up its draws.
  while (made < kMadeUpWords) {
    std::string word = MadeUpWord(random, random.Between(1, 3));
    // "folio" can really come up, as f-o, l-i and an empty onset with o. Such words are dropped
    // because the markers of a book begin with it. Searching backwards from position 0 tests the
    // start of the word alone.
    if (word.size() < 3 || word.size() > 14 || word.rfind("folio", 0) == 0) continue;
    if (taken[word]) continue;
    taken[word] = true;
    // Some made-up words are names, and a few names carry a capital inside.
    if (random.Chance(100)) {
      word = Capitalised(word);
    } else if (random.Chance(20) && word.size() >= 6) {
      word = Capitalised(word);
      // The third letter is raised as well, so "balomi" becomes "BaLomi".
      word[2] = Upper(word[2]);
    }
    words.push_back(word);
    ++made;
  }
  return words;
}

}  // namespace

// Running totals of the weights, one for each rank. A draw below the last total belongs to the
// first entry greater than it, so earlier words come up more often. A count of 0 gives an empty
// vector, which has no last total to draw against.
std::vector<uint64_t> BuildCumulativeWeights(size_t count) {
  std::vector<uint64_t> cumulative(count);
  uint64_t total = 0;
  for (size_t r = 0; r < count; ++r) {
    // Integer division: rank 0 weighs 370370370 and rank 1 270270270, so the second total is
    // 640640640. A draw of 370370369 still picks rank 0, and 370370370 picks rank 1.
    total += 10'000'000'000ull / (10 * r + 27);
    cumulative[r] = total;
  }
  return cumulative;
}

const std::vector<std::string>& Vocabulary() {
  // Built on the first call and kept until the program ends, so LineMaker can hold a reference to
  // it instead of a copy.
  static const std::vector<std::string> words = BuildVocabulary();
  return words;
}

}  // namespace book
