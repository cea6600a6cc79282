/*
 * Draws books from a seeded number stream and turns finished text back into search words.
 * WriteBook gets the places of the fixed words from BookMarkers, takes a length and then a line
 * from a single LineMaker for each line number, and hands the text on in large pieces, which
 * MakeBook joins. MakeWordList goes the other way: it cuts a text into lines and letter runs and
 * picks words, pairs and longer pieces from them. ToUtf8 rewrites a text word by word, choosing
 * the letters by a hash of the word. Each operation draws from its own Random in call order, so an
 * added, dropped or moved draw changes what is drawn after it.
 */
#include "support/book_generator.h"

#include <algorithm>
#include <unordered_map>

namespace book {

// The state moves on by a fixed odd step and the shifts and multiplications scramble a copy of it,
// so the scrambling never feeds back into the sequence. Unsigned overflow wraps by definition,
// which the arithmetic relies on.
uint64_t Random::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

namespace {

// ---- The vocabulary ----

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
// No entry is empty, so every syllable has at least one letter even when its onset and coda are
// both "".
constexpr const char* kVowels[] = {"a", "e", "i", "o", "u", "ai", "ea", "ou", "ie", "y"};
// The repeated "" is a weight: 3 syllables in 13 get no coda. Changing the length of a table
// changes the range of its draw, and with it the whole made-up vocabulary.
constexpr const char* kCodas[] = {"", "", "", "n", "r", "l", "s", "t", "m", "nd", "st", "rk", "x"};
constexpr int kMadeUpWords = 3000;

// N comes from the array itself, so the draw fits the table whatever its length. One call costs
// one draw.
template <typename T, size_t N>
const char* Pick(Random& random, const T (&list)[N]) {
  return list[random.Below(N)];
}

// Each syllable takes three draws, in statements of their own so that their order is fixed. The
// result is in lower case, 1 to 6 letters a syllable, and callers filter the length themselves.
std::string MadeUpWord(Random& random, int syllables) {
  std::string word;
  for (int s = 0; s < syllables; ++s) {
    word += Pick(random, kOnsets);
    word += Pick(random, kVowels);
    word += Pick(random, kCodas);
  }
  return word;
}

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Lower(c);
  return out;
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Upper(c);
  return out;
}

std::string Capitalised(std::string_view text) {
  std::string out(text);
  if (!out.empty()) out[0] = Upper(out[0]);
  return out;
}

// The order of the result matters, since a word's index is its rank in the law of
// BuildCumulativeWeights: the English words keep their places at the head and the made-up ones
// follow in the order they were made.
std::vector<std::string> BuildVocabulary() {
  std::vector<std::string> words(std::begin(kEnglishWords), std::end(kEnglishWords));
  std::unordered_map<std::string, bool> taken;
  for (const std::string& word : words) taken[word] = true;
  // A seed of its own: the vocabulary is the same for every book.
  Random random(0x0F0110C0ull);
  int made = 0;
  while (made < kMadeUpWords) {
    std::string word = MadeUpWord(random, random.Between(1, 3));
    // The prefix test keeps words that look like the markers, which all begin with "Folio", out of
    // the vocabulary. A rejected word has still used its draws, and the loop goes on until 3,000
    // are accepted.
    if (word.size() < 3 || word.size() > 14 || word.rfind("folio", 0) == 0) continue;
    // Syllables can spell a word that is already there: "th", "e" and "" give "the". The lookup
    // adds a missing word as false, and the next line sets it.
    if (taken[word]) continue;
    taken[word] = true;
    // Some made-up words are names, and a few names carry a capital inside.
    if (random.Chance(100)) {
      word = Capitalised(word);
    } else if (random.Chance(20) && word.size() >= 6) {
      // The word was entered in taken before it got its capital, so a name and its lower-case twin
      // cannot both get in.
      word = Capitalised(word);
      // The test for six letters keeps this index inside the word; "branst" becomes "BrAnst".
      word[2] = Upper(word[2]);
    }
    words.push_back(word);
    ++made;
  }
  return words;
}

// Cumulative weights of the Zipf-like law, in integers so that the draw is
// the same everywhere: word r has weight 10^10 / (10 r + 27).
std::vector<uint64_t> BuildCumulativeWeights(size_t count) {
  std::vector<uint64_t> cumulative(count);
  uint64_t total = 0;
  for (size_t r = 0; r < count; ++r) {
    // Word 0 weighs 10^10 / 27 = 370370370 and word 1 weighs 10^10 / 37 = 270270270, so the first
    // two sums are 370370370 and 640640640.
    total += 10'000'000'000ull / (10 * r + 27);
    cumulative[r] = total;
  }
  return cumulative;
}

// ---- Lines of text ----

constexpr int kLongestLine = 150;
constexpr int kRowLength = 128;
constexpr int64_t kLinesPerPage = 24;
constexpr int64_t kLinesPerBlock = 240;
// 735 blocks of 240 lines are 176,400 lines. BookMarkers calls no marker beyond them findable, and
// WindowEdges looks for no edges there.
constexpr int64_t kMaxLines = 735 * kLinesPerBlock;
constexpr int64_t kWindow = 4096;

// One object must serve a whole book, because sentenceStart_ carries over from line to line: a
// sentence may end on one line and the next line then opens with a capital.
class LineMaker {
 public:
  // words_ is declared before cumulative_ and so is set first, which the call of words_.size()
  // needs. The reference stays good because Vocabulary returns a static object.
  explicit LineMaker(uint64_t seed)
      : random_(seed), words_(Vocabulary()), cumulative_(BuildCumulativeWeights(words_.size())) {}

