#pragma once
// Which characters of the PC belong to a word: the codes 64 to 127, that
// is the at sign, the letters, the brackets, the backslash, the caret, the
// underscore, the grave accent, the braces, the bar, the tilde and 127.
// A CP437 text makes its words of these bytes alone; the Unicode texts
// take the same characters below 128 and every letter and mark above.
// Inline, since the whole-word test of a search runs it for every match.

#include <cstdint>

constexpr bool IsCp437WordCharacter(char32_t code) {
  return code >= 64 && code <= 127;
}

// The same test for a byte of a CP437 text.
constexpr bool IsCp437WordByte(char byte) {
  return IsCp437WordCharacter(static_cast<uint8_t>(byte));
}
