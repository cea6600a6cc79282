// The rules of a word list that concord and folio share.

#include "store/list_words.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "text/ascii.h"
#include "text/byte_search.h"
#include "text/line_ends.h"
#include "text/unicode.h"

namespace {

constexpr std::string_view kEndWord = "END";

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

// The UTF-8 word in the encoding for the eye, a character it lacks shown
// as "?".
std::string ShownFromUtf8(std::string_view word, const TextEncoding& encoding) {
  std::string shown;
  for (size_t pos = 0; pos < word.size();) {
    const Decoded character = DecodeUtf8(word.data() + pos, word.size() - pos);
    pos += character.length;
    const std::optional<std::string> bytes = encoding.Encode(character.code);
    shown += bytes ? *bytes : std::string("?");
  }
  return shown;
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

// The word in the text's encoding by the case rule, before "\?" is taken.
std::string SearchedInEncoding(std::string_view bytes, bool overlong, const ListRules& rules,
                               bool& holdable) {
  holdable = true;
  const TextEncoding& encoding = *rules.encoding;
  // With --match-case the word keeps its case: only its ends are trimmed.
  auto normalise = [&](const std::string& searched) {
    return rules.matchCase ? std::string(TrimBlanks(searched)) : NormaliseWord(searched, encoding);
  };
  const bool convert =
      !overlong && (rules.listEncoding == ListEncoding::kUtf8 ||
                    (rules.listEncoding == ListEncoding::kEachWord && IsUtf8WithHighBytes(bytes)));
  if (!convert || !HoldsHighByte(bytes)) {
    if (rules.matchCase && !overlong) return normalise(std::string(bytes));
    return KeptListWord(std::string(bytes), overlong, encoding);
  }
  const std::optional<std::string> converted = FromUtf8(bytes, encoding);
  if (!converted) {
    holdable = false;
    return normalise(std::string(bytes));
  }
  return normalise(*converted);
}

// The bytes of a line of the list that its word keeps: its characters from
// the first that is no blank, and the zero bytes after that.
std::string KeptBytes(std::string_view line) {
  std::string kept;
  for (char c : line) {
    switch (ListByteKind(static_cast<unsigned char>(c))) {
      case ListByte::kCharacter:
        if (c != ' ' || !kept.empty()) kept.push_back(c);
        break;
      case ListByte::kZero:
        if (!kept.empty()) kept.push_back(c);
        break;
      case ListByte::kIgnored:
        break;
    }
  }
  return kept;
}

// What the echo of the line shows, trimmed: its characters without the
// zero bytes, and without the blanks at its ends.
std::string ShownBytes(std::string_view line) {
  std::string shown;
  for (char c : line) {
    if (ListByteKind(static_cast<unsigned char>(c)) == ListByte::kCharacter) shown.push_back(c);
  }
  return std::string(TrimBlanks(shown));
}

}  // namespace

std::string NormaliseWord(const std::string& word, const TextEncoding& encoding) {
  if (encoding.IsUnicode()) return std::string(TrimBlanks(word));
  std::string result;
  result.reserve(word.size());
  for (char c : word) result.push_back(AsciiUpper(c));
  return std::string(TrimBlanks(result));
}

ListByte ListByteKind(unsigned char code) {
  if (code >= ' ') return ListByte::kCharacter;
  return code == 0 ? ListByte::kZero : ListByte::kIgnored;
}

bool ListEncodingCheck::Look(std::string_view piece) {
  if (!valid_) return true;
  carried_ += piece;
  high_ = high_ || HoldsHighByte(piece);
  const size_t prefix = ValidUtf8Prefix(carried_.data(), carried_.size());
  const size_t left = carried_.size() - prefix;
  // More bytes left than any sequence takes, or a sequence that is
  // complete and still not valid: the list is no UTF-8.
  if (left > 3 ||
      (left > 0 && Utf8SequenceLength(static_cast<uint8_t>(carried_[prefix])) <= left)) {
    valid_ = false;
    return true;
  }
  carried_.erase(0, prefix);
  return false;
}

ListEncoding ListEncodingCheck::Result() const {
  return valid_ && carried_.empty() && high_ ? ListEncoding::kUtf8 : ListEncoding::kText;
}

std::string KeptListWord(const std::string& bytes, bool overlong, const TextEncoding& encoding) {
  if (!overlong) return NormaliseWord(bytes, encoding);
  std::string kept = bytes;
  if (!encoding.IsUnicode()) {
    for (char& c : kept) c = AsciiUpper(c);
  }
  return kept;
}

ListWord TakeListWord(std::string_view bytes, bool overlong, const ListRules& rules) {
  ListWord word;
  word.searched = SearchedInEncoding(bytes, overlong, rules, word.holdable);
  if (!overlong) word.searched = TakeLiteralMarks(word.searched, *rules.encoding, word.literals);
  return word;
}

bool IsEndWord(std::string_view searched) {
  return searched.size() == kEndWord.size() &&
         std::equal(searched.begin(), searched.end(), kEndWord.begin(),
                    [](char a, char b) { return AsciiUpper(a) == b; });
}

bool IsBlankRest(std::string_view rest) {
  return std::all_of(rest.begin(), rest.end(),
                     [](char c) { return static_cast<uint8_t>(c) <= ' '; });
}

std::string UnholdableWordCause(EncodingKind text) {
  return "A word holds a character that the text's encoding (" + std::string(EncodingName(text)) +
         ") does not have; no page can hold it";
}

WordList ReadWordList(std::string_view content, const TextEncoding& encoding, bool matchCase) {
  if (StartsWithByteOrderMark(content)) content.remove_prefix(kByteOrderMarkLength);
  ListRules rules{.encoding = &encoding, .matchCase = matchCase};
  if (encoding.Kind() != EncodingKind::kUtf8) {
    ListEncodingCheck check;
    check.Look(content);
    rules.listEncoding = check.Result();
  }
  WordList list;
  size_t pos = 0;
  bool lfMayFollow = false;
  while (pos < content.size()) {
    const size_t end = FindLineEnd(content.data(), pos, content.size());
    const std::string_view line = content.substr(pos, end - pos);
    pos = end < content.size() ? NextLineStart(content.data(), end, content.size(), lfMayFollow)
                               : end;
    ListWord word = TakeListWord(KeptBytes(line), false, rules);
    if (word.searched.empty()) continue;
    if (IsEndWord(word.searched) && IsBlankRest(content.substr(pos))) break;
    std::string shown = ShownBytes(line);
    if (rules.listEncoding == ListEncoding::kUtf8) shown = ShownFromUtf8(shown, encoding);
    list.unholdable = list.unholdable || !word.holdable;
    list.shown.push_back(std::move(shown));
    list.words.push_back(std::move(word));
  }
  return list;
}
