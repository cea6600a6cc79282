#pragma once
// The characters of a text read as Latin-1. Files called Latin-1 are nearly
// always Windows-1252, which is ISO 8859-1 but for bytes 128 to 159: where
// ISO 8859-1 has the C1 controls, which no text holds, Windows-1252 puts
// its curly quotes, dashes, the euro sign, the ellipsis and a few letters
// (Š, Œ, Ž, their small forms and Ÿ). So a Latin-1 text is read as
// Windows-1252. The five bytes that Windows-1252 leaves undefined (129,
// 141, 143, 144 and 157) stay the C1 controls they are in ISO 8859-1, so
// they show as before.

#include <array>
#include <cstdint>
#include <optional>

// Bytes 128 to 159 of Windows-1252, as Microsoft publishes the code page;
// a 0 stands for a byte that it leaves undefined.
inline constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 128
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 136
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 144
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 152
};

// The character of a byte of a Latin-1 text.
constexpr char32_t Latin1Character(uint8_t byte) {
  if (byte < 0x80 || byte >= 0xA0) return byte;
  const char16_t code = kWindows1252High[byte - 0x80];
  return code != 0 ? code : byte;
}

// The byte of a Latin-1 text that holds the character, if one does.
constexpr std::optional<uint8_t> Latin1ByteFor(char32_t code) {
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<uint8_t>(code);
  for (uint8_t byte = 0x80; byte < 0xA0; ++byte) {
    if (Latin1Character(byte) == code) return byte;
  }
  return std::nullopt;
}