  // A line of at most `target` characters, starting with `prefix` (words
  // follow it after a blank).
  std::string Line(int target, const std::string& prefix) {
    std::string line = prefix;
    // An indent of one tab opens about one line in twenty and starts a new sentence. Lines with a
    // prefix or a target of 0 skip the draw as well as the tab, so markers stay in column 1.
    if (line.empty() && target > 0 && random_.Chance(50)) {
      line.push_back('\t');
      sentenceStart_ = true;
    }
    // Marks where the drawn words begin, after the tab or the prefix, so that the first token
    // after a tab gets no separator.
    const size_t start = line.size();
    while (static_cast<int>(line.size()) < target) {
      // This must be read before Token, which overwrites sentenceStart_ with the state after the
      // new token.
      const bool afterStop = sentenceStart_;
      std::string token = Token();
      std::string separator;
      if (line.size() > start || !prefix.empty()) {
        // One gap in a hundred is a tab; of the others, three in ten after a stop are two blanks,
        // and the rest are one.
        separator = random_.Chance(10) ? "\t" : (afterStop && random_.Chance(300) ? "  " : " ");
      }
      // The separator counts too: with target 10, a line of 8 characters, one blank and a token of
      // 3 would make 12, so the line stays at 8. With target 5 and an empty line, "mountain" is
      // cut to "mount".
      if (line.size() + separator.size() + token.size() > static_cast<size_t>(target)) {
        // A first token too long for its line is cut, so no line is empty
        // unless it was meant to be.
        if (line.size() == start && prefix.empty()) line += token.substr(0, target - line.size());
        break;
      }
      line += separator;
      line += token;
    }
    // An empty line works as a paragraph break, so the next word gets a capital even if the last
    // sentence had no stop.
    if (line.empty()) sentenceStart_ = true;
    return line;
  }

  // The length a line is meant to have: a few empty, most of 41 to 90
  // characters, some longer than a row.
  int Target() {
    // In 1,000 lines about 70 are empty, 200 have a target of 1 to 40, 650 of 41 to 90, 50 of 91
    // to 128 and 30 of 129 to 150. These are upper limits, since Line stops before a token that
    // does not fit.
    int roll = static_cast<int>(random_.Below(1000));
    if (roll < 70) return 0;
    if (roll < 270) return random_.Between(1, 40);
    if (roll < 920) return random_.Between(41, 90);
    if (roll < 970) return random_.Between(91, kRowLength);
    return random_.Between(kRowLength + 1, kLongestLine);
  }

 private:
  const std::string& DrawWord() {
    uint64_t pick = random_.Below(cumulative_.back());
    // Finds the first sum above pick: 370370369 gives word 0 and 370370370 gives word 1. As pick
    // is below the last sum, the search always finds a word.
    size_t r = std::upper_bound(cumulative_.begin(), cumulative_.end(), pick) - cumulative_.begin();
    return words_[r];
  }

  std::string Number() {
    switch (random_.Below(4)) {
      case 0:
        return std::to_string(random_.Between(0, 9999));
      case 1:
        return std::to_string(random_.Between(1600, 2024));
      case 2:
        return std::to_string(random_.Between(0, 99)) + "." +
               std::to_string(random_.Between(0, 99));
      default:
        // The second number starts at 10, so it has two digits without any padding.
        return std::to_string(random_.Between(1, 12)) + ":" +
               std::to_string(random_.Between(10, 59));
    }
  }

