#include "text/glyphs.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

namespace {

TEST(Glyphs, BytesShowAsTheirCodePage437Pictures) {
  struct {
    uint8_t byte;
    char32_t glyph;
    const char* utf8;
  } const cases[] = {
      {0, U' ', " "},        {1, U'☺', "\u263a"},        {9, U'○', "\u25cb"},
      {13, U'♪', "\u266a"},  {24, U'↑', "\u2191"},       {25, U'↓', "\u2193"},
      {26, U'→', "\u2192"},  {27, U'←', "\u2190"},       {65, U'A', "A"},
      {127, U'⌂', "\u2302"}, {128, U'Ç', "\u00c7"},      {158, U'₧', "\u20a7"},
      {176, U'░', "\u2591"}, {179, U'│', "\u2502"},      {196, U'─', "\u2500"},
      {205, U'═', "\u2550"}, {219, U'█', "\u2588"},      {224, U'α', "\u03b1"},
      {254, U'■', "\u25a0"}, {255, U'\u00a0', "\u00a0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GlyphOf(c.byte), c.glyph) << int{c.byte};
    EXPECT_EQ(GlyphText(c.byte, true), c.utf8) << int{c.byte};
  }
}

// A slip in the table (a glyph given twice, an entry left out) shows as a
// repeated code point; only 0 and the blank share one.
TEST(Glyphs, EveryByteButZeroHasAGlyphOfItsOwn) {
  std::set<char32_t> seen;
  for (int byte = 1; byte < 256; ++byte) {
    char32_t glyph = GlyphOf(static_cast<uint8_t>(byte));
    EXPECT_TRUE(seen.insert(glyph).second)
        << "byte " << byte << " repeats U+" << std::hex << static_cast<uint32_t>(glyph);
    if (byte >= 32 && byte < 127) {
      EXPECT_EQ(glyph, static_cast<char32_t>(byte)) << byte;
    }
  }
}

TEST(Glyphs, GlyphStandInsArePrintableAndLookLikeTheGlyph) {
  for (int byte = 0; byte < 256; ++byte) {
    char standIn = GlyphStandIn(static_cast<uint8_t>(byte));
    EXPECT_GE(standIn, ' ') << byte;
    EXPECT_LE(standIn, '~') << byte;
    EXPECT_EQ(GlyphText(static_cast<uint8_t>(byte), false), std::string(1, standIn));
    if (byte >= 32 && byte < 127) {
      EXPECT_EQ(standIn, static_cast<char>(byte));
    }
  }
  const std::pair<uint8_t, char> shapes[] = {
      {0, ' '},   {24, '^'},  {25, 'v'},  {26, '>'},  {27, '<'},  {130, 'e'}, {176, '#'},
      {179, '|'}, {196, '-'}, {205, '='}, {218, '+'}, {219, '#'}, {224, 'a'}, {255, ' '}};
  for (const auto& [byte, standIn] : shapes) EXPECT_EQ(GlyphStandIn(byte), standIn) << int{byte};
}

// The way back from a glyph to its byte, which typed characters and the
// stand-ins of Unicode characters take: every byte from 1 on is found
// again from its glyph, the blank as 32, and a character that the code
// page lacks as none.
TEST(Glyphs, EveryGlyphLeadsBackToItsByte) {
  for (int byte = 1; byte < 256; ++byte) {
    const char32_t glyph = GlyphOf(static_cast<uint8_t>(byte));
    EXPECT_EQ(Cp437ByteFor(glyph), std::optional<uint8_t>(static_cast<uint8_t>(byte))) << byte;
    EXPECT_EQ(CharacterStandIn(glyph), GlyphStandIn(static_cast<uint8_t>(byte))) << byte;
  }
  EXPECT_EQ(Cp437ByteFor(U' '), std::optional<uint8_t>(32));
  for (char32_t code : {U'漢', U'€', U'Ā', char32_t{0}, char32_t{0x80}, char32_t{0x2028}}) {
    EXPECT_EQ(Cp437ByteFor(code), std::nullopt) << std::hex << static_cast<uint32_t>(code);
  }
}

}  // namespace
