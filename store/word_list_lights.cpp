// The pager's lights for the words of a list, found by the whole-word walk
// that the indexer's page test also takes.

#include "store/word_list_lights.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <unordered_set>
#include <utility>

#include "store/whole_words.h"
#include "text/ascii.h"

// A row's pairs of neighbouring characters, as compared (folded where case
// does not count), each numbered into one of 4,096 bits. A word of the
// list can stand in the row only where every pair of its characters is
// among them: one pass over the row then spares the search of almost every
// word of a long list, which would decode and compare the row once a word.
class CharacterPairs {
 public:
  static uint16_t Number(char32_t first, char32_t second) {
    const uint32_t mixed = (static_cast<uint32_t>(first) * 0x9E3779B1U) ^
                           (static_cast<uint32_t>(second) * 0x85EBCA77U);
    return static_cast<uint16_t>(mixed >> (32 - kBitsLog));
  }
  static constexpr size_t kNumbers = size_t{1} << 12;
  void Add(char32_t first, char32_t second) {
    const uint16_t number = Number(first, second);
    if (Has(number)) return;
    bits_[number / 64] |= uint64_t{1} << (number % 64);
    numbers_.push_back(number);
  }
  bool Has(uint16_t number) const { return (bits_[number / 64] >> (number % 64)) & 1U; }
  // The numbers of the row's pairs, each once.
  const std::vector<uint16_t>& Numbers() const { return numbers_; }

 private:
  static constexpr int kBitsLog = 12;
  std::array<uint64_t, kNumbers / 64> bits_{};
  std::vector<uint16_t> numbers_;
};

namespace {

// The characters of a row or a word as the search compares them: in a
// one-byte code page its bytes, a to z upper-cased where case does not
// count; in a Unicode text its characters, folded where case does not
// count.
template <typename Visit>
void ForEachCompared(std::string_view bytes, const TextEncoding& encoding, bool matchCase,
                     Visit&& visit) {
  if (!encoding.IsUnicode()) {
    for (char c : bytes) {
      visit(static_cast<char32_t>(static_cast<uint8_t>(matchCase ? c : AsciiUpper(c))));
    }
    return;
  }
  ForEachCharacter(encoding, bytes, [&](char32_t code, size_t, size_t) {
    visit(matchCase ? code : encoding.Fold(code));
  });
}

// The row's first byte that is no blank, or 0 for a blank row.
uint8_t FirstByteNoBlank(std::string_view row) {
  const size_t first = row.find_first_not_of(' ');
  return first == std::string_view::npos ? 0 : static_cast<uint8_t>(row[first]);
}

// Whether a part of the phrase after one of its blanks may begin with the
// byte: tested on bytes where both are ASCII, before anything is decoded;
// false only when no part surely does.
bool MayStartAPart(std::string_view phrase, uint8_t first, bool matchCase) {
  if (first >= 0x80) return true;
  for (size_t blank = 0; blank + 1 < phrase.size(); ++blank) {
    if (phrase[blank] != ' ') continue;
    const auto after = static_cast<uint8_t>(phrase[blank + 1]);
    if (after == '?' || after >= 0x80) return true;
    if (matchCase ? after == first : AsciiUpper(after) == AsciiUpper(first)) return true;
  }
  return false;
}

}  // namespace

WordListLights::WordListLights(WordList list, const TextEncoding& encoding, bool matchCase)
    : encoding_(&encoding), matchCase_(matchCase) {
  // A word listed twice is lit and counted once.
  std::unordered_set<std::string> seen;
  for (size_t w = 0; w < list.words.size(); ++w) {
    if (!seen.insert(list.shown[w]).second) continue;
    shown_.push_back(std::move(list.shown[w]));
    words_.push_back(std::move(list.words[w]));
  }
  for (const ListWord& word : words_) {
    phrase_.push_back(word.holdable && HoldsInnerBlank(word.searched));
    phrases_ = phrases_ || phrase_.back();
    if (encoding.IsUnicode()) {
      characters_.push_back(MakeCharacterPattern(word.searched, encoding, !matchCase));
    }
    AddPairsOf(word.searched);
  }
  pairStarts_.push_back(pairs_.size());
  FileWords();
}

void WordListLights::AddPairsOf(std::string_view word) {
  const size_t first = pairs_.size();
  pairStarts_.push_back(first);
  // A "?" (a literal one too) may stand for any character: the pairs it
  // is part of are left out.
  char32_t before = kWildcard;
  ForEachCompared(word, *encoding_, matchCase_, [&](char32_t code) {
    if (before != kWildcard && code != kWildcard) {
      const uint16_t number = CharacterPairs::Number(before, code);
      if (std::find(pairs_.begin() + static_cast<ptrdiff_t>(first), pairs_.end(), number) ==
          pairs_.end()) {
        pairs_.push_back(number);
      }
    }
    before = code;
  });
}

