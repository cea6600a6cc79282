/*
 * Tabulates, glyph by glyph, the answers that the inline word tests look up.
 */
#include "text/word_bytes.h"

#include "text/glyphs.h"
#include "text/unicode.h"

const std::array<bool, 256>& Cp437WordTable() {
  static const std::array<bool, 256> table = [] {
    std::array<bool, 256> made{};
    // A uint8_t counter would wrap from 255 to 0 and never end.
    for (unsigned byte = 0; byte < 256; ++byte) {
      made[byte] = IsLetterOrNumber(GlyphOf(static_cast<uint8_t>(byte)));
    }
    return made;
  }();
  return table;
}
