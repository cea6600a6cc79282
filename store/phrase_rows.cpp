// A word that holds blanks, a phrase, may be broken by a line end where a
// text is wrapped by hand: it also stands where its parts are split at one
// of its blanks across the end of one row and the start of the next, the
// line end (with any blanks before and after it) standing for that blank.

#include <algorithm>
#include <vector>

#include "store/paged_text.h"
#include "text/ascii.h"

namespace {

// The characters of a row or a word, folded where case does not count.
struct Characters {
  std::vector<char32_t> raw;
  std::vector<char32_t> compared;
  // Where each character begins in the bytes, and the bytes' length last.
  std::vector<size_t> offsets;
};

Characters Decode(std::string_view bytes, const TextEncoding& encoding, bool ignoreCase) {
  Characters characters;
  ForEachCharacter(encoding, bytes, [&](char32_t code, size_t at, size_t) {
    characters.offsets.push_back(at);
    characters.raw.push_back(code);
    characters.compared.push_back(ignoreCase ? encoding.Fold(code) : code);
  });
  characters.offsets.push_back(bytes.size());
  return characters;
}

// The word's characters from..to match the row's from at, "?" any one
// unless it stands for itself (literal).
bool PartMatches(const std::vector<char32_t>& word, const std::vector<bool>& literal, size_t from,
                 size_t to, const std::vector<char32_t>& row, size_t at) {
  if (at + (to - from) > row.size()) return false;
  for (size_t i = from; i < to; ++i) {
    const bool any = word[i] == U'?' && !literal[i];
    if (!any && word[i] != row[at + i - from]) return false;
  }
  return true;
}

// Most rows fail on their last byte that is no blank, which must be the
// last of the word's part before one of its blanks: tested on bytes where
// both are ASCII, before anything is decoded. False only when the phrase
// surely does not end the row there.
bool LastByteMayEndAPart(std::string_view row, std::string_view word, bool ignoreCase) {
  const size_t last = row.find_last_not_of(' ');
  if (last == std::string_view::npos) return false;
  const uint8_t lastByte = static_cast<uint8_t>(row[last]);
  if (lastByte >= 0x80) return true;
  auto same = [&](uint8_t a, uint8_t b) {
    return ignoreCase ? AsciiUpper(a) == AsciiUpper(b) : a == b;
  };
  for (size_t blank = 1; blank < word.size(); ++blank) {
    if (word[blank] != ' ') continue;
    const uint8_t before = static_cast<uint8_t>(word[blank - 1]);
    if (before == '?' || before >= 0x80 || same(before, lastByte)) return true;
  }
  return false;
}

}  // namespace

bool HoldsInnerBlank(std::string_view word) {
  const size_t first = word.find_first_not_of(' ');
  const size_t last = word.find_last_not_of(' ');
  if (first == std::string_view::npos) return false;
  return word.substr(first, last - first + 1).find(' ') != std::string_view::npos;
}

bool PhraseAcrossRows(std::string_view row, std::string_view next, const TextEncoding& encoding,
                      std::string_view word, bool ignoreCase, const std::vector<size_t>& literals) {
  return PhraseSplitAcrossRows(row, next, encoding, word, ignoreCase, literals).has_value();
}

std::optional<PhraseSplit> PhraseSplitAcrossRows(std::string_view row, std::string_view next,
                                                 const TextEncoding& encoding,
                                                 std::string_view word, bool ignoreCase,
                                                 const std::vector<size_t>& literals) {
  if (!LastByteMayEndAPart(row, word, ignoreCase)) return std::nullopt;
  const Characters words = Decode(word, encoding, ignoreCase);
  // A byte that is no character matches only "?".
  if (std::find(words.raw.begin(), words.raw.end(), kBadByte) != words.raw.end()) {
    return std::nullopt;
  }
  const Characters before = Decode(row, encoding, ignoreCase);
  const Characters after = Decode(next, encoding, ignoreCase);
  auto inWord = [&](char32_t code) { return encoding.InWord(code); };
  std::vector<bool> literal(words.raw.size(), false);
  for (size_t place : literals) {
    if (place < literal.size()) literal[place] = true;
  }
  // The row up to its last character that is no blank; the next row from
  // its first.
  size_t rowEnd = before.raw.size();
  while (rowEnd > 0 && before.raw[rowEnd - 1] == U' ') --rowEnd;
  size_t nextStart = 0;
  while (nextStart < after.raw.size() && after.raw[nextStart] == U' ') ++nextStart;
  const std::vector<char32_t>& w = words.compared;
  for (size_t blank = 1; blank + 1 < w.size(); ++blank) {
    if (words.raw[blank] != U' ') continue;
    // The part before the blank ends the row, the part after it starts
    // the next, and no word character stands next to either end.
    if (blank > rowEnd) continue;
    const size_t start = rowEnd - blank;
    if (!PartMatches(w, literal, 0, blank, before.compared, start)) continue;
    if (start > 0 && inWord(before.raw[start - 1])) continue;
    if (!PartMatches(w, literal, blank + 1, w.size(), after.compared, nextStart)) continue;
    const size_t end = nextStart + (w.size() - blank - 1);
    if (end < after.raw.size() && inWord(after.raw[end])) continue;
    return PhraseSplit{.start = before.offsets[start],
                       .length = before.offsets[rowEnd] - before.offsets[start],
                       .nextLength = after.offsets[end] - after.offsets[nextStart]};
  }
  return std::nullopt;
}
