#pragma once
// How the bytes of a text make characters. CP437 is the PC's own: every
// byte is a character and a glyph, only a to z fold, and the bytes whose
// glyph is a letter or a digit make words. UTF-8 and Latin-1 texts are read as Unicode characters:
// their widths on screen, their simple case folding and their categories
// (letters, marks and numbers make words) decide how they show, compare
// and make words.
//
// Line ends are bytes in every encoding, so lines, pages and blocks (and
// the index files that hold them) are the same whatever the encoding.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/unicode.h"

enum class EncodingKind : uint8_t { kCp437, kUtf8, kLatin1 };
// What the command line asks for: one of the encodings, or the one that
// the text itself shows (auto).
enum class EncodingChoice : uint8_t { kAuto, kCp437, kUtf8, kLatin1 };

// "auto", "cp437", "utf-8" (or "utf8") and "latin1" (or "latin-1",
// "iso-8859-1"), in any case.
std::optional<EncodingChoice> ParseEncodingChoice(std::string_view name);
// "cp437", "utf-8", "latin1".
std::string_view EncodingName(EncodingKind kind);

// How many bytes of the text's start the choice of auto looks at.
constexpr size_t kEncodingSampleBytes = size_t{1} << 20;
// UTF-8 when the text starts with a byte-order mark, or when the sample is
// valid UTF-8 and holds a byte of 128 or more; a sequence cut short by the
// end of the sample is fine when the text goes on past it (cutAtEnd). Else
// Latin-1 when LooksLikeLatin1, and CP437 otherwise: a text of plain ASCII
// is read exactly as the PC reads it.
EncodingKind DetectEncoding(std::string_view sample, bool cutAtEnd);
// Whether the bytes of 128 and above of a text that is not UTF-8 are used
// as Latin-1 letters inside words (192 to 255 but the multiplication and
// division signs, next to an ASCII letter) and as Windows-1252's
// characters where the PC's glyphs never stand (the apostrophe and š
// between two small ASCII letters, œ and ž next to an ASCII letter, the en
// and em dashes between two blanks) more often than as the PC's (its
// letters of 128 to 165 next to an ASCII letter, leaving out those that
// Windows-1252 has as quotation marks, dashes and the ellipsis, and its
// box drawing, blocks and signs of 176 to 223 and 240 to 254 with no
// ASCII letter next to them, those of 192 to 223 only next to another
// byte of 128 or above). Valid UTF-8 sequences are passed over.
bool LooksLikeLatin1(std::string_view sample);
EncodingKind ResolveEncoding(EncodingChoice choice, std::string_view sample, bool cutAtEnd);
// The same for a text that comes through a pipe, the output of the
// programs of a Linux system: UTF-8 also when the sample is plain ASCII,
// so that what follows it shows right; CP437 only when the sample holds
// bytes that make it no UTF-8.
EncodingKind DetectPipedEncoding(std::string_view sample, bool cutAtEnd);
// The text starts with the UTF-8 byte-order mark.
bool StartsWithByteOrderMark(std::string_view text);
constexpr size_t kByteOrderMarkLength = 3;

class TextEncoding {
 public:
  virtual ~TextEncoding() = default;
  virtual EncodingKind Kind() const = 0;
  // The character that starts at bytes[0] (size >= 1). In CP437 its code
  // is the byte itself.
  virtual Decoded Next(const char* bytes, size_t size) const = 0;
  // The bytes of a typed character (a Unicode code) in this encoding, or
  // nothing when the encoding has no such character.
  virtual std::optional<std::string> Encode(char32_t code) const = 0;
  // The folded form that comparisons without regard to case use.
  virtual char32_t Fold(char32_t code) const = 0;
  // Whether the character belongs to a word, for the whole-word test.
  virtual bool InWord(char32_t code) const = 0;
  // The characters are Unicode (UTF-8, Latin-1), not PC glyph bytes.
  bool IsUnicode() const { return Kind() != EncodingKind::kCp437; }
};

const TextEncoding& EncodingFor(EncodingKind kind);

// The characters of a text, decoded in the encoding, one after another.
template <typename Visit>
void ForEachCharacter(const TextEncoding& encoding, std::string_view text, Visit&& visit) {
  size_t pos = 0;
  while (pos < text.size()) {
    const Decoded character = encoding.Next(text.data() + pos, text.size() - pos);
    visit(character.code, pos, static_cast<size_t>(character.length));
    pos += character.length;
  }
}

// How many characters the text holds.
size_t CountCharacters(const TextEncoding& encoding, std::string_view text);