  // The steps build on each other: case first, then a second word, the ending, the quotes or
  // brackets, and punctuation outside them. A hyphenated second word therefore keeps its
  // vocabulary spelling, as in "THE-of".
  std::string Token() {
    if (random_.Chance(20)) {
      // A number uses up the start of a sentence, so the word after it gets no capital on that
      // account.
      sentenceStart_ = false;
      return Number();
    }
    std::string word = DrawWord();
    if (sentenceStart_) word = Capitalised(word);
    if (random_.Chance(15)) word = UpperCase(word);
    if (random_.Chance(10)) word += "-" + DrawWord();
    if (random_.Chance(8)) word += "'s";
    if (random_.Chance(8)) {
      word = "\"" + word + "\"";
    } else if (random_.Chance(5)) {
      word = "(" + word + ")";
    }
    // One roll decides the punctuation: 60 in 1,000 get a comma, 40 a full stop, 8 each a
    // semicolon or a colon, 5 each an exclamation or a question mark, and 874 get none.
    int roll = static_cast<int>(random_.Below(1000));
    sentenceStart_ = false;
    if (roll < 60) {
      word += ",";
    } else if (roll < 100) {
      word += ".";
      sentenceStart_ = true;
    } else if (roll < 108) {
      word += ";";
    } else if (roll < 116) {
      word += ":";
    } else if (roll < 121) {
      word += "!";
      sentenceStart_ = true;
    } else if (roll < 126) {
      word += "?";
      sentenceStart_ = true;
    }
    return word;
  }

  Random random_;
  const std::vector<std::string>& words_;
  std::vector<uint64_t> cumulative_;
  // True when the next token opens a sentence. It starts true for the first line of the book.
  bool sentenceStart_ = true;
};

// ---- Reading a book back ----

struct TextLine {
  // Byte offsets into the whole text rather than into a line, so that they can be compared with
  // window edges directly.
  size_t start;
  size_t end;  // the line end's first byte
};

// Lines end at CR LF, at a CR alone or at an LF alone; a final line without
// a line end counts too.
std::vector<TextLine> SplitLines(std::string_view text) {
  std::vector<TextLine> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      lines.push_back({start, i});
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    } else if (text[i] == '\n') {
      lines.push_back({start, i});
      start = i + 1;
    }
  }
  if (start < text.size()) lines.push_back({start, text.size()});
  return lines;
}

// A stretch of the whole text, with end one past its last byte.
struct WordSpan {
  size_t start;
  size_t end;
};

// Only the letters a to z in either case make a run, so "THE's" gives "THE" and "s", and a
// hyphenated token gives two runs. Offsets count from the start of the text.
std::vector<WordSpan> LetterRuns(std::string_view text, TextLine line) {
  std::vector<WordSpan> runs;
  size_t i = line.start;
  while (i < line.end) {
    if (!IsLetter(text[i])) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < line.end && IsLetter(text[j])) ++j;
    runs.push_back({i, j});
    i = j;
  }
  return runs;
}

// A Fisher-Yates shuffle from the back. It uses Random because the standard library does not fix
// which order std::shuffle produces; lists of no or one item cost no draw.
template <typename T>
void Shuffle(std::vector<T>& items, Random& random) {
  for (size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[random.Below(i)]);
}

// Spends one draw whatever the outcome. The capitalised form is lowered first, so "BrAnst" becomes
// "Branst", while the last case keeps the inner capital.
std::string SomeSpelling(std::string_view word, Random& random) {
  switch (random.Below(4)) {
    case 0:
      return LowerCase(word);
    case 1:
      return UpperCase(word);
    case 2:
      return Capitalised(LowerCase(word));
    default:
      return std::string(word);
  }
}

