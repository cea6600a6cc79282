#include "text/glyphs.h"

#include <unordered_map>

#include "text/unicode.h"

namespace {

// Code page 437 as the PC draws it, control codes included: on the PC text
// screen every byte is a picture, so a tab is a ring and 24 an arrow.
constexpr char32_t kCodePage437[256] = {
    // 0-31: the pictures the PC shows for the control codes (0 is empty).
    U' ',
    U'☺',
    U'☻',
    U'♥',
    U'♦',
    U'♣',
    U'♠',
    U'•',
    U'◘',
    U'○',
    U'◙',
    U'♂',
    U'♀',
    U'♪',
    U'♫',
    U'☼',
    U'►',
    U'◄',
    U'↕',
    U'‼',
    U'¶',
    U'§',
    U'▬',
    U'↨',
    U'↑',
    U'↓',
    U'→',
    U'←',
    U'∟',
    U'↔',
    U'▲',
    U'▼',
    // 32-126 are ASCII; 127 is a house.
    U' ',
    U'!',
    U'"',
    U'#',
    U'$',
    U'%',
    U'&',
    U'\'',
    U'(',
    U')',
    U'*',
    U'+',
    U',',
    U'-',
    U'.',
    U'/',
    U'0',
    U'1',
    U'2',
    U'3',
    U'4',
    U'5',
    U'6',
    U'7',
    U'8',
    U'9',
    U':',
    U';',
    U'<',
    U'=',
    U'>',
    U'?',
    U'@',
    U'A',
    U'B',
    U'C',
    U'D',
    U'E',
    U'F',
    U'G',
    U'H',
    U'I',
    U'J',
    U'K',
    U'L',
    U'M',
    U'N',
    U'O',
    U'P',
    U'Q',
    U'R',
    U'S',
    U'T',
    U'U',
    U'V',
    U'W',
    U'X',
    U'Y',
    U'Z',
    U'[',
    U'\\',
    U']',
    U'^',
    U'_',
    U'`',
    U'a',
    U'b',
    U'c',
    U'd',
    U'e',
    U'f',
    U'g',
    U'h',
    U'i',
    U'j',
    U'k',
    U'l',
    U'm',
    U'n',
    U'o',
    U'p',
    U'q',
    U'r',
    U's',
    U't',
    U'u',
    U'v',
    U'w',
    U'x',
    U'y',
    U'z',
    U'{',
    U'|',
    U'}',
    U'~',
    U'⌂',
    // 128-175: accented letters, currency and punctuation.
    U'Ç',
    U'ü',
    U'é',
    U'â',
    U'ä',
    U'à',
    U'å',
    U'ç',
    U'ê',
    U'ë',
    U'è',
    U'ï',
    U'î',
    U'ì',
    U'Ä',
    U'Å',
    U'É',
    U'æ',
    U'Æ',
    U'ô',
    U'ö',
    U'ò',
    U'û',
    U'ù',
    U'ÿ',
    U'Ö',
    U'Ü',
    U'¢',
    U'£',
    U'¥',
    U'₧',
    U'ƒ',
    U'á',
    U'í',
    U'ó',
    U'ú',
    U'ñ',
    U'Ñ',
    U'ª',
    U'º',
    U'¿',
    U'⌐',
    U'¬',
    U'½',
    U'¼',
    U'¡',
    U'«',
    U'»',
    // 176-223: shades, box drawing and blocks.
    U'░',
    U'▒',
    U'▓',
    U'│',
    U'┤',
    U'╡',
    U'╢',
    U'╖',
    U'╕',
    U'╣',
    U'║',
    U'╗',
    U'╝',
    U'╜',
    U'╛',
    U'┐',
    U'└',
    U'┴',
    U'┬',
    U'├',
    U'─',
    U'┼',
    U'╞',
    U'╟',
    U'╚',
    U'╔',
    U'╩',
    U'╦',
    U'╠',
    U'═',
    U'╬',
    U'╧',
    U'╨',
    U'╤',
    U'╥',
    U'╙',
    U'╘',
    U'╒',
    U'╓',
    U'╫',
    U'╪',
    U'┘',
    U'┌',
    U'█',
    U'▄',
    U'▌',
    U'▐',
    U'▀',
    // 224-255: Greek letters and mathematics; 255 is a no-break space.
    U'α',
    U'ß',
    U'Γ',
    U'π',
    U'Σ',
    U'σ',
    U'µ',
    U'τ',
    U'Φ',
    U'Θ',
    U'Ω',
    U'δ',
    U'∞',
    U'φ',
    U'ε',
    U'∩',
    U'≡',
    U'±',
    U'≥',
    U'≤',
    U'⌠',
    U'⌡',
    U'÷',
    U'≈',
    U'°',
    U'∙',
    U'·',
    U'√',
    U'ⁿ',
    U'²',
    U'■',
    U'\u00A0',
};

// The stand-ins for the bytes outside printable ASCII: the nearest plain
// letter for an accented one, and a character of a like shape for the rest.
constexpr char kControlStandIns[] = " @@****.#o#mfdd*><|!PS-|^v><L-^v";
constexpr char kHighStandIns[] =
    "CueaaaaceeeiiiAA"   // 128-143
    "EaAooouuyOUcLYPf"   // 144-159
    "aiounNao?--%%!<>"   // 160-175
    "###|++++++|+++++"   // 176-191
    "++++-++++++++=++"   // 192-207
    "+++++++++++#####"   // 208-223
    "aBGpSsutFOOd8fen"   // 224-239
    "=+><()/~o..vn2# ";  // 240-255
static_assert(sizeof(kControlStandIns) == 32 + 1);
static_assert(sizeof(kHighStandIns) == 128 + 1);

}  // namespace

char32_t GlyphOf(uint8_t byte) {
  return kCodePage437[byte];
}

std::optional<uint8_t> Cp437ByteFor(char32_t code) {
  // The glyphs by their Unicode codes, made once. No two bytes from 1 on
  // share a glyph, so the byte found is the only one.
  static const std::unordered_map<char32_t, uint8_t> pcBytes = [] {
    std::unordered_map<char32_t, uint8_t> bytes;
    for (int byte = 255; byte >= 1; --byte) {
      bytes[GlyphOf(static_cast<uint8_t>(byte))] = static_cast<uint8_t>(byte);
    }
    return bytes;
  }();
  auto found = pcBytes.find(code);
  if (found == pcBytes.end()) return std::nullopt;
  return found->second;
}

char GlyphStandIn(uint8_t byte) {
  if (byte < 32) return kControlStandIns[byte];
  if (byte == 127) return '^';
  if (byte >= 128) return kHighStandIns[byte - 128];
  return static_cast<char>(byte);
}

std::string GlyphText(uint8_t byte, bool utf8) {
  std::string text;
  if (utf8) {
    AppendUtf8(text, GlyphOf(byte));
  } else {
    text.push_back(GlyphStandIn(byte));
  }
  return text;
}

char CharacterStandIn(char32_t code) {
  if (const std::optional<uint8_t> byte = Cp437ByteFor(code)) return GlyphStandIn(*byte);
  return UnicodeBaseStandIn(code);
}

std::string WideStandIn(char32_t code) {
  const char standIn = CharacterStandIn(code);
  // A full-width letter stands in as the letter and a blank; a character
  // with no stand-in as two question marks, so the columns keep their
  // places either way.
  return std::string{standIn, standIn == '?' ? '?' : ' '};
}
