#include "text/text_encoding.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "text/ascii.h"
#include "text/glyphs.h"
#include "text/windows_1252.h"
#include "text/word_bytes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

class Cp437Encoding : public TextEncoding {
 public:
  EncodingKind Kind() const override { return EncodingKind::kCp437; }
  Decoded Next(const char* bytes, size_t) const override {
    return {static_cast<uint8_t>(bytes[0]), 1};
  }
  std::optional<std::string> Encode(char32_t code) const override {
    std::optional<uint8_t> byte = Cp437ByteFor(code);
    if (!byte) return std::nullopt;
    return std::string(1, static_cast<char>(*byte));
  }
  char32_t Fold(char32_t code) const override { return AsciiUpper(code); }
  bool InWord(char32_t code) const override { return IsCp437WordCharacter(code); }
};

// What UTF-8 and Latin-1 share: Unicode characters, whose letters, marks
// and numbers make words.
class UnicodeEncoding : public TextEncoding {
 public:
  char32_t Fold(char32_t code) const override { return SimpleFold(code); }
  bool InWord(char32_t code) const override {
    if (code < 0x80) return IsCp437WordCharacter(code);
    return IsWordCharacter(code);
  }
};

class Utf8Encoding : public UnicodeEncoding {
 public:
  EncodingKind Kind() const override { return EncodingKind::kUtf8; }
  Decoded Next(const char* bytes, size_t size) const override { return DecodeUtf8(bytes, size); }
  std::optional<std::string> Encode(char32_t code) const override {
    if (code >= kBadByte) return std::nullopt;
    std::string bytes;
    AppendUtf8(bytes, code);
    return bytes;
  }
};

class Latin1Encoding : public UnicodeEncoding {
 public:
  EncodingKind Kind() const override { return EncodingKind::kLatin1; }
  Decoded Next(const char* bytes, size_t) const override {
    return {Latin1Character(static_cast<uint8_t>(bytes[0])), 1};
  }
  std::optional<std::string> Encode(char32_t code) const override {
    const std::optional<uint8_t> byte = Latin1ByteFor(code);
    if (!byte) return std::nullopt;
    return std::string(1, static_cast<char>(*byte));
  }
};

// Whether any byte of the sample is 128 or more: the top bits of 64 bytes
// at a time gathered in a register, since the sample is a megabyte.
bool HoldsHighByte(std::string_view sample) {
  size_t pos = 0;
#if defined(__SSE2__)
  const char* bytes = sample.data();
  for (; pos + 64 <= sample.size(); pos += 64) {
    auto load = [&](size_t at) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + pos + at));
    };
    const __m128i any =
        _mm_or_si128(_mm_or_si128(load(0), load(16)), _mm_or_si128(load(32), load(48)));
    if (_mm_movemask_epi8(any) != 0) return true;
  }
#endif
  for (uint64_t eight; pos + sizeof eight <= sample.size(); pos += sizeof eight) {
    std::memcpy(&eight, sample.data() + pos, sizeof eight);
    if ((eight & 0x8080808080808080u) != 0) return true;
  }
  return std::any_of(sample.begin() + static_cast<std::ptrdiff_t>(pos), sample.end(),
                     [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
}

bool IsAsciiLetter(uint8_t byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

// The Latin-1 letters of 192 to 255: all but the multiplication and the
// division signs.
bool IsLatin1HighLetter(uint8_t byte) {
  return byte >= 0xC0 && byte != 0xD7 && byte != 0xF7;
}

// The PC's letters of 128 to 165 but those that Windows-1252 has as
// quotation marks, dashes and the ellipsis, which are as likely next to a
// word there.
bool IsPcLetterOnly(uint8_t byte) {
  if (byte < 0x80 || byte > 0xA5 || byte == 0x85) return false;
  return byte < 0x91 || byte > 0x97 || byte == 0x95;
}

bool IsAsciiSmallLetter(uint8_t byte) {
  return byte >= 'a' && byte <= 'z';
}

// Windows-1252's characters of 128 to 159 where they stand as that
// encoding puts them and the PC's glyphs of the same bytes never stand:
// the apostrophe (’) and š between two small letters, where the PC has
// its capitals Æ and Ü; œ and ž next to a letter, where it has the pound
// and the peseta signs; the en and em dashes alone between blanks, where
// it has û and ù, which are no word by themselves.
bool IsWindows1252Use(uint8_t byte, uint8_t before, uint8_t after) {
  switch (byte) {
    case 0x92:
    case 0x9A:
      return IsAsciiSmallLetter(before) && IsAsciiSmallLetter(after);
    case 0x9C:
    case 0x9E:
      return IsAsciiLetter(before) || IsAsciiLetter(after);
    case 0x96:
    case 0x97:
      return before == ' ' && after == ' ';
    default:
      return false;
  }
}

// The PC's box drawing, blocks and signs: 176 to 223 and 240 to 254.
bool IsPcDrawing(uint8_t byte) {
  return (byte >= 0xB0 && byte <= 0xDF) || (byte >= 0xF0 && byte <= 0xFE);
}

}  // namespace

bool LooksLikeLatin1(std::string_view sample) {
  // Each byte of 128 and above is a hint by what stands next to it: a
  // Latin-1 letter next to an ASCII letter is a letter inside a word, and
  // so is one of Windows-1252's characters where only that encoding puts
  // it; a PC letter there is the PC's; a PC drawing with no ASCII letter next
  // to it is a line or a box. The hints that are more decide; a tie
  // stays with the PC. A valid UTF-8 sequence of a text that is not all
  // UTF-8 is no hint: a Latin-1 text seldom has one, and a UTF-8 text with
  // a stray byte is no Latin-1 text.
  int64_t latin1 = 0;
  int64_t pc = 0;
  const size_t size = sample.size();
  for (size_t at = 0; at < size; ++at) {
    const uint8_t byte = static_cast<uint8_t>(sample[at]);
    if (byte < 0x80) continue;
    const Decoded utf8 = DecodeUtf8(sample.data() + at, size - at);
    if (utf8.code != kBadByte) {
      at += utf8.length - 1;
      continue;
    }
    const uint8_t before = at > 0 ? static_cast<uint8_t>(sample[at - 1]) : '\n';
    const uint8_t after = at + 1 < size ? static_cast<uint8_t>(sample[at + 1]) : '\n';
    const bool letterNext = IsAsciiLetter(before) || IsAsciiLetter(after);
    if ((letterNext && IsLatin1HighLetter(byte)) || IsWindows1252Use(byte, before, after)) {
      ++latin1;
    } else if (letterNext && IsPcLetterOnly(byte)) {
      ++pc;
    } else if (!letterNext && IsPcDrawing(byte)) {
      // The drawings of 192 to 223 are Latin-1's capitals too: alone
      // between blanks such a byte may be either, in a run only the PC's.
      const bool highNext = before >= 0x80 || after >= 0x80;
      if (!IsLatin1HighLetter(byte) || highNext) ++pc;
    }
  }
  return latin1 > pc;
}

std::optional<EncodingChoice> ParseEncodingChoice(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), AsciiLower<char>);
  if (lower == "auto") return EncodingChoice::kAuto;
  if (lower == "cp437") return EncodingChoice::kCp437;
  if (lower == "utf-8" || lower == "utf8") return EncodingChoice::kUtf8;
  if (lower == "latin1" || lower == "latin-1" || lower == "iso-8859-1") {
    return EncodingChoice::kLatin1;
  }
  return std::nullopt;
}