// 42 to 60 characters of one line, from a word start to a word end, with
// no tab (Concord drops tabs from a word), lying across the edge at offset
// edge: at least one byte on either side.
bool PieceAcross(std::string_view text, TextLine line, size_t edge, Random& random,
                 std::string& piece) {
  constexpr size_t kShortest = 42;
  constexpr size_t kLongest = 60;
  // The edge must have a byte of the line on both sides, which also rules out edges that fall in
  // the line end.
  if (edge <= line.start || edge >= line.end) return false;
  std::vector<WordSpan> found;
  // A piece of at most 60 bytes cannot start earlier and still cross the edge. Comparing before
  // subtracting keeps the unsigned offset from wrapping near the start of the text.
  size_t first = edge > line.start + kLongest ? edge - kLongest : line.start;
  for (size_t s = first; s < edge; ++s) {
    if (!IsLetter(text[s]) || (s > line.start && IsLetter(text[s - 1]))) continue;
    // The end is at least 42 bytes from the start and past the edge. With edge 4096 and s 4050 it
    // runs from 4097 to 4110, or to the line end if that comes first.
    for (size_t e = std::max(s + kShortest, edge + 1); e <= s + kLongest && e <= line.end; ++e) {
      if (!IsLetter(text[e - 1]) || (e < line.end && IsLetter(text[e]))) continue;
      if (text.substr(s, e - s).find('\t') != std::string_view::npos) continue;
      found.push_back({s, e});
    }
  }
  if (found.empty()) return false;
  // All fitting spans are gathered before the draw, so each has the same chance. When there are
  // none, the function has already returned without a draw and piece is untouched.
  WordSpan span = found[random.Below(found.size())];
  piece = std::string(text.substr(span.start, span.end - span.start));
  return true;
}

// Offsets of the 4,096-byte window edges inside the blocks of the book.
std::vector<size_t> WindowEdges(const std::vector<TextLine>& lines, size_t textLength) {
  // Edges are counted afresh from the start of each block of 240 lines, not from the start of the
  // text. A block of 10,000 bytes from offset 0 has edges at 4096 and 8192; a block of 4,096 bytes
  // or fewer has none.
  std::vector<size_t> edges;
  const int64_t lineCount = std::min<int64_t>(static_cast<int64_t>(lines.size()), kMaxLines);
  for (int64_t first = 0; first < lineCount; first += kLinesPerBlock) {
    size_t blockStart = lines[first].start;
    int64_t next = first + kLinesPerBlock;
    size_t blockEnd = next < static_cast<int64_t>(lines.size()) ? lines[next].start : textLength;
    for (size_t edge = blockStart + kWindow; edge < blockEnd; edge += kWindow)
      edges.push_back(edge);
  }
  return edges;
}

// The line that holds offset, by binary search over the line starts.
const TextLine* LineAt(const std::vector<TextLine>& lines, size_t offset) {
  auto after =
      std::upper_bound(lines.begin(), lines.end(), offset,
                       [](size_t value, const TextLine& line) { return value < line.start; });
  // Happens when there are no lines or the offset lies before the first. Otherwise the line before
  // the one found is the answer, though the offset may be in its line end, which PieceAcross
  // rejects.
  if (after == lines.begin()) return nullptr;
  return &*(after - 1);
}

}  // namespace

// ---- The public operations ----

const std::vector<std::string>& Vocabulary() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference, as LineMaker does.
  static const std::vector<std::string> words = BuildVocabulary();
  return words;
}

int64_t PageOfLine(int64_t line) {
  return (line - 1) / kLinesPerPage + 1;
}

// A column of 0 means not placed yet. The order of the list decides the order on a shared line,
// and WriteBook walks the same list to build its prefix, so the columns worked out here match the
// text.
std::vector<Marker> BookMarkers(int64_t lines) {
  std::vector<Marker> markers;
  if (lines <= 0) return markers;
  markers.push_back({"FolioAlpha", 1, 0, true});
  if (lines > kLinesPerBlock) markers.push_back({"FolioEdge", kLinesPerBlock + 1, 0, true});
  markers.push_back({"FolioMedian", lines / 2 + 1, 0, true});
  markers.push_back({"FolioHidden", lines / 4 + 1, kRowLength + 2, false});
  markers.push_back({"FolioOmega", lines, 0, true});
  // The markers that open a line stand there one after the other, in this
  // order, each followed by a blank.
  for (size_t m = 0; m < markers.size(); ++m) {
    if (markers[m].column != 0) continue;
    int column = 1;
    for (size_t before = 0; before < m; ++before) {
      // In a book of one line, FolioAlpha stands in column 1, FolioMedian in 12 and FolioOmega in
      // 24. FolioHidden shares that line but stands past column 128, so it pushes nothing along.
      if (markers[before].line == markers[m].line && markers[before].column <= kRowLength)
        column += static_cast<int>(markers[before].word.size()) + 1;
    }
    markers[m].column = column;
  }
  for (Marker& marker : markers) {
    if (marker.line > kMaxLines) marker.findable = false;
  }
  return markers;
}

