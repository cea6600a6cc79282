// A word that holds blanks, a phrase, may be broken by a line end where a
// text is wrapped by hand: it also stands where its parts are split at one
// of its blanks across the end of one row and the start of the next, the
// line end (with any blanks before and after it) standing for that blank.
// Where a wrapped layout breaks a line longer than a row into rows, a
// phrase runs on across those breaks as it does inside a row.

#include <algorithm>
#include <vector>

#include "store/paged_text.h"
#include "store/whole_words.h"
#include "text/ascii.h"

namespace {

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
  return PhraseRunningOn({PhraseRow{row}, PhraseRow{next}}, encoding, word, ignoreCase, literals);
}

bool PhraseMayRunOn(const PhraseRow& row, std::string_view word, bool ignoreCase) {
  // The phrase ends the row at one of its blanks, unless the row cuts a
  // word, which the test of the last byte cannot tell.
  return (row.goesOn && row.cut) || LastByteMayEndAPart(row.text, word, ignoreCase);
}

namespace {

// The rows from the first, trimmed, joined as the phrase reads them: a
// blank where a line ends or a wrapped line breaks at its blanks, nothing
// where it cuts a word. joins holds where each added blank stands, and
// firstEnd where the first row's bytes end.
struct JoinedRows {
  std::string text;
  std::vector<size_t> joins;
  size_t firstEnd = 0;
  size_t secondEnd = 0;
};

std::string_view TrimmedBlanks(std::string_view row, bool start) {
  while (start && !row.empty() && row.front() == ' ') row.remove_prefix(1);
  while (!row.empty() && row.back() == ' ') row.remove_suffix(1);
  return row;
}

JoinedRows JoinRows(const std::vector<PhraseRow>& rows) {
  JoinedRows joined;
  bool cutBefore = false;
  for (size_t i = 0; i < rows.size(); ++i) {
    // A row that cuts a word ends in no blank of the line, only in those
    // that pad it.
    const std::string_view text = TrimmedBlanks(rows[i].text, i > 0 && !cutBefore);
    if (i > 0 && !cutBefore) {
      joined.joins.push_back(joined.text.size());
      joined.text += ' ';
    }
    joined.text += text;
    if (i == 0) joined.firstEnd = joined.text.size();
    if (i == 1) joined.secondEnd = joined.text.size();
    cutBefore = rows[i].goesOn && rows[i].cut;
  }
  return joined;
}

}  // namespace

std::optional<PhraseSplit> PhraseRunningOn(const std::vector<PhraseRow>& rows,
                                           const TextEncoding& encoding, std::string_view word,
                                           bool ignoreCase, const std::vector<size_t>& literals) {
  if (rows.size() < 2 || !PhraseMayRunOn(rows[0], word, ignoreCase)) return std::nullopt;
  const JoinedRows joined = JoinRows(rows);
  std::vector<char32_t> typed;
  ForEachCharacter(encoding, word, [&](char32_t code, size_t, size_t) { typed.push_back(code); });
  // A blank that joins two rows is matched only by a blank of the phrase:
  // "?" spans no line end.
  auto joinsAtBlanks = [&](size_t start, size_t end) {
    for (size_t join : joined.joins) {
      if (join < start || join >= end) continue;
      const size_t index =
          CountCharacters(encoding, std::string_view(joined.text).substr(start, join - start));
      if (index >= typed.size() || typed[index] != U' ') return false;
    }
    return true;
  };
  std::optional<PhraseSplit> split;
  auto take = [&](size_t start, size_t end) {
    if (start >= joined.firstEnd) return false;
    if (end <= joined.firstEnd || !joinsAtBlanks(start, end)) return true;
    const size_t nextStart =
        joined.firstEnd + (joined.joins.empty() || joined.joins[0] != joined.firstEnd ? 0 : 1);
    split = PhraseSplit{.start = start,
                        .length = joined.firstEnd - start,
                        .nextLength = std::min(end, joined.secondEnd) - nextStart};
    return false;
  };
  if (encoding.IsUnicode()) {
    const CharacterPattern pattern = MakeCharacterPattern(word, encoding, ignoreCase);
    ForEachWholeWordInCharacters(joined.text, encoding, pattern, literals, take);
  } else {
    ForEachWholeWordInRow(joined.text, word, !ignoreCase, literals, take);
  }
  return split;
}
