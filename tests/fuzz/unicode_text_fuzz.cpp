// Texts in UTF-8 and Latin-1, whatever their bytes: decoding never reads
// past its bytes and encodes back to them; the fast test of a stretch of
// text (bytes, or folded bytes) agrees with the search on characters; and a
// row laid out on screen keeps its cells whole (a wide character's two
// halves together, nothing that would reach the terminal as a control).
// The input's first byte chooses the encoding, the case mode, the layout's
// start column and tab stop, and the pattern's length; its second where the
// pattern comes from; the rest is the text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/text_screen.h"
#include "fuzz_support.h"
#include "text/text_encoding.h"
#include "text/unicode.h"
#include "text/unicode_search.h"

namespace {

void CheckDecoding(std::string_view text) {
  for (size_t pos = 0; pos < text.size();) {
    const Decoded character = DecodeUtf8(text.data() + pos, text.size() - pos);
    FUZZ_CHECK(character.length >= 1 && character.length <= text.size() - pos);
    if (character.code == kBadByte) {
      FUZZ_CHECK(character.length == 1);
    } else {
      char bytes[4];
      const size_t length = EncodeUtf8(character.code, bytes);
      FUZZ_CHECK(length == character.length);
      FUZZ_CHECK(text.substr(pos, length) == std::string_view(bytes, length));
    }
    pos += character.length;
  }
  FUZZ_CHECK(ValidUtf8Prefix(text.data(), text.size()) <= text.size());
}

void CheckRow(const TextScreen& screen, int row) {
  for (int column = 1; column <= kScreenColumns; ++column) {
    const Cell& cell = screen.At(row, column);
    if (cell.part == CellPart::kWideLeft) {
      FUZZ_CHECK(column < kScreenColumns);
      FUZZ_CHECK(screen.At(row, column + 1).part == CellPart::kWideRight);
    }
    if (cell.part == CellPart::kWideRight) {
      FUZZ_CHECK(column > 1 && screen.At(row, column - 1).part == CellPart::kWideLeft);
    }
    // Unicode cells never hold a control or a direction override; the
    // controls of ASCII are byte cells, shown as the PC's pictures.
    const char32_t code = cell.code;
    FUZZ_CHECK(code == 0 || code >= 0x20);
    FUZZ_CHECK(!(code >= 0x7F && code <= 0x9F));
    FUZZ_CHECK(!ShowsAsReplacement(code) && code != kBadByte);
    for (char32_t mark : cell.marks) FUZZ_CHECK(mark == 0 || IsCombiningMark(mark));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t shape = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
  const EncodingKind kind = (shape & 1) ? EncodingKind::kLatin1 : EncodingKind::kUtf8;
  const TextEncoding& encoding = EncodingFor(kind);
  const bool ignoreCase = (shape & 2) != 0;

  CheckDecoding(text);

  // The pattern: bytes of the text (so that finds are common), or of its
  // own, some of them "?".
  const size_t length = text.empty() ? 0 : (shape >> 4) % (text.size() + 1);
  const size_t from = text.empty() ? 0 : data[1] % text.size();
  std::string pattern(text.substr(from, length));
  if (data[1] & 1) {
    for (size_t i = 0; i < pattern.size(); i += 3) pattern[i] = '?';
  }
  const CharacterPattern characters = MakeCharacterPattern(pattern, encoding, ignoreCase);
  const std::optional<CharacterMatch> found = FindCharacters(text, encoding, characters);
  std::string scratch;
  FUZZ_CHECK(HoldsCharacters(text, encoding, characters, scratch) == found.has_value());
  if (found) {
    FUZZ_CHECK(found->start <= found->end && found->end <= text.size());
    // The characters of the find match the pattern's one by one.
    const CharacterPattern again = MakeCharacterPattern(
        text.substr(found->start, found->end - found->start), encoding, ignoreCase);
    FUZZ_CHECK(again.codes.size() == characters.codes.size());
  }

  TextScreen screen;
  ClearScreen(screen);
  const TextLayout layout{1 + (data[1] >> 2) % 40, (shape & 4) ? 8 : 0};
  ShowTextRow(screen, 3, text, encoding, layout, 23);
  CheckRow(screen, 3);
  PrintTextAt(screen, text.substr(0, 300), encoding, 10, 1 + data[1] % 80, 7);
  for (int row = 10; row <= kScreenRows; ++row) CheckRow(screen, row);
  TeletypeWrite(screen, text.substr(0, 500), encoding);
  for (int row = 1; row <= kScreenRows; ++row) CheckRow(screen, row);
  return 0;
}