std::string_view EncodingName(EncodingKind kind) {
  switch (kind) {
    case EncodingKind::kUtf8:
      return "utf-8";
    case EncodingKind::kLatin1:
      return "latin1";
    default:
      return "cp437";
  }
}

bool StartsWithByteOrderMark(std::string_view text) {
  return text.starts_with("\xEF\xBB\xBF");
}

EncodingKind DetectEncoding(std::string_view sample, bool cutAtEnd) {
  if (StartsWithByteOrderMark(sample)) return EncodingKind::kUtf8;
  if (!HoldsHighByte(sample)) return EncodingKind::kCp437;
  const size_t valid = ValidUtf8Prefix(sample.data(), sample.size());
  if (valid == sample.size()) return EncodingKind::kUtf8;
  // The sample may end in the middle of a sequence that the text goes on
  // with: what is left must be the start of one, three bytes at most.
  const EncodingKind notUtf8 =
      LooksLikeLatin1(sample) ? EncodingKind::kLatin1 : EncodingKind::kCp437;
  if (!cutAtEnd || sample.size() - valid > 3) return notUtf8;
  const std::string_view rest = sample.substr(valid);
  const uint8_t lead = static_cast<uint8_t>(rest[0]);
  const size_t wanted = Utf8SequenceLength(lead);
  if (wanted <= rest.size()) return notUtf8;
  // Completed with the smallest continuation bytes, it must decode.
  std::string completed(rest);
  while (completed.size() < wanted) completed.push_back('\x80');
  const bool decodes = DecodeUtf8(completed.data(), completed.size()).code != kBadByte;
  // Some leads allow only part of the continuation range after them
  // (E0, ED, F0, F4); try the largest ones too.
  std::string high(rest);
  while (high.size() < wanted) high.push_back('\xBF');
  const bool decodesHigh = DecodeUtf8(high.data(), high.size()).code != kBadByte;
  return decodes || decodesHigh ? EncodingKind::kUtf8 : notUtf8;
}

EncodingKind DetectPipedEncoding(std::string_view sample, bool cutAtEnd) {
  const bool anyHigh = std::any_of(sample.begin(), sample.end(),
                                   [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
  return anyHigh ? DetectEncoding(sample, cutAtEnd) : EncodingKind::kUtf8;
}

EncodingKind ResolveEncoding(EncodingChoice choice, std::string_view sample, bool cutAtEnd) {
  switch (choice) {
    case EncodingChoice::kCp437:
      return EncodingKind::kCp437;
    case EncodingChoice::kUtf8:
      return EncodingKind::kUtf8;
    case EncodingChoice::kLatin1:
      return EncodingKind::kLatin1;
    default:
      return DetectEncoding(sample, cutAtEnd);
  }
}

const TextEncoding& EncodingFor(EncodingKind kind) {
  static const Cp437Encoding cp437;
  static const Utf8Encoding utf8;
  static const Latin1Encoding latin1;
  switch (kind) {
    case EncodingKind::kUtf8:
      return utf8;
    case EncodingKind::kLatin1:
      return latin1;
    default:
      return cp437;
  }
}

size_t CountCharacters(const TextEncoding& encoding, std::string_view text) {
  size_t count = 0;
  ForEachCharacter(encoding, text, [&](char32_t, size_t, size_t) { ++count; });
  return count;
}
