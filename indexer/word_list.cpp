#include "indexer/word_list.h"

#include <algorithm>

#include "console/messages.h"
#include "console/standard_io.h"
#include "indexer/indexer.h"
#include "text/byte_search.h"
#include "text/unicode.h"

namespace {

bool ListIsTyped(const Console& console) {
  return console.io.inIsTerminal;
}

bool HoldsHighByte(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
}

bool IsUtf8WithHighBytes(std::string_view bytes) {
  return HoldsHighByte(bytes) && ValidUtf8Prefix(bytes.data(), bytes.size()) == bytes.size();
}

// The UTF-8 word in the encoding, or nothing when it lacks a character.
std::optional<std::string> FromUtf8(std::string_view word, const TextEncoding& encoding) {
  std::string converted;
  for (size_t pos = 0; pos < word.size();) {
    const Decoded character = DecodeUtf8(word.data() + pos, word.size() - pos);
    pos += character.length;
    if (character.code == 0) {
      converted.push_back('\0');
      continue;
    }
    const std::optional<std::string> bytes = encoding.Encode(character.code);
    if (!bytes) return std::nullopt;
    converted += *bytes;
  }
  return converted;
}

// The word with each "\\?" made a "?" that stands for itself, whose place
// (in characters) goes to literals.
std::string TakeLiteralMarks(const std::string& word, const TextEncoding& encoding,
                             std::vector<size_t>& literals) {
  literals.clear();
  if (word.find("\\?") == std::string::npos) return word;
  std::string taken;
  size_t characters = 0;
  for (size_t pos = 0; pos < word.size();) {
    if (word.compare(pos, 2, "\\?") == 0) {
      taken.push_back('?');
      literals.push_back(characters++);
      pos += 2;
      continue;
    }
    const size_t length = encoding.Next(word.data() + pos, word.size() - pos).length;
    taken.append(word, pos, length);
    pos += length;
    ++characters;
  }
  return taken;
}

}  // namespace

std::string SearchedInEncoding(Indexer& indexer, Console& console, const WordRead& word,
                               bool& holdable);

void StartWordList(Indexer& indexer, Console& console) {
  if (ListIsTyped(console)) return;
  SkipInputByteOrderMark(console);
  if (indexer.text.encoding == EncodingKind::kUtf8) return;
  if (!InputIsFile(console)) {
    // A pipe cannot be read to its end before its words are needed: each
    // word that is UTF-8 is taken as such.
    indexer.listEncoding = ListEncoding::kEachWord;
    return;
  }
  // The list is looked at piece by piece, as it may be of any length: a
  // sequence cut by a piece's end is carried to the next one.
  bool valid = true;
  bool high = false;
  std::string carried;
  LookAtRestOfInput(console, [&](std::string_view piece) {
    carried += piece;
    high = high || HoldsHighByte(piece);
    const size_t prefix = ValidUtf8Prefix(carried.data(), carried.size());
    const size_t left = carried.size() - prefix;
    if (left > 3 ||
        (left > 0 && Utf8SequenceLength(static_cast<uint8_t>(carried[prefix])) <= left)) {
      valid = false;
      return true;
    }
    carried.erase(0, prefix);
    return false;
  });
  valid = valid && carried.empty();
  indexer.listEncoding = valid && high ? ListEncoding::kUtf8 : ListEncoding::kText;
}

bool EndsTheList(Indexer& indexer, Console& console, const std::string& normalised) {
  if (!IsEndWord(normalised)) return false;
  if (!indexer.endOnlyAsLastLine || ListIsTyped(console)) return true;
  // Only blanks, zero bytes, control codes and line ends may follow: every
  // line after it is then blank.
  bool blank = true;
  LookAtRestOfInput(console, [&](std::string_view piece) {
    blank = std::all_of(piece.begin(), piece.end(),
                        [](char c) { return static_cast<uint8_t>(c) <= ' '; });
    return !blank;
  });
  return blank;
}

std::string SearchedListWord(Indexer& indexer, Console& console, const WordRead& word,
                             bool& holdable, std::vector<size_t>& literals) {
  std::string searched = SearchedInEncoding(indexer, console, word, holdable);
  if (word.overlong()) {
    literals.clear();
    return searched;
  }
  return TakeLiteralMarks(searched, indexer.text.Encoding(), literals);
}

std::string SearchedInEncoding(Indexer& indexer, Console& console, const WordRead& word,
                               bool& holdable) {
  holdable = true;
  const TextEncoding& encoding = indexer.text.Encoding();
  const std::string& bytes = word.searchedBytes();
  // With --match-case the word keeps its case: only its ends are trimmed.
  auto normalise = [&](const std::string& searched) {
    return indexer.matchCase ? std::string(TrimBlanks(searched))
                             : NormaliseWord(searched, encoding);
  };
  const bool convert =
      !word.overlong() &&
      (indexer.listEncoding == ListEncoding::kUtf8 ||
       (indexer.listEncoding == ListEncoding::kEachWord && IsUtf8WithHighBytes(bytes)));
  if (!convert || !HoldsHighByte(bytes)) {
    if (indexer.matchCase && !word.overlong()) return normalise(bytes);
    return word.Searched(encoding);
  }
  const std::optional<std::string> converted = FromUtf8(bytes, encoding);
  if (!converted) {
    holdable = false;
    const std::string note = NamedMessage(console, indexer.wordListName,
                                          "A word holds a character that the text's encoding (" +
                                              std::string(EncodingName(indexer.text.encoding)) +
                                              ") does not have; no page can hold it");
    if (indexer.notes.find(note) == std::string::npos) indexer.notes += note;
    return normalise(bytes);
  }
  return normalise(*converted);
}
