// The one file that knows utf8proc.

#include "text/unicode.h"

#include <utf8proc.h>

#include <array>
#include <cstdlib>
#include <cstring>

#include "text/ascii.h"
#include "text/windows_1252.h"

namespace {

const utf8proc_uint8_t* Bytes(const char* text) {
  return reinterpret_cast<const utf8proc_uint8_t*>(text);
}

// The full case folding of code, as utf8proc gives it; returns how many
// characters it has (up to the room in out).
int FullFold(char32_t code, std::array<utf8proc_int32_t, 8>& out) {
  int boundary = 0;
  utf8proc_ssize_t n = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(code), out.data(),
                                               static_cast<utf8proc_ssize_t>(out.size()),
                                               UTF8PROC_CASEFOLD, &boundary);
  return n < 0 ? 0 : static_cast<int>(n);
}

char32_t ComputeSimpleFold(char32_t code) {
  std::array<utf8proc_int32_t, 8> folded{};
  const int n = FullFold(code, folded);
  if (n == 1) return static_cast<char32_t>(folded[0]);
  if (n == 0) return code;
  // A character whose full folding is longer than one character (the
  // German sharp s, Greek letters with a subscript iota, the dotted
  // capital I) folds simply to its lower case only where that lower case
  // folds in full the same way; otherwise it stays itself, as the dotted
  // capital I does.
  const char32_t lower =
      static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(code)));
  if (lower == code) return code;
  std::array<utf8proc_int32_t, 8> lowerFolded{};
  const int m = FullFold(lower, lowerFolded);
  return m == n && lowerFolded == folded ? lower : code;
}

}  // namespace

Decoded DecodeUtf8(const char* bytes, size_t size) {
  const uint8_t first = static_cast<uint8_t>(bytes[0]);
  if (first < 0x80) return {first, 1};
  // Two- and three-byte sequences, the characters of most texts, are
  // decoded here; every other lead, and every sequence that is not valid
  // UTF-8 (overlong, a surrogate, a continuation missing), is left to
  // utf8proc.
  auto continuation = [&](size_t i) {
    return i < size && (static_cast<uint8_t>(bytes[i]) & 0xC0) == 0x80;
  };
  if (first >= 0xC2 && first <= 0xDF && continuation(1)) {
    return {static_cast<char32_t>((first & 0x1F) << 6 | (static_cast<uint8_t>(bytes[1]) & 0x3F)),
            2};
  }
  if (first >= 0xE0 && first <= 0xEF && continuation(1) && continuation(2)) {
    const char32_t code =
        static_cast<char32_t>((first & 0x0F) << 12 | (static_cast<uint8_t>(bytes[1]) & 0x3F) << 6 |
                              (static_cast<uint8_t>(bytes[2]) & 0x3F));
    if (code >= 0x800 && (code < 0xD800 || code > 0xDFFF)) return {code, 3};
  }
  utf8proc_int32_t code = -1;
  const utf8proc_ssize_t length =
      utf8proc_iterate(Bytes(bytes), static_cast<utf8proc_ssize_t>(size < 4 ? size : 4), &code);
  if (length <= 0 || code < 0) return {kBadByte, 1};
  return {static_cast<char32_t>(code), static_cast<uint8_t>(length)};
}

size_t EncodeUtf8(char32_t code, char* out) {
  return static_cast<size_t>(utf8proc_encode_char(static_cast<utf8proc_int32_t>(code),
                                                  reinterpret_cast<utf8proc_uint8_t*>(out)));
}

void AppendUtf8(std::string& text, char32_t code) {
  char bytes[4];
  text.append(bytes, EncodeUtf8(code, bytes));
}

int CharacterWidth(char32_t code) {
  if (code < 0x80) return code >= 0x20 && code < 0x7F ? 1 : 0;
  if (code >= kBadByte) return 1;
  return utf8proc_charwidth(static_cast<utf8proc_int32_t>(code));
}