// Each word is filed under its first pair, which a row must have for the
// word to be looked for there; a word without a pair (one character, or
// "?" between all of them) is looked for in every row.
void WordListLights::FileWords() {
  std::vector<std::vector<uint32_t>> filed(CharacterPairs::kNumbers);
  for (size_t w = 0; w < words_.size(); ++w) {
    if (!words_[w].holdable || words_[w].searched.empty()) continue;
    const auto word = static_cast<uint32_t>(w);
    if (phrase_[w]) phraseWords_.push_back(word);
    if (pairStarts_[w] == pairStarts_[w + 1]) {
      everyRow_.push_back(word);
    } else {
      filed[pairs_[pairStarts_[w]]].push_back(word);
    }
  }
  for (const std::vector<uint32_t>& words : filed) {
    byFirstPair_.push_back(static_cast<uint32_t>(filedWords_.size()));
    filedWords_.insert(filedWords_.end(), words.begin(), words.end());
  }
  byFirstPair_.push_back(static_cast<uint32_t>(filedWords_.size()));
}

std::vector<ListWordSpan> WordListLights::Spans(std::string_view row, std::string_view previous,
                                                std::string_view next) const {
  std::vector<ListWordSpan> spans;
  if (words_.empty() || row.empty()) return spans;
  FindInRow(row, spans);
  FindAcrossLineEnds(row, previous, next, spans);
  std::stable_sort(spans.begin(), spans.end(), [](const ListWordSpan& a, const ListWordSpan& b) {
    return a.span.start != b.span.start ? a.span.start < b.span.start : a.span.end > b.span.end;
  });
  return spans;
}

void WordListLights::FindInRow(std::string_view row, std::vector<ListWordSpan>& spans) const {
  CharacterPairs rowPairs;
  char32_t before = kNoCharacter;
  ForEachCompared(row, *encoding_, matchCase_, [&](char32_t code) {
    if (before != kNoCharacter) rowPairs.Add(before, code);
    before = code;
  });
  // The words that may stand in the row: those filed under one of its
  // pairs that have all their pairs there, and those looked for in every
  // row; in the list's order.
  std::vector<uint32_t> candidates = everyRow_;
  for (uint16_t number : rowPairs.Numbers()) {
    for (uint32_t k = byFirstPair_[number]; k < byFirstPair_[number + 1]; ++k) {
      if (MayStandIn(rowPairs, filedWords_[k])) candidates.push_back(filedWords_[k]);
    }
  }
  std::sort(candidates.begin(), candidates.end());
  for (uint32_t w : candidates) {
    const ListWord& listed = words_[w];
    auto found = [&](size_t start, size_t end) {
      spans.push_back({{start, end}, w});
      return true;
    };
    if (encoding_->IsUnicode()) {
      ForEachWholeWordInCharacters(row, *encoding_, characters_[w], listed.literals, found);
    } else {
      ForEachWholeWordInRow(row, listed.searched, matchCase_, listed.literals, found);
    }
  }
}

// A phrase split at a line end, as the page test finds it: from this row
// into the next, and from the row before into this one; rows that cannot
// hold the part after the line end are passed over first.
void WordListLights::FindAcrossLineEnds(std::string_view row, std::string_view previous,
                                        std::string_view next,
                                        std::vector<ListWordSpan>& spans) const {
  const uint8_t nextStart = FirstByteNoBlank(next);
  const uint8_t rowStart = FirstByteNoBlank(row);
  for (uint32_t w : phraseWords_) {
    const ListWord& listed = words_[w];
    if (nextStart != 0 && MayStartAPart(listed.searched, nextStart, matchCase_)) {
      const std::optional<PhraseSplit> split = PhraseSplitAcrossRows(
          row, next, *encoding_, listed.searched, !matchCase_, listed.literals);
      if (split) spans.push_back({{split->start, split->start + split->length}, w});
    }
    if (previous.empty() || rowStart == 0 || !MayStartAPart(listed.searched, rowStart, matchCase_))
      continue;
    // Here the row before is the one the phrase begins in, and this row
    // the one it goes on in.
    // NOLINTNEXTLINE(readability-suspicious-call-argument)
    const std::optional<PhraseSplit> split = PhraseSplitAcrossRows(
        previous, row, *encoding_, listed.searched, !matchCase_, listed.literals);
    if (split) {
      const size_t start = row.find_first_not_of(' ');
      spans.push_back({{start, start + split->nextLength}, w, /*continued=*/true});
    }
  }
}

bool WordListLights::MayStandIn(const CharacterPairs& rowPairs, size_t word) const {
  return std::all_of(pairs_.begin() + static_cast<ptrdiff_t>(pairStarts_[word]),
                     pairs_.begin() + static_cast<ptrdiff_t>(pairStarts_[word + 1]),
                     [&](uint16_t number) { return rowPairs.Has(number); });
}

std::vector<int64_t> WordListLights::PagesOf(PagedText& text, FilePrimitives& files,
                                             size_t word) const {
  std::vector<int64_t> pages;
  int block = 1;
  int page = 0;
  const ListWord& listed = words_[word];
  if (!listed.holdable || listed.searched.empty()) return pages;
  while (FindNextPage(text, files, listed.searched, block, page, matchCase_, listed.literals)) {
    pages.push_back(static_cast<int64_t>(block - 1) * kPagesPerBlock + page + 1);
    // A page holding the word many times is listed once.
    ++page;
  }
  return pages;
}
