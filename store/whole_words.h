#pragma once
// The whole-word rule as a walk over a row: every occurrence of a word that
// stands whole, left to right. The page test of the scan stops at the
// first; the pager's lighting of a word list takes them all, so that what
// is lit is exactly what makes a page count.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "text/byte_search.h"
#include "text/text_encoding.h"
#include "text/unicode_search.h"
#include "text/word_bytes.h"

// The characters of the row from byte start on hold a "?" at each of the
// places given.
bool LiteralsHold(std::string_view row, size_t start, const TextEncoding& encoding,
                  const std::vector<size_t>& literals);

// Calls found(start, end) for each whole occurrence of the word in a row of
// a text in a one-byte code page, until found returns false. Every
// occurrence counts: one inside a longer word does not hide one that
// stands alone further on.
template <typename Found>
void ForEachWholeWordInRow(std::string_view row, std::string_view word, bool matchCase,
                           const std::vector<size_t>& literals, Found&& found) {
  auto find = [&](int start) {
    return matchCase ? FindPattern(start, row, word) : FindPatternNoCase(start, row, word);
  };
  for (int pos = find(1); pos != 0; pos = find(pos + 1)) {
    const size_t at = static_cast<size_t>(pos - 1);
    const size_t after = at + word.size();
    const bool whole = (at == 0 || !IsCp437WordByte(row[at - 1])) &&
                       (after >= row.size() || !IsCp437WordByte(row[after]));
    if (whole && std::all_of(literals.begin(), literals.end(),
                             [&](size_t place) { return row[at + place] == '?'; })) {
      if (!found(at, after)) return;
    }
  }
}

// The same on the characters of a Unicode text: the characters next to an
// occurrence are not word characters of the encoding.
template <typename Found>
void ForEachWholeWordInCharacters(std::string_view row, const TextEncoding& encoding,
                                  const CharacterPattern& word, const std::vector<size_t>& literals,
                                  Found&& found) {
  auto inWord = [&](char32_t code) { return code != kNoCharacter && encoding.InWord(code); };
  for (size_t from = 0;;) {
    const std::optional<CharacterMatch> match = FindCharacters(row, encoding, word, from);
    if (!match) return;
    if (!inWord(match->before) && !inWord(match->after) &&
        LiteralsHold(row, match->start, encoding, literals)) {
      if (!found(match->start, match->end)) return;
    }
    from = match->index + 1;
  }
}