void WriteBook(const BookOptions& options, const std::function<void(std::string_view)>& sink) {
  LineMaker maker(options.seed);
  const std::vector<Marker> markers = BookMarkers(options.lines);
  const char* lineEnd = options.crlf ? "\r\n" : "\n";
  std::string buffer;
  constexpr size_t kFlushSize = 1 << 20;
  for (int64_t number = 1; number <= options.lines; ++number) {
    std::string prefix;
    const Marker* hidden = nullptr;
    for (const Marker& marker : markers) {
      if (marker.line != number) continue;
      if (marker.column > kRowLength) {
        hidden = &marker;
      } else {
        if (!prefix.empty()) prefix += " ";
        prefix += marker.word;
      }
    }
    // The length is drawn even where a marker overrides it below, so the marker itself does not
    // take a draw away from the sequence.
    int target = maker.Target();
    if (hidden != nullptr) target = kRowLength;
    // Leaves room for the markers on a line that was meant to be shorter or empty; Line then
    // returns the prefix alone.
    target = std::max(target, static_cast<int>(prefix.size()));
    std::string line = maker.Line(target, prefix);
    if (hidden != nullptr) {
      // A blank in column 129 keeps the marker a word of its own.
      line.resize(kRowLength + 1, ' ');
      line += hidden->word;
    }
    buffer += line;
    buffer += lineEnd;
    if (buffer.size() >= kFlushSize) {
      // The view points into buffer, which is cleared right after, so sink must use or copy the
      // bytes before it returns. Pieces hold whole lines, and all but the last have at least 1
      // MiB.
      sink(buffer);
      buffer.clear();
    }
  }
  if (!buffer.empty()) sink(buffer);
}

std::string MakeBook(const BookOptions& options) {
  std::string text;
  WriteBook(options, [&text](std::string_view piece) { text += piece; });
  return text;
}

