// The word lists drawn from a book: its words in several spellings, and
// the words of the kinds that the tests of the word search need.

#include <algorithm>
#include <unordered_map>

#include "support/book_common.h"
#include "support/book_generator.h"

namespace book {

namespace {

struct TextLine {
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

struct WordSpan {
  size_t start;
  size_t end;
};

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

template <typename T>
void Shuffle(std::vector<T>& items, Random& random) {
  for (size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[random.Below(i)]);
}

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
  if (edge <= line.start || edge >= line.end) return false;
  std::vector<WordSpan> found;
  size_t first = edge > line.start + kLongest ? edge - kLongest : line.start;
  for (size_t s = first; s < edge; ++s) {
    if (!IsLetter(text[s]) || (s > line.start && IsLetter(text[s - 1]))) continue;
    for (size_t e = std::max(s + kShortest, edge + 1); e <= s + kLongest && e <= line.end; ++e) {
      if (!IsLetter(text[e - 1]) || (e < line.end && IsLetter(text[e]))) continue;
      if (text.substr(s, e - s).find('\t') != std::string_view::npos) continue;
      found.push_back({s, e});
    }
  }
  if (found.empty()) return false;
  WordSpan span = found[random.Below(found.size())];
  piece = std::string(text.substr(span.start, span.end - span.start));
  return true;
}

// Offsets of the 4,096-byte window edges inside the blocks of the book.
std::vector<size_t> WindowEdges(const std::vector<TextLine>& lines, size_t textLength) {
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
  if (after == lines.begin()) return nullptr;
  return &*(after - 1);
}

// The distinct words of the book (regardless of case), spelled as they
// first appear, END excepted; seen gets the lower-case form of each word.
std::vector<std::string> DistinctWords(std::string_view bookText,
                                       const std::vector<TextLine>& lines,
                                       std::unordered_map<std::string, bool>& seen) {
  std::vector<std::string> distinct;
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
  return distinct;
}

// Words of the book in some spelling, plain first, then those with one or
// two letters written as '?', drawn in the order of distinct.
void AddBookWords(std::vector<std::string>& words, const std::vector<std::string>& distinct,
                  int plain, int questionWords, Random& random) {
  if (distinct.empty()) return;
  auto drawn = [&](size_t i) { return distinct[i % distinct.size()]; };
  size_t next = 0;
  for (int i = 0; i < plain; ++i) words.push_back(SomeSpelling(drawn(next++), random));
  for (int i = 0; i < questionWords; ++i) {
    std::string word = SomeSpelling(drawn(next++), random);
    int marks = word.size() >= 5 ? 2 : 1;
    for (int m = 0; m < marks; ++m) word[random.Below(word.size())] = '?';
    if (word.find_first_not_of('?') == std::string::npos) word[0] = 'E';
    words.push_back(word);
  }
}

// The pairs of neighbouring words of a line with one blank between them.
std::vector<WordSpan> BlankPairs(std::string_view bookText, const TextLine& line) {
  std::vector<WordSpan> runs = LetterRuns(bookText, line);
  std::vector<WordSpan> pairs;
  for (size_t r = 1; r < runs.size(); ++r) {
    if (runs[r].start == runs[r - 1].end + 1 && bookText[runs[r - 1].end] == ' ')
      pairs.push_back({runs[r - 1].start, runs[r].end});
  }
  return pairs;
}

// Two neighbouring words of one line with one blank between them. Lines
// are tried at random; a book too poor for them gives fewer.
void AddBlankWords(std::vector<std::string>& words, std::string_view bookText,
                   const std::vector<TextLine>& lines, int count, Random& random) {
  for (int i = 0, tries = 0; i < count && tries < 100000 && !lines.empty(); ++tries) {
    const std::vector<WordSpan> pairs = BlankPairs(bookText, lines[random.Below(lines.size())]);
    if (pairs.empty()) continue;
    WordSpan pair = pairs[random.Below(pairs.size())];
    words.emplace_back(bookText.substr(pair.start, pair.end - pair.start));
    ++i;
  }
}

// Pieces of 42 characters or more across a window edge: longer than the
// tail that the scan carries from one window to the next.
void AddLongWords(std::vector<std::string>& words, std::string_view bookText,
                  const std::vector<TextLine>& lines, int count, Random& random) {
  const std::vector<size_t> edges = WindowEdges(lines, bookText.size());
  for (int i = 0, tries = 0; i < count && tries < 100000 && !edges.empty(); ++tries) {
    size_t edge = edges[random.Below(edges.size())];
    const TextLine* line = LineAt(lines, edge);
    std::string piece;
    if (line == nullptr || !PieceAcross(bookText, *line, edge, random, piece)) continue;
    words.push_back(piece);
    ++i;
  }
}

// Made-up words of 3 to 14 letters that the book does not hold.
void AddMadeUpWords(std::vector<std::string>& words, std::unordered_map<std::string, bool>& seen,
                    int count, Random& random) {
  for (int i = 0, tries = 0; i < count && tries < 100 * count; ++tries) {
    std::string word = MadeUpWord(random, random.Between(1, 4));
    if (word.size() < 3 || word.size() > 14) continue;
    bool& known = seen[word];
    if (known || word == "end") continue;
    known = true;
    words.push_back(SomeSpelling(word, random));
    ++i;
  }
}

}  // namespace

std::string MakeWordList(std::string_view bookText, const WordListOptions& options) {
  Random random(options.seed);
  const std::vector<TextLine> lines = SplitLines(bookText);
  std::unordered_map<std::string, bool> seen;
  std::vector<std::string> distinct = DistinctWords(bookText, lines, seen);
  Shuffle(distinct, random);

  std::vector<std::string> words;
  const int special = options.questionWords + options.blankWords + options.longWords +
                      options.absentWords + options.madeUpWords;
  const int plain = std::max(0, options.count - special);
  AddBookWords(words, distinct, plain, options.questionWords, random);
  AddBlankWords(words, bookText, lines, options.blankWords, random);
  AddLongWords(words, bookText, lines, options.longWords, random);
  for (int i = 0; i < options.absentWords; ++i) {
    words.push_back(SomeSpelling("qx" + MadeUpWord(random, random.Between(1, 3)), random));
  }
  AddMadeUpWords(words, seen, options.madeUpWords, random);

  Shuffle(words, random);
  std::string list;
  for (const std::string& word : words) list += word + "\r\n";
  list += "END\r\n";
  return list;
}

}  // namespace book
