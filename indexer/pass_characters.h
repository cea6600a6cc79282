#pragma once
// How the one pass hands the characters of a Unicode text to its
// automaton. Without regard to case a character goes as the UTF-8 of its
// simple case folding; where case counts it goes as the UTF-8 of the
// character itself, so that the automaton compares exact characters. In
// both, a byte that is no character goes as 0xFF, which no word the
// automaton holds has: only "?" matches such a byte.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/text_encoding.h"
#include "text/unicode.h"
#include "text/unicode_search.h"
#include "text/windows_1252.h"

// The character of a Unicode text that starts at bytes[0] (size >= 1), as
// it is: its own UTF-8 in a UTF-8 text, the UTF-8 of its code in a Latin-1
// one.
inline FoldedCharacter CharacterAsIs(const char* bytes, size_t size, EncodingKind encoding) {
  FoldedCharacter character{1, 1, {'\xFF'}};
  if (encoding == EncodingKind::kLatin1) {
    character.foldedLength = static_cast<uint8_t>(
        EncodeUtf8(Latin1Character(static_cast<uint8_t>(bytes[0])), character.folded));
    return character;
  }
  const Decoded decoded = DecodeUtf8(bytes, size);
  if (decoded.code == kBadByte) return character;
  character.length = decoded.length;
  character.foldedLength = decoded.length;
  for (size_t i = 0; i < decoded.length; ++i) character.folded[i] = bytes[i];
  return character;
}

// The character as the automaton takes it, folded or as it is.
inline FoldedCharacter PassCharacter(const char* bytes, size_t size, EncodingKind encoding,
                                     bool matchCase) {
  if (matchCase) return CharacterAsIs(bytes, size, encoding);
  return encoding == EncodingKind::kUtf8 ? FoldUtf8At(bytes, size)
                                         : FoldLatin1(static_cast<uint8_t>(bytes[0]));
}

// A word of a Unicode text (in the text's encoding) as the automaton looks
// for it, appended to out.
inline void PassBytesOf(std::string_view word, const TextEncoding& encoding, bool matchCase,
                        std::string& out) {
  if (!matchCase) {
    FoldToUtf8(word, encoding, out);
    return;
  }
  for (size_t at = 0; at < word.size();) {
    const FoldedCharacter character =
        CharacterAsIs(word.data() + at, word.size() - at, encoding.Kind());
    out.append(character.folded, character.foldedLength);
    at += character.length;
  }
}