std::string MakeWordList(std::string_view bookText, const WordListOptions& options) {
  Random random(options.seed);
  const std::vector<TextLine> lines = SplitLines(bookText);

  // The distinct words of the book (regardless of case), spelled as they
  // first appear, END excepted.
  std::vector<std::string> distinct;
  // Keyed by the lower-case form. It is used again below to keep the made-up words apart from the
  // words of the book.
  std::unordered_map<std::string, bool> seen;
  {
    for (const TextLine& line : lines) {
      for (WordSpan run : LetterRuns(bookText, line)) {
        std::string_view word = bookText.substr(run.start, run.end - run.start);
        std::string key = LowerCase(word);
        bool& known = seen[key];
        // END ends Concord's word list, so it can never be searched.
        if (!known && key != "end") {
          known = true;
          distinct.emplace_back(word);
        }
      }
    }
  }
  Shuffle(distinct, random);

  std::vector<std::string> words;
  // Wraps round when more words are asked for than the book has. The remainder needs at least one
  // distinct word, which the test before its use ensures.
  auto drawn = [&](size_t i) { return distinct[i % distinct.size()]; };
  size_t next = 0;

  const int special = options.questionWords + options.blankWords + options.longWords +
                      options.absentWords + options.madeUpWords;
  // The special kinds count towards options.count: with 100 asked for and 30 special, 70 are
  // plain. If the special ones exceed the count they are all still tried, and the list gets
  // longer.
  const int plain = std::max(0, options.count - special);
  if (!distinct.empty()) {
    for (int i = 0; i < plain; ++i) words.push_back(SomeSpelling(drawn(next++), random));
    // next runs on from the plain words, so these come from other words of the book until the list
    // wraps.
    for (int i = 0; i < options.questionWords; ++i) {
      std::string word = SomeSpelling(drawn(next++), random);
      int marks = word.size() >= 5 ? 2 : 1;
      // Both marks of a longer word may fall on the same letter, which leaves it with one.
      for (int m = 0; m < marks; ++m) word[random.Below(word.size())] = '?';
      // A word of one letter would be a bare "?", so it becomes "E" instead.
      if (word.find_first_not_of('?') == std::string::npos) word[0] = 'E';
      words.push_back(word);
    }
  }

  // Two neighbouring words of one line with one blank between them. Lines
  // are tried at random; a book too poor for them gives fewer.
  for (int i = 0, tries = 0; i < options.blankWords && tries < 100000 && !lines.empty(); ++tries) {
    const TextLine& line = lines[random.Below(lines.size())];
    std::vector<WordSpan> runs = LetterRuns(bookText, line);
    std::vector<WordSpan> pairs;
    for (size_t r = 1; r < runs.size(); ++r) {
      // The gap must be exactly one byte and a blank, so "cat, dog", a tab or two blanks between
      // the words do not count.
      if (runs[r].start == runs[r - 1].end + 1 && bookText[runs[r - 1].end] == ' ')
        pairs.push_back({runs[r - 1].start, runs[r].end});
    }
    if (pairs.empty()) continue;
    WordSpan pair = pairs[random.Below(pairs.size())];
    words.push_back(std::string(bookText.substr(pair.start, pair.end - pair.start)));
    ++i;
  }

  // Pieces of 42 characters or more across a window edge: longer than the
  // tail that the scan carries from one window to the next.
  const std::vector<size_t> edges = WindowEdges(lines, bookText.size());
  for (int i = 0, tries = 0; i < options.longWords && tries < 100000 && !edges.empty(); ++tries) {
    size_t edge = edges[random.Below(edges.size())];
    const TextLine* line = LineAt(lines, edge);
    std::string piece;
    // A failed try uses up one of the 100,000 but does not advance i, so a text without fitting
    // lines ends the loop with fewer pieces.
    if (line == nullptr || !PieceAcross(bookText, *line, edge, random, piece)) continue;
    words.push_back(piece);
    ++i;
  }

  for (int i = 0; i < options.absentWords; ++i) {
    words.push_back(SomeSpelling("qx" + MadeUpWord(random, random.Between(1, 3)), random));
  }

  for (int i = 0, tries = 0; i < options.madeUpWords && tries < 100 * options.madeUpWords;
       ++tries) {
    std::string word = MadeUpWord(random, random.Between(1, 4));
    if (word.size() < 3 || word.size() > 14) continue;
    // MadeUpWord gives lower case, so the word serves as a key as it is.
    bool& known = seen[word];
    // The syllable "", "e", "nd" spells "end", and the pass over the book leaves that key false,
    // so it needs a test of its own.
    if (known || word == "end") continue;
    known = true;
    words.push_back(SomeSpelling(word, random));
    ++i;
  }

  // Mixes the kinds, which were added one after the other. END is appended afterwards so that it
  // stays last.
  Shuffle(words, random);
  std::string list;
  for (const std::string& word : words) list += word + "\r\n";
  list += "END\r\n";
  return list;
}

