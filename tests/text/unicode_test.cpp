// The Unicode facts the programs rely on: decoding UTF-8 (valid, invalid
// and cut short), widths on screen, simple case folding, the word
// characters and what must never reach a terminal.

#include "text/unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Unicode, DecodesUtf8AndTakesOneByteForAnythingInvalid) {
  const struct {
    const char* name;
    std::string bytes;
    char32_t code;
    int length;
  } cases[] = {
      {"ascii", "A", U'A', 1},
      {"two bytes", "\xC3\xA9", U'é', 2},
      {"three bytes", "\xE6\xBC\xA2", U'漢', 3},
      {"four bytes", "\xF0\x9F\x99\x82", U'🙂', 4},
      {"largest", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"lone continuation", "\x80", kBadByte, 1},
      {"overlong slash", "\xC0\xAF", kBadByte, 1},
      {"overlong three", "\xE0\x80\xAF", kBadByte, 1},
      {"surrogate", "\xED\xA0\x80", kBadByte, 1},
      {"past U+10FFFF", "\xF4\x90\x80\x80", kBadByte, 1},
      {"FF", "\xFF", kBadByte, 1},
      {"cut after the lead", "\xE6", kBadByte, 1},
      {"cut after two of three", "\xE6\xBC", kBadByte, 1},
      {"lead and then ascii",
       "\xC3"
       "A",
       kBadByte, 1},
  };
  for (const auto& c : cases) {
    const Decoded decoded = DecodeUtf8(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(decoded.code, c.code) << c.name;
    EXPECT_EQ(decoded.length, c.length) << c.name;
  }
  // Only the size given is looked at: a sequence that goes on past it is
  // cut there.
  EXPECT_EQ(DecodeUtf8("\xE6\xBC\xA2", 2).code, kBadByte);
}

