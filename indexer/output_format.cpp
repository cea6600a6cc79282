// JSON strings, TSV fields and page lists for the reports.

#include "indexer/output_format.h"

#include <charconv>

#include "text/glyphs.h"
#include "text/unicode.h"
#include "text/windows_1252.h"

namespace {

// Builds report text by appending to a string the caller owns, so the parts of a line can be
// written one after another. JSON text takes two steps: the bytes are first turned into UTF-8 by
// their encoding, then decoded again one character at a time and escaped. TSV fields are escaped
// byte by byte with no conversion, and page lists are written straight from their numbers.
void AppendJsonCharacter(std::string& out, char32_t code) {
  switch (code) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default:
      break;
  }
  if (code < 0x20) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\u00";
    out += kHex[code >> 4];
    out += kHex[code & 0xF];
    return;
  }
  AppendUtf8(out, code);
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view bytes, EncodingKind encoding) {
  // The PC shows its bytes from 127 up as its glyphs; the control codes
  // below 32 are escaped as the codes they are.
  const std::string utf8 = ToUtf8(bytes, encoding);
  out += '"';
  size_t pos = 0;
  // ToUtf8 has already put U+FFFD for bytes that are no character, so this loop decodes only what
  // AppendUtf8 wrote.
  while (pos < utf8.size()) {
    const Decoded decoded = DecodeUtf8(utf8.data() + pos, utf8.size() - pos);
    AppendJsonCharacter(out, decoded.code);
    pos += decoded.length;
  }
  out += '"';
}

void AppendTsvField(std::string& out, std::string_view bytes) {
  for (char c : bytes) {
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
        break;
    }
  }
}

void AppendJsonPages(std::string& out, const std::vector<int64_t>& pages) {
  out += '[';
  char digits[24];
  for (size_t i = 0; i < pages.size(); ++i) {
    if (i > 0) out += ", ";
    // to_chars writes no closing zero, so the length comes from the pointer it returns; 24 bytes
    // hold the 19 digits and sign of an int64_t.
    out.append(digits, std::to_chars(digits, digits + sizeof digits, pages[i]).ptr);
  }
  out += ']';
}

void AppendPageText(std::string& out, const std::vector<int64_t>& pages, bool ranges,
                    const RangeStyle& style) {
  for (size_t i = 0; i < pages.size();) {
    // With ranges set, the pages 3, 4, 5, 9 give two entries: last stops at index 2, and the next
    // turn starts at index 3.
    size_t last = i;
    if (ranges) {
      while (last + 1 < pages.size() && pages[last + 1] == pages[last] + 1) ++last;
    }
    if (i > 0) out += ", ";
    AppendRange(out, pages[i], pages[last], style);
    i = last + 1;
  }
}

std::string ToUtf8(std::string_view bytes, EncodingKind encoding) {
  std::string out;
  size_t pos = 0;
  while (pos < bytes.size()) {
    const auto byte = static_cast<uint8_t>(bytes[pos]);
    char32_t code = byte;
    size_t length = 1;
    if (encoding == EncodingKind::kUtf8) {
      const Decoded decoded = DecodeUtf8(bytes.data() + pos, bytes.size() - pos);
      code = decoded.code == kBadByte ? kReplacementCharacter : decoded.code;
      length = decoded.length;
    } else if (encoding == EncodingKind::kCp437 && byte >= 0x7F) {
      code = GlyphOf(byte);
    } else if (encoding == EncodingKind::kLatin1) {
      code = Latin1Character(byte);
    }
    AppendUtf8(out, code);
    pos += length;
  }
  return out;
}
