#pragma once
// Pattern search on characters, for texts in UTF-8 and Latin-1: the
// pattern and the text are decoded in the text's encoding, "?" matches any
// one character, and without regard to case both sides are compared in
// their simple case folding. A byte that is not valid UTF-8 is a character
// of its own that only "?" matches.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "text/text_encoding.h"

struct CharacterPattern {
  // The characters, folded when case does not count; kWildcard for "?".
  std::u32string codes;
  bool ignoreCase = false;
  bool hasWildcard = false;
  // Without wildcards: the bytes that an occurrence has in the text (in
  // its encoding) or, without regard to case, the UTF-8 of the folded
  // characters, as FoldToUtf8 writes the text. Empty when no text can hold
  // the pattern (a character that the encoding lacks).
  std::string bytes;
  // Whether the pattern can be found at all.
  bool possible = true;
};

constexpr char32_t kWildcard = U'?';

// The pattern's characters as typed, in the text's encoding.
CharacterPattern MakeCharacterPattern(std::string_view pattern, const TextEncoding& encoding,
                                      bool ignoreCase);

struct CharacterMatch {
  size_t start;  // bytes from the start of the text
  size_t end;
  size_t index;  // characters before it
  // The characters just before and just after it, or kNoCharacter.
  char32_t before;
  char32_t after;
};
constexpr char32_t kNoCharacter = 0xFFFFFFFF;

// The first occurrence of the pattern in the text, the leftmost one that
// starts at or after the character numbered from (from 0).
std::optional<CharacterMatch> FindCharacters(std::string_view text, const TextEncoding& encoding,
                                             const CharacterPattern& pattern, size_t from = 0);

// Whether the text holds the pattern anywhere: the test of long stretches
// of text, which compares bytes where it can. scratch is a buffer that the
// caller keeps from call to call.
bool HoldsCharacters(std::string_view text, const TextEncoding& encoding,
                     const CharacterPattern& pattern, std::string& scratch);

// The text's characters in their simple case folding, as UTF-8, appended
// to out; a byte that is no character becomes 0xFF, which no folded
// character has.
void FoldToUtf8(std::string_view text, const TextEncoding& encoding, std::string& out);