bool IsCombiningMark(char32_t code) {
  if (code < 0x300 || code >= kBadByte) return false;
  const utf8proc_category_t category = utf8proc_category(static_cast<utf8proc_int32_t>(code));
  return category == UTF8PROC_CATEGORY_MN || category == UTF8PROC_CATEGORY_MC ||
         category == UTF8PROC_CATEGORY_ME;
}

namespace {

bool ComputeLetterOrMark(char32_t code) {
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(code))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME:
      return true;
    default:
      return false;
  }
}

}  // namespace

namespace {

// The first plane's answers to a test of categories, kept as they are
// worked out, two bits a character (worked out, and the answer), since the
// word tests ask for the same few characters millions of times.
template <bool (*kCompute)(char32_t)>
bool CachedTest(char32_t code) {
  static std::array<uint8_t, 0x10000 / 4> known{};
  if (code >= 0x10000) return kCompute(code);
  uint8_t& entry = known[code / 4];
  const unsigned shift = (code % 4) * 2;
  if ((entry >> shift & 2) == 0) {
    entry = static_cast<uint8_t>(entry | (kCompute(code) ? 3u : 2u) << shift);
  }
  return (entry >> shift & 1) != 0;
}

bool ComputeWordCharacter(char32_t code) {
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(code))) {
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO:
      return true;
    default:
      return ComputeLetterOrMark(code);
  }
}

bool ComputeLetterOrNumber(char32_t code) {
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(code))) {
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME:
      return false;
    default:
      return ComputeWordCharacter(code);
  }
}

}  // namespace

bool IsLetterOrMark(char32_t code) {
  if (code >= kBadByte) return false;
  return CachedTest<ComputeLetterOrMark>(code);
}

bool IsWordCharacter(char32_t code) {
  if (code >= kBadByte) return false;
  return CachedTest<ComputeWordCharacter>(code);
}

bool IsLetterOrNumber(char32_t code) {
  if (code >= kBadByte) return false;
  return ComputeLetterOrNumber(code);
}

bool ShowsAsReplacement(char32_t code) {
  if (code < 0x80 || code >= kBadByte) return false;
  const utf8proc_property_t* property = utf8proc_get_property(static_cast<utf8proc_int32_t>(code));
  switch (property->category) {
    case UTF8PROC_CATEGORY_CC:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
      return true;
    default:
      break;
  }
  switch (property->bidi_class) {
    case UTF8PROC_BIDI_CLASS_LRE:
    case UTF8PROC_BIDI_CLASS_LRO:
    case UTF8PROC_BIDI_CLASS_RLE:
    case UTF8PROC_BIDI_CLASS_RLO:
    case UTF8PROC_BIDI_CLASS_PDF:
    case UTF8PROC_BIDI_CLASS_LRI:
    case UTF8PROC_BIDI_CLASS_RLI:
    case UTF8PROC_BIDI_CLASS_FSI:
    case UTF8PROC_BIDI_CLASS_PDI:
      return true;
    default:
      return false;
  }
}

bool IsControlOrFormat(char32_t code) {
  if (code >= kBadByte) return false;
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(code))) {
    case UTF8PROC_CATEGORY_CC:
    case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
      return true;
    default:
      return false;
  }
}

char32_t SimpleFold(char32_t code) {
  if (code < 0x80) return AsciiLower(code);
  if (code >= kBadByte) return code;
  // The texts fold the same few hundred characters over and over: the
  // first plane is kept as it is worked out.
  static std::array<char32_t, 0x10000> known{};
  if (code < known.size()) {
    char32_t& entry = known[code];
    if (entry == 0) entry = ComputeSimpleFold(code);
    return entry;
  }
  return ComputeSimpleFold(code);
}

namespace {

// The folded character as its UTF-8 bytes.
FoldedCharacter Folded(char32_t code, uint8_t length) {
  FoldedCharacter character{length, 0, {}};
  const char32_t folded = SimpleFold(code);
  if (folded < 0x80) {
    character.folded[0] = static_cast<char>(folded);
    character.foldedLength = 1;
  } else {
    character.foldedLength = static_cast<uint8_t>(EncodeUtf8(folded, character.folded));
  }
  return character;
}

}  // namespace

