#pragma once
// How a screen byte looks on a Linux terminal: its code page 437 glyph where
// the terminal speaks UTF-8, a plain ASCII stand-in where it does not.

#include <cstdint>
#include <optional>
#include <string>

// The Unicode code point of the byte's code page 437 glyph. Byte 0 is an
// empty cell on the PC, so it gives a blank.
char32_t GlyphOf(uint8_t byte);
// The other way: the code page 437 byte whose glyph is the character, or
// nothing. The blank, the ASCII characters and the PC's pictures all have
// one; the blank is byte 32, since byte 0 is not typed.
std::optional<uint8_t> Cp437ByteFor(char32_t code);

// The printable ASCII character (32 to 126) that stands in for the glyph
// of a CP437 byte.
char GlyphStandIn(uint8_t byte);

// The glyph of the byte as UTF-8, or its ASCII stand-in.
std::string GlyphText(uint8_t byte, bool utf8);

// The printable ASCII character that stands in for any Unicode character
// where the terminal cannot show it: the glyph's stand-in when the code
// page has the character (a box-drawing line stands in as - or |), else
// UnicodeBaseStandIn.
char CharacterStandIn(char32_t code);

// The two ASCII characters that stand in for a wide character.
std::string WideStandIn(char32_t code);
