#pragma once
// The ASCII letters and their two cases. Only a to z and A to Z change:
// every other byte or code, a letter of another script among them, is
// left as it is, so these are safe on the bytes of any encoding.
//
// The two cases are folded for different ends: the PC's own comparisons
// (the word list, the CP437 text, the typed pattern) go to capitals, as
// Concord writes its words; Unicode's simple case folding, which the
// UTF-8 and Latin-1 texts use, goes to small letters.

template <typename Character>
constexpr bool IsAsciiLetter(Character c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

template <typename Character>
constexpr Character AsciiUpper(Character c) {
  return c >= 'a' && c <= 'z' ? static_cast<Character>(c - ('a' - 'A')) : c;
}

template <typename Character>
constexpr Character AsciiLower(Character c) {
  return c >= 'A' && c <= 'Z' ? static_cast<Character>(c + ('a' - 'A')) : c;
}
