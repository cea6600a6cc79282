#pragma once
// Which characters of the PC belong to a word: the bytes whose code page
// 437 glyph is a letter or a digit (the Unicode categories L and N of the
// glyph), that is the ASCII letters and digits, the PC's accented letters,
// its Greek letters such as alpha and sharp s, and its few number signs
// (the fractions, the superscript two). Every other byte (punctuation,
// symbols, box drawing, blanks, controls) ends a word. Inline, since the
// whole-word test of a search runs it for every match; the table behind
// it is worked out once, from the glyph table and the Unicode data.

#include <array>
#include <cstdint>

// The 256 answers, made on first use (word_bytes.cpp).
const std::array<bool, 256>& Cp437WordTable();

inline bool IsCp437WordCharacter(char32_t code) {
  return code < 256 && Cp437WordTable()[code];
}

// The same test for a byte of a CP437 text.
inline bool IsCp437WordByte(char byte) {
  return Cp437WordTable()[static_cast<uint8_t>(byte)];
}
