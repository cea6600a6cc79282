// A text read as Latin-1 shows the printable characters that Windows-1252
// puts in bytes 128 to 159, and they are letters or not by their Unicode
// categories.

#include "text/windows_1252.h"

#include <gtest/gtest.h>

#include <string>

#include "text/text_encoding.h"
#include "text/unicode.h"
#include "text/unicode_search.h"

namespace {

const TextEncoding& Latin1() {
  return EncodingFor(EncodingKind::kLatin1);
}

TEST(Windows1252, BytesOfTheHighControlsAreItsCharacters) {
  const struct {
    uint8_t byte;
    char32_t code;
    bool inWord;
  } cases[] = {
      {0x80, U'€', false},
      {0x82, U'‚', false},
      {0x83, U'ƒ', true},
      {0x84, U'„', false},
      {0x85, U'…', false},
      {0x88, U'ˆ', true},
      {0x8A, U'Š', true},
      {0x8B, U'‹', false},
      {0x8C, U'Œ', true},
      {0x8E, U'Ž', true},
      {0x91, U'‘', false},
      {0x92, U'’', false},
      {0x93, U'“', false},
      {0x94, U'”', false},
      {0x95, U'•', false},
      {0x96, U'–', false},
      {0x97, U'—', false},
      {0x98, U'˜', false},
      {0x99, U'™', false},
      {0x9A, U'š', true},
      {0x9C, U'œ', true},
      {0x9E, U'ž', true},
      {0x9F, U'Ÿ', true},
      // Around them ISO 8859-1 and Windows-1252 agree.
      {0x7F, 0x7F, false},
      {0xA0, 0xA0, false},
      {0xE9, U'é', true},
      {0xFF, U'ÿ', true},
  };
  for (const auto& c : cases) {
    const char byte = static_cast<char>(c.byte);
    const Decoded decoded = Latin1().Next(&byte, 1);
    EXPECT_EQ(decoded.code, c.code) << int{c.byte};
    EXPECT_EQ(decoded.length, 1) << int{c.byte};
    EXPECT_EQ(Latin1().InWord(decoded.code), c.inWord) << int{c.byte};
    // A typed character finds its byte again.
    EXPECT_EQ(Latin1().Encode(c.code), std::string(1, byte)) << int{c.byte};
  }
}

// The five bytes that Windows-1252 leaves undefined stay the C1 controls
// of ISO 8859-1, which the screen shows as U+FFFD; the other C1 controls
// are no character of the text.
TEST(Windows1252, UndefinedBytesStayControls) {
  for (uint8_t byte : {uint8_t{0x81}, uint8_t{0x8D}, uint8_t{0x8F}, uint8_t{0x90}, uint8_t{0x9D}}) {
    EXPECT_EQ(Latin1Character(byte), char32_t{byte});
    EXPECT_TRUE(ShowsAsReplacement(Latin1Character(byte))) << int{byte};
    EXPECT_FALSE(Latin1().InWord(Latin1Character(byte))) << int{byte};
    EXPECT_EQ(Latin1ByteFor(byte), byte);
  }
  int undefined = 0;
  for (int byte = 0x80; byte < 0xA0; ++byte) {
    const char32_t code = Latin1Character(static_cast<uint8_t>(byte));
    if (code == static_cast<char32_t>(byte)) {
      ++undefined;
    } else {
      EXPECT_GE(code, 0x100u) << byte;
      EXPECT_FALSE(ShowsAsReplacement(code)) << byte;
    }
  }
  EXPECT_EQ(undefined, 5);
  for (char32_t code : {char32_t{0x80}, char32_t{0x8A}, char32_t{0x9F}}) {
    EXPECT_EQ(Latin1().Encode(code), std::nullopt) << static_cast<uint32_t>(code);
  }
}

// Case folds through the characters: Š and š, Œ and œ, Ž and ž, Ÿ and ÿ
// (which lies above 159) compare equal.
TEST(Windows1252, CaseFoldsThroughTheCharacters) {
  const std::pair<uint8_t, uint8_t> pairs[] = {
      {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8E, 0x9E}, {0x9F, 0xFF}};
  for (const auto& [capital, small] : pairs) {
    EXPECT_EQ(Latin1().Fold(Latin1Character(capital)), Latin1Character(small)) << int{capital};
    const FoldedCharacter folded = FoldLatin1(capital);
    std::string utf8;
    AppendUtf8(utf8, Latin1Character(small));
    EXPECT_EQ(std::string(folded.folded, folded.foldedLength), utf8) << int{capital};
    EXPECT_EQ(folded.length, 1);
  }
  std::string folded;
  FoldToUtf8(
      "\x93\x8A"
      "koda\x94",
      Latin1(), folded);
  EXPECT_EQ(folded, "“škoda”");
}

}  // namespace