// UTF-8 as its definition has it (RFC 3629): the bytes that may follow
// each lead, and the one byte of anything else. Returns the length of the
// valid sequence at bytes, or 0.
int ValidLength(const uint8_t* b, size_t size) {
  auto in = [&](size_t i, int low, int high) { return i < size && b[i] >= low && b[i] <= high; };
  if (b[0] < 0x80) return 1;
  if (b[0] >= 0xC2 && b[0] <= 0xDF) return in(1, 0x80, 0xBF) ? 2 : 0;
  int secondLow = 0x80;
  int secondHigh = 0xBF;
  if (b[0] == 0xE0) secondLow = 0xA0;
  if (b[0] == 0xED) secondHigh = 0x9F;
  if (b[0] == 0xF0) secondLow = 0x90;
  if (b[0] == 0xF4) secondHigh = 0x8F;
  if (b[0] >= 0xE0 && b[0] <= 0xEF) {
    return in(1, secondLow, secondHigh) && in(2, 0x80, 0xBF) ? 3 : 0;
  }
  if (b[0] >= 0xF0 && b[0] <= 0xF4) {
    return in(1, secondLow, secondHigh) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

char32_t CodeOf(const uint8_t* b, int length) {
  if (length == 1) return b[0];
  char32_t code = b[0] & (0x7F >> length);
  for (int i = 1; i < length; ++i) code = code << 6 | (b[i] & 0x3F);
  return code;
}

// Every lead byte with every second byte, and the three- and four-byte
// leads with every third byte (and fourth bytes at and past their edges),
// against the definition.
TEST(Unicode, DecodesEverySequenceAsTheDefinitionSays) {
  std::vector<std::vector<uint8_t>> inputs;
  for (int lead = 0x80; lead <= 0xFF; ++lead) {
    for (int second = 0; second <= 0xFF; ++second) {
      inputs.push_back({static_cast<uint8_t>(lead), static_cast<uint8_t>(second)});
      if (lead < 0xE0 || second < 0x70 || second > 0xC0) continue;
      for (int third = 0; third <= 0xFF; ++third) {
        inputs.push_back({static_cast<uint8_t>(lead), static_cast<uint8_t>(second),
                          static_cast<uint8_t>(third)});
        if (lead < 0xF0 || lead > 0xF5 || third < 0x7F || third > 0xC0) continue;
        for (int fourth : {0x7F, 0x80, 0x9A, 0xBF, 0xC0}) {
          inputs.push_back({static_cast<uint8_t>(lead), static_cast<uint8_t>(second),
                            static_cast<uint8_t>(third), static_cast<uint8_t>(fourth)});
        }
      }
    }
  }
  for (const std::vector<uint8_t>& bytes : inputs) {
    const int length = ValidLength(bytes.data(), bytes.size());
    const Decoded decoded = DecodeUtf8(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const char32_t expected = length == 0 ? kBadByte : CodeOf(bytes.data(), length);
    ASSERT_EQ(decoded.code, expected) << std::hex << int{bytes[0]} << " " << int{bytes[1]};
    ASSERT_EQ(decoded.length, length == 0 ? 1 : length) << std::hex << int{bytes[0]};
  }
}

// The folded bytes that the search compares, kept as they are worked out:
// every character of the first plane twice, and a few others, against
// the folding written out as UTF-8.
TEST(Unicode, FoldedBytesOfEveryCharacter) {
  for (int round = 0; round < 2; ++round) {
    for (char32_t code = 0x80; code < 0x10000; ++code) {
      if (code >= 0xD800 && code <= 0xDFFF) continue;
      char bytes[4];
      const size_t length = EncodeUtf8(code, bytes);
      const FoldedCharacter folded = FoldUtf8At(bytes, length);
      char expected[4];
      const size_t expectedLength = EncodeUtf8(SimpleFold(code), expected);
      ASSERT_EQ(folded.length, length) << std::hex << static_cast<uint32_t>(code);
      ASSERT_EQ(std::string(folded.folded, folded.foldedLength),
                std::string(expected, expectedLength))
          << std::hex << static_cast<uint32_t>(code);
    }
  }
  const FoldedCharacter deseret = FoldUtf8At("\xF0\x90\x90\x80", 4);  // U+10400
  EXPECT_EQ(std::string(deseret.folded, deseret.foldedLength), "\xF0\x90\x90\xA8");
  const FoldedCharacter bad = FoldUtf8At("\xE6\xBC", 2);
  EXPECT_EQ(bad.length, 1);
  EXPECT_EQ(std::string(bad.folded, bad.foldedLength), "\xFF");
  const FoldedCharacter capital = FoldLatin1(0xC9);  // É
  EXPECT_EQ(std::string(capital.folded, capital.foldedLength), "\xC3\xA9");
}

TEST(Unicode, EncodesWhatItDecodes) {
  for (char32_t code : {U'A', U'é', U'Ω', U'漢', U'🙂', char32_t{0x10FFFF}}) {
    char bytes[4];
    const size_t length = EncodeUtf8(code, bytes);
    const Decoded back = DecodeUtf8(bytes, length);
    EXPECT_EQ(back.code, code);
    EXPECT_EQ(back.length, length);
  }
}

TEST(Unicode, WidthsOnScreen) {
  const struct {
    char32_t code;
    int width;
  } cases[] = {
      {U'a', 1},    {U'é', 1},   {U'Ж', 1},   {U'漢', 2},  {U'ア', 2},  {U'한', 2},    {U'Ａ', 2},
      {U'🙂', 2}, {0x0301, 0}, {0x0308, 0}, {0x200D, 0}, {0xFEFF, 0}, {kBadByte, 1}, {0xFFFD, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CharacterWidth(c.code), c.width) << std::hex << static_cast<uint32_t>(c.code);
}

TEST(Unicode, SimpleCaseFoldingIsOneCharacterToOne) {
  const struct {
    char32_t code;
    char32_t folded;
  } cases[] = {
      {U'A', U'a'},
      {U'a', U'a'},
      {U'É', U'é'},
      {U'Ä', U'ä'},
      {U'Σ', U'σ'},
      {U'ς', U'σ'},
      {U'Ж', U'ж'},
      {0x212A, U'k'},  // Kelvin sign
      {U'ſ', U's'},
      {U'µ', U'μ'},
      {U'ẞ', U'ß'},
      {U'ß', U'ß'},
      // The dotless i stays itself, and so does the dotted capital I:
      // neither has a one-to-one folding of its own.
      {U'ı', U'ı'},
      {U'İ', U'İ'},
      {U'I', U'i'},
      {U'漢', U'漢'},
      {U'1', U'1'},
      {kBadByte, kBadByte},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SimpleFold(c.code), c.folded) << std::hex << static_cast<uint32_t>(c.code);
}

TEST(Unicode, LettersMarksAndWhatShowsAsReplacement) {
  for (char32_t code : {U'é', U'ß', U'Ω', U'Ж', U'漢', U'ア', char32_t{0x0301}}) {
    EXPECT_TRUE(IsLetterOrMark(code)) << std::hex << static_cast<uint32_t>(code);
  }
  for (char32_t code : {U'—', U'“', U'€', U'1', U'٣', U' ', U'🙂', kBadByte}) {
    EXPECT_FALSE(IsLetterOrMark(code)) << std::hex << static_cast<uint32_t>(code);
  }
  // The answers kept for the first plane, four characters to a byte, do
  // not change when their neighbours are asked for: asked again backwards,
  // every answer is the same.
  std::vector<bool> forwards;
  for (char32_t code = 0x80; code < 0x3100; ++code) forwards.push_back(IsLetterOrMark(code));
  for (char32_t code = 0x30FF; code >= 0x80; --code) {
    ASSERT_EQ(IsLetterOrMark(code), forwards[code - 0x80])
        << std::hex << static_cast<uint32_t>(code);
  }
  EXPECT_TRUE(IsCombiningMark(0x0301));
  EXPECT_FALSE(IsCombiningMark(0x200D));
  for (char32_t code :
       {0x80u, 0x85u, 0x9Fu, 0x202Au, 0x202Eu, 0x2066u, 0x2069u, 0x2028u, 0x2029u}) {
    EXPECT_TRUE(ShowsAsReplacement(code)) << std::hex << static_cast<uint32_t>(code);
  }
  // The format characters that take no room are left out on the screen,
  // not replaced.
  for (char32_t code : {0x7Eu, 0xA0u, 0x2027u, 0x202Fu, 0x2065u, 0x206Au, 0xFFFDu, 0x200Bu, 0x200Fu,
                        0x061Cu, 0xFEFFu, 0xE0041u}) {
    EXPECT_FALSE(ShowsAsReplacement(code)) << std::hex << static_cast<uint32_t>(code);
  }
}

TEST(Unicode, ControlsAndFormatCharactersByTheirCategories) {
  for (char32_t code : {0x00u,   0x1Bu,   0x7Fu,   0x85u,   0x9Bu,    0xADu,    0x061Cu, 0x200Bu,
                        0x200Cu, 0x200Du, 0x200Eu, 0x200Fu, 0x2028u,  0x2029u,  0x202Au, 0x202Eu,
                        0x2066u, 0x2069u, 0x2060u, 0xFEFFu, 0xE0001u, 0xE0041u, 0xE007Fu}) {
    EXPECT_TRUE(IsControlOrFormat(code)) << std::hex << static_cast<uint32_t>(code);
  }
  for (char32_t code : {0x20u, 0x41u, 0x7Eu, 0xA0u, 0xE9u, 0x201Bu, 0x2027u, 0x202Fu, 0x3000u,
                        0xFFFDu, 0x1F642u, 0xE0100u, static_cast<uint32_t>(kBadByte)}) {
    EXPECT_FALSE(IsControlOrFormat(code)) << std::hex << static_cast<uint32_t>(code);
  }
  // What the screen replaces, a name shows visibly too.
  for (char32_t code = 0x80; code < 0x30000; ++code) {
    if (ShowsAsReplacement(code)) {
      ASSERT_TRUE(IsControlOrFormat(code)) << std::hex << static_cast<uint32_t>(code);
    }
  }
}

TEST(Unicode, UnicodeBaseStandIns) {
  const struct {
    char32_t code;
    char standIn;
  } cases[] = {{U'é', 'e'},  {U'Ä', 'A'},   {U'ﬁ', 'f'},  {U'Ａ', 'A'}, {U'—', '-'},    {U'“', '"'},
               {U'’', '\''}, {0x00A0, ' '}, {U'漢', '?'}, {U'Ω', '?'},  {kBadByte, '?'}};
  for (const auto& c : cases)
    EXPECT_EQ(UnicodeBaseStandIn(c.code), c.standIn) << std::hex << static_cast<uint32_t>(c.code);
}

// What a reader of one byte at a time takes from a lead byte agrees with
// the decoder on every length of sequence.
TEST(Unicode, LeadBytesTellTheLengthOfTheirSequence) {
  for (char32_t code : {0x00u, 0x41u, 0x7Fu, 0x80u, 0xE9u, 0x7FFu, 0x800u, 0x201Bu, 0xFFFDu,
                        0x10000u, 0x1F642u, 0x10FFFFu}) {
    char bytes[4];
    const size_t length = EncodeUtf8(code, bytes);
    EXPECT_EQ(Utf8SequenceLength(static_cast<uint8_t>(bytes[0])), length)
        << std::hex << static_cast<uint32_t>(code);
    EXPECT_FALSE(IsUtf8Continuation(static_cast<uint8_t>(bytes[0])));
    for (size_t i = 1; i < length; ++i) {
      EXPECT_TRUE(IsUtf8Continuation(static_cast<uint8_t>(bytes[i])))
          << std::hex << static_cast<uint32_t>(code);
    }
    const Decoded decoded = DecodeUtf8(bytes, length);
    EXPECT_EQ(decoded.code, code);
    EXPECT_EQ(decoded.length, length);
  }
  // A byte that continues a sequence starts none.
  for (int byte = 0x80; byte < 0xC0; ++byte) {
    EXPECT_EQ(Utf8SequenceLength(static_cast<uint8_t>(byte)), 1u) << byte;
  }
}

TEST(Unicode, ValidPrefix) {
  EXPECT_EQ(ValidUtf8Prefix("abc", 3), 3u);
  EXPECT_EQ(ValidUtf8Prefix("a\xC3\xA9z", 4), 4u);
  EXPECT_EQ(ValidUtf8Prefix("a\xC3\xA9\xFFz", 5), 3u);
  EXPECT_EQ(ValidUtf8Prefix("ab\xE6\xBC", 4), 2u);  // cut short at the end
}

}  // namespace