namespace {

// Writes one code point as 1 to 4 bytes of UTF-8, with the length in the first byte and six bits
// in each byte after it: 0xE4 becomes C3 A4 and 0x1F642 becomes F0 9F 99 82.
void AppendCode(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// The small and capital letters that stand for a to z in each way of
// writing; 0 keeps the letter.
struct Alphabet {
  // Both tables are indexed by letter, a being 0 and z being 25, and must have their zeros in the
  // same places so that a letter is replaced in both cases or in neither.
  uint32_t small[26];
  uint32_t capital[26];
};

constexpr Alphabet kAccents = {{0xE4, 0,    0xE7, 0, 0xE9, 0, 0, 0,    0xEF, 0, 0, 0, 0,
                                0xF1, 0xF6, 0,    0, 0,    0, 0, 0xFC, 0,    0, 0, 0, 0},
                               {0xC4, 0,    0xC7, 0, 0xC9, 0, 0, 0,    0xCF, 0, 0, 0, 0,
                                0xD1, 0xD6, 0,    0, 0,    0, 0, 0xDC, 0,    0, 0, 0, 0}};
// j, q and v have no entry and stay Latin, so a word may mix the two scripts. The other letters
// have codes of their own, so different letters stay different.
constexpr Alphabet kGreek = {
    {0x3B1, 0x3B2, 0x3C7, 0x3B4, 0x3B5, 0x3C6, 0x3B3, 0x3B7, 0x3B9, 0,     0x3BA, 0x3BB, 0x3BC,
     0x3BD, 0x3BF, 0x3C0, 0,     0x3C1, 0x3C3, 0x3C4, 0x3C5, 0,     0x3C9, 0x3BE, 0x3C8, 0x3B6},
    {0x391, 0x392, 0x3A7, 0x394, 0x395, 0x3A6, 0x393, 0x397, 0x399, 0,     0x39A, 0x39B, 0x39C,
     0x39D, 0x39F, 0x3A0, 0,     0x3A1, 0x3A3, 0x3A4, 0x3A5, 0,     0x3A9, 0x39E, 0x3A8, 0x396}};
constexpr Alphabet kCyrillic = {
    {0x430, 0x431, 0x446, 0x434, 0x435, 0x444, 0x433, 0x445, 0x438, 0, 0x43A, 0x43B, 0x43C,
     0x43D, 0x43E, 0x43F, 0,     0x440, 0x441, 0x442, 0x443, 0x432, 0, 0,     0,     0x437},
    {0x410, 0x411, 0x426, 0x414, 0x415, 0x424, 0x413, 0x425, 0x418, 0, 0x41A, 0x41B, 0x41C,
     0x41D, 0x41E, 0x41F, 0,     0x420, 0x421, 0x422, 0x423, 0x412, 0, 0,     0,     0x417}};

// Hashes the lower-case form, so that every spelling of a word gets the same way of writing in
// AppendWord. It is written out here because the result of std::hash differs between libraries.
uint64_t WordHash(std::string_view word) {
  uint64_t hash = 1469598103934665603ull;
  for (char c : word) hash = (hash ^ static_cast<uint8_t>(Lower(c))) * 1099511628211ull;
  return hash;
}

// The word must consist of ASCII letters, as each one indexes the tables. Of the 16 ways, 0 to 4
// add accents, 5 to 7 are Greek, 8 and 9 Cyrillic, 10 Chinese, and 11 to 15 leave the word as it
// is.
void AppendWord(std::string& out, std::string_view word, Random& random, bool oddities) {
  const uint64_t way = WordHash(word) % 16;
  const Alphabet* alphabet = way < 5    ? &kAccents
                             : way < 8  ? &kGreek
                             : way < 10 ? &kCyrillic
                                        : nullptr;
  for (size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    const bool capital = c >= 'A' && c <= 'Z';
    const int letter = Lower(c) - 'a';
    uint32_t code = static_cast<uint8_t>(c);
    // Upper and lower case give the same character here, because letter is taken after lowering: b
    // and B both become 0x4E61.
    if (way == 10) {
      // Chinese characters, one for each letter.
      code = 0x4E00 + static_cast<uint32_t>(letter) * 97;
    } else if (alphabet != nullptr) {
      const uint32_t other = capital ? alphabet->capital[letter] : alphabet->small[letter];
      if (other != 0) code = other;
    }
    // Without oddities nothing is drawn, so the output depends on the word alone, and a word list
    // matches the book whatever the seeds. The sigma test looks at the replaced code, the other
    // two at the original letter.
    if (oddities) {
      if (code == 0x3C3 && i + 1 == word.size() && random.Chance(500)) code = 0x3C2;  // final sigma
      if (c == 'K' && random.Chance(100)) code = 0x212A;                              // Kelvin sign
      if (c == 's' && random.Chance(20)) code = 0x17F;                                // long s
    }
    AppendCode(out, code);
    if (oddities && random.Chance(3)) AppendCode(out, 0x301);  // a combining acute
  }
}

}  // namespace

std::string ToUtf8(std::string_view text, const Utf8Options& options) {
  static constexpr uint32_t kBetweenWords[] = {0x1F642, 0x3001, 0xFF01, 0x2014, 0x201C, 0xA0};
  Random random(options.seed);
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  size_t pos = 0;
  while (pos < text.size()) {
    if (!IsLetter(text[pos])) {
      const char c = text[pos++];
      if (options.oddities && c == ' ') {
        // The extra character or the stray bytes go in front of the blank, which is still written
        // below, so the words on either side stay apart.
        if (random.Chance(8)) {
          AppendCode(out, kBetweenWords[random.Below(std::size(kBetweenWords))]);
        } else if (random.Chance(3)) {
          out += random.Chance(500) ? "\xFF" : "\xE6\xBC";  // not UTF-8
        }
      }
      out.push_back(c);
      continue;
    }
    size_t end = pos;
    while (end < text.size() && IsLetter(text[end])) ++end;
    // The whole run is passed at once because its hash chooses the alphabet for all of its
    // letters.
    AppendWord(out, text.substr(pos, end - pos), random, options.oddities);
    pos = end;
  }
  return out;
}

}  // namespace book