FoldedCharacter FoldUtf8At(const char* bytes, size_t size) {
  const Decoded character = DecodeUtf8(bytes, size);
  if (character.code == kBadByte) return {1, 1, {'\xFF'}};
  if (character.code >= 0x10000) return Folded(character.code, character.length);
  // The folded bytes of the first plane are kept as they are worked out,
  // packed with their count (1 to 3; 0 for not yet) in the low byte.
  static std::array<uint32_t, 0x10000> known{};
  uint32_t& entry = known[character.code];
  if (entry == 0) {
    const FoldedCharacter folded = Folded(character.code, character.length);
    if (folded.foldedLength > 3) return folded;
    entry = folded.foldedLength;
    for (uint8_t i = 0; i < folded.foldedLength; ++i) {
      entry |= static_cast<uint32_t>(static_cast<uint8_t>(folded.folded[i])) << (8 * (i + 1));
    }
  }
  FoldedCharacter folded{character.length, static_cast<uint8_t>(entry & 0xFF), {}};
  for (uint8_t i = 0; i < folded.foldedLength; ++i) {
    folded.folded[i] = static_cast<char>(entry >> (8 * (i + 1)));
  }
  return folded;
}

FoldedCharacter FoldLatin1(uint8_t byte) {
  return Folded(Latin1Character(byte), 1);
}

char UnicodeBaseStandIn(char32_t code) {
  if (code >= 0x20 && code < 0x7F) return static_cast<char>(code);
  if (code >= kBadByte) return '?';
  std::array<utf8proc_int32_t, 8> parts{};
  int boundary = 0;
  const utf8proc_ssize_t n = utf8proc_decompose_char(
      static_cast<utf8proc_int32_t>(code), parts.data(),
      static_cast<utf8proc_ssize_t>(parts.size()),
      static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_COMPAT), &boundary);
  if (n >= 1 && n <= static_cast<utf8proc_ssize_t>(parts.size()) && parts[0] >= 0x20 &&
      parts[0] < 0x7F) {
    return static_cast<char>(parts[0]);
  }
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(code))) {
    case UTF8PROC_CATEGORY_ZS:
      return ' ';
    case UTF8PROC_CATEGORY_PD:
      return '-';
    case UTF8PROC_CATEGORY_PI:
    case UTF8PROC_CATEGORY_PF:
      // The single quotation marks, the apostrophe among them, stand in as
      // the apostrophe; the others as the double quote.
      return (code >= 0x2018 && code <= 0x201B) || code == 0x2039 || code == 0x203A ? '\'' : '"';
    default:
      return '?';
  }
}

size_t ValidUtf8Prefix(const char* text, size_t size) {
  size_t pos = 0;
  while (pos < size) {
    // The encoding's choice looks at a megabyte of mostly plain ASCII:
    // eight bytes at a time while none has its top bit set.
    uint64_t eight;
    if (pos + sizeof eight <= size) {
      std::memcpy(&eight, text + pos, sizeof eight);
      if ((eight & 0x8080808080808080u) == 0) {
        pos += sizeof eight;
        continue;
      }
    }
    if (static_cast<uint8_t>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const Decoded next = DecodeUtf8(text + pos, size - pos);
    if (next.code == kBadByte) break;
    pos += next.length;
  }
  return pos;
}

std::string SortingFold(std::string_view utf8) {
  utf8proc_uint8_t* mapped = nullptr;
  const utf8proc_ssize_t length =
      utf8proc_map(Bytes(utf8.data()), static_cast<utf8proc_ssize_t>(utf8.size()), &mapped,
                   static_cast<utf8proc_option_t>(UTF8PROC_COMPAT | UTF8PROC_DECOMPOSE |
                                                  UTF8PROC_CASEFOLD | UTF8PROC_STRIPMARK));
  if (length < 0) {
    std::free(mapped);
    return std::string(utf8);
  }
  std::string folded(reinterpret_cast<const char*>(mapped), static_cast<size_t>(length));
  std::free(mapped);
  return folded;
}
