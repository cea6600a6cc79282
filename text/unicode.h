#pragma once
// What the programs need to know of Unicode characters: how UTF-8 decodes,
// how wide a character is on screen, its simple case folding, whether it
// belongs to a word, and a plain ASCII stand-in. The Unicode data come from
// utf8proc, which only unicode.cpp includes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A byte that starts no valid UTF-8 sequence is a character of its own,
// shown as U+FFFD and matched only by "?"; its code lies outside Unicode so
// that it never equals a typed character, not even U+FFFD.
constexpr char32_t kBadByte = 0x110000;
constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr char32_t kByteOrderMark = 0xFEFF;

struct Decoded {
  char32_t code;
  uint8_t length;  // 1 to 4 bytes
};

// The character that starts at bytes[0] (size >= 1): a valid sequence, or
// kBadByte for the one byte that starts none.
Decoded DecodeUtf8(const char* bytes, size_t size);
// For what reads UTF-8 a byte at a time (keys, a filter of a stream):
// the byte continues a sequence (10xxxxxx), and the length of the sequence
// that a lead byte starts (1 for ASCII and for a byte that starts no longer
// sequence). Only DecodeUtf8 says whether the bytes so gathered make a
// character.
constexpr bool IsUtf8Continuation(uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}
constexpr size_t Utf8SequenceLength(uint8_t lead) {
  return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}
// The UTF-8 bytes of code (which must be a Unicode scalar value) at out,
// which has room for four; returns how many.
size_t EncodeUtf8(char32_t code, char* out);
void AppendUtf8(std::string& text, char32_t code);

// Cells on screen: 2 for wide (East Asian) characters, 0 for combining
// marks and other characters that take no room, 1 for the rest.
int CharacterWidth(char32_t code);
// A combining mark (categories Mn, Mc, Me) joins the character before it.
bool IsCombiningMark(char32_t code);
// A letter or a mark (categories L and M).
bool IsLetterOrMark(char32_t code);
// A character of a word in a Unicode text: a letter, a mark or a number
// (categories L, M and N). Every other character (punctuation, symbols,
// blanks, controls, a byte that is no character) ends a word.
bool IsWordCharacter(char32_t code);
// A letter or a number (categories L and N), the test of the glyphs that
// make the words of a CP437 text, which has no combining marks.
bool IsLetterOrNumber(char32_t code);
// A character that the screen shows as U+FFFD, since it must not reach a
// terminal as it is and the reader is to see that it is there: the C1
// controls, the direction embeddings, overrides and isolates (which turn
// the order of what follows them round), the line and paragraph
// separators. The other format characters, the soft hyphen excepted, take
// no room and are left out of the row.
bool ShowsAsReplacement(char32_t code);
// A character that a name shown to people must not hold as it is, since a
// terminal would take it as a control or not show it: a control (category
// Cc: C0, DEL and C1), a format character (Cf: the zero-width spaces and
// joiners, the direction marks, embeddings, overrides and isolates, the
// byte-order mark, the tag characters, the soft hyphen), the line or the
// paragraph separator (Zl, Zp). Unlike a text on the screen, a name must
// show every character it holds, so that two names that look alike can be
// told apart.
bool IsControlOrFormat(char32_t code);
// Simple case folding: one character to one character, so "É" and "é"
// compare equal and the dotless "ı" stays itself.
char32_t SimpleFold(char32_t code);
// The printable ASCII character (32 to 126) that stands in for a Unicode
// character by what the Unicode data say of it alone: the base letter of an
// accented one, a blank for a space, a hyphen for a dash, a quote for a
// quotation mark, else "?".
char UnicodeBaseStandIn(char32_t code);

// The number of bytes from the start of text that are valid UTF-8, up to
// the first byte that starts no valid sequence (the whole text when it is
// valid). A sequence cut short by the end of text counts as invalid.
size_t ValidUtf8Prefix(const char* text, size_t size);

// A character of a text and its simple case folding as UTF-8 bytes, for a
// search that compares folded bytes: a byte that is no character folds to
// the byte 0xFF, which no folded character holds.
struct FoldedCharacter {
  uint8_t length;        // of the character in the text
  uint8_t foldedLength;  // 1 to 4
  char folded[4];
};
// The character that starts at bytes[0] (size >= 1) of a UTF-8 text.
FoldedCharacter FoldUtf8At(const char* bytes, size_t size);
// The character of a Latin-1 byte (read as Windows-1252, windows_1252.h).
FoldedCharacter FoldLatin1(uint8_t byte);

// The form in which headings are sorted: the UTF-8 text with its case
// folded in full and its accents and other marks removed (compatibility
// decomposition, so "ﬁ" sorts as "fi" and "É" as "e"). Bytes that are no
// valid UTF-8 are kept as they are.
std::string SortingFold(std::string_view utf8);
