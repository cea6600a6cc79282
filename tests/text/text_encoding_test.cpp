// The encodings: their names, the choice that auto makes from a text's
// first megabyte, what a typed character becomes in each, and the word
// characters and folding each one uses.

#include "text/text_encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

TEST(TextEncoding, NamesOnTheCommandLine) {
  const struct {
    const char* name;
    std::optional<EncodingChoice> choice;
  } cases[] = {
      {"auto", EncodingChoice::kAuto},
      {"cp437", EncodingChoice::kCp437},
      {"CP437", EncodingChoice::kCp437},
      {"utf-8", EncodingChoice::kUtf8},
      {"UTF8", EncodingChoice::kUtf8},
      {"latin1", EncodingChoice::kLatin1},
      {"ISO-8859-1", EncodingChoice::kLatin1},
      {"ascii", std::nullopt},
      {"", std::nullopt},
      {"utf-16", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseEncodingChoice(c.name), c.choice) << c.name;
  EXPECT_EQ(EncodingName(EncodingKind::kUtf8), "utf-8");
  EXPECT_EQ(EncodingName(EncodingKind::kCp437), "cp437");
  EXPECT_EQ(EncodingName(EncodingKind::kLatin1), "latin1");
}

TEST(TextEncoding, AutoDecidesFromTheTextItself) {
  const std::string megabyteOfAscii(kEncodingSampleBytes, 'a');
  const struct {
    const char* name;
    std::string sample;
    bool cutAtEnd;
    EncodingKind kind;
  } cases[] = {
      {"plain ascii", "The cat sat.\r\n", false, EncodingKind::kCp437},
      {"empty", "", false, EncodingKind::kCp437},
      {"cp437 box drawing", "\xC9\xCD\xCD\xBB\r\n\xBA hi \xBA\r\n", false, EncodingKind::kCp437},
      {"cp437 accents", "caf\x82 na\x8Bve\r\n", false, EncodingKind::kCp437},
      {"utf-8", "caf\xC3\xA9 \xE6\xBC\xA2\n", false, EncodingKind::kUtf8},
      {"utf-8 with a byte-order mark",
       "\xEF\xBB\xBF"
       "plain\n",
       false, EncodingKind::kUtf8},
      {"byte-order mark before bad bytes", "\xEF\xBB\xBF\xFF\xFE", false, EncodingKind::kUtf8},
      {"one bad byte among utf-8", "caf\xC3\xA9 \xFF\n", false, EncodingKind::kCp437},
      {"sequence cut by the end of the sample", "caf\xC3\xA9 \xE6\xBC", true, EncodingKind::kUtf8},
      {"the same at the end of the text", "caf\xC3\xA9 \xE6\xBC", false, EncodingKind::kCp437},
      {"cut lead that can start nothing", "caf\xC3\xA9 \xF8", true, EncodingKind::kCp437},
      {"cut surrogate", "caf\xC3\xA9 \xED\xA0", true, EncodingKind::kCp437},
      {"ascii megabyte, utf-8 after it", megabyteOfAscii, true, EncodingKind::kCp437},
      // Latin-1 told from CP437 by what its high bytes stand next to.
      {"latin-1, one short word", "Pell\xE9", false, EncodingKind::kLatin1},
      {"latin-1 prose", "Le gar\xE7on a d\xE9j\xE0 mang\xE9 \xE0 No\xEBl.\r\n", false,
       EncodingKind::kLatin1},
      {"latin-1 capitals",
       "\xC9"
       "COLE \xC0 PARIS\n",
       false, EncodingKind::kLatin1},
      {"windows-1252 quotes around latin-1",
       "\x93"
       "Cr\xE8me br\xFBl\xE9"
       "e\x94, don\x92t\n",
       false, EncodingKind::kLatin1},
      // Windows-1252's quotes, dashes and letters of 128 to 159 where the
      // PC's glyphs of those bytes never stand.
      {"windows-1252 english without accents",
       "\x93It\x92s late,\x94 she said \x96 and then\x85 nothing. \x93"
       "Don\x92t wait.\x94\r\n",
       false, EncodingKind::kLatin1},
      {"windows-1252 french with oe",
       "Le c\x9Cur de l\x92\x9Cuvre, c\x92"
       "est \xE7"
       "a\x85\r\n",
       false, EncodingKind::kLatin1},
      {"windows-1252 s and z with carons",
       "\x9E"
       "en\x9A"
       "enn ja \x8A"
       "akki \x97 hy\xF6ty\r\n",
       false, EncodingKind::kLatin1},
      {"cp437 capitals and a pound sign",
       "PR\x9A"
       "FUNG \x9C"
       "5 \x8E"
       "RGER\r\n",
       false, EncodingKind::kCp437},
      {"cp437 letters beside a dash between blanks", "caf\x82 \x96 na\x8Bve \x96 gar\x87on\r\n",
       false, EncodingKind::kCp437},
      {"box drawing only", "\xDA\xC4\xC4\xBF\r\n\xB3  \xB3\r\n\xC0\xC4\xC4\xD9\r\n", false,
       EncodingKind::kCp437},
      {"box drawing framing words", "\xC9\xCD\xCD\xBB\r\n\xBA Menu \xBA\r\n\xC8\xCD\xCD\xBC\r\n",
       false, EncodingKind::kCp437},
      {"one cp437 letter", "Pell\x82", false, EncodingKind::kCp437},
      {"cp437 accents with a box", "caf\x82 na\x8Bve \xC4\xC4\xC4\r\n", false,
       EncodingKind::kCp437},
      {"mixed, mostly latin-1",
       "caf\xE9 cr\xE8me na\xEF"
       "ve \xC4\xC4\r\n",
       false, EncodingKind::kLatin1},
      {"mixed, mostly box drawing", "caf\xE9 \xC4\xC4\xC4 \xCD\xCD\xCD\r\n", false,
       EncodingKind::kCp437},
      {"a sign alone", "\xF8 C and 5 \xFD\r\n", false, EncodingKind::kCp437},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DetectEncoding(c.sample, c.cutAtEnd), c.kind) << c.name;
    // Through a pipe plain ASCII is taken as UTF-8, the rest alike.
    const bool ascii = std::all_of(c.sample.begin(), c.sample.end(),
                                   [](char byte) { return static_cast<uint8_t>(byte) < 0x80; });
    EXPECT_EQ(DetectPipedEncoding(c.sample, c.cutAtEnd), ascii ? EncodingKind::kUtf8 : c.kind)
        << c.name << " through a pipe";
  }
  EXPECT_EQ(ResolveEncoding(EncodingChoice::kLatin1, "caf\xC3\xA9", false), EncodingKind::kLatin1);
  EXPECT_EQ(ResolveEncoding(EncodingChoice::kUtf8, "caf\x82", false), EncodingKind::kUtf8);
  EXPECT_EQ(ResolveEncoding(EncodingChoice::kCp437, "caf\xC3\xA9", false), EncodingKind::kCp437);
}

// The sample is looked at many bytes at a time: one byte above ASCII, or
// one UTF-8 character, anywhere in a long plain sample, decides.
TEST(TextEncoding, OneCharacterAnywhereInALongSample) {
  for (size_t at : {size_t{0}, size_t{7}, size_t{8}, size_t{63}, size_t{64}, size_t{100},
                    size_t{4095}, size_t{5000 - 2}}) {
    std::string sample(5000, 'a');
    sample[at] = '\x82';
    EXPECT_EQ(DetectEncoding(sample, false), EncodingKind::kCp437) << at;
    sample.replace(at, 2, "\xC3\xA9");
    EXPECT_EQ(DetectEncoding(sample, false), EncodingKind::kUtf8) << at;
  }
}

TEST(TextEncoding, TypedCharactersInEachEncoding) {
  const struct {
    EncodingKind kind;
    char32_t code;
    std::optional<std::string> bytes;
  } cases[] = {
      {EncodingKind::kCp437, U'a', "a"},
      {EncodingKind::kCp437, U'é', "\x82"},
      {EncodingKind::kCp437, U'░', "\xB0"},
      {EncodingKind::kCp437, U'α', "\xE0"},
      {EncodingKind::kCp437, U' ', " "},
      {EncodingKind::kCp437, U'Ω', "\xEA"},
      {EncodingKind::kCp437, U'ж', std::nullopt},
      {EncodingKind::kCp437, U'漢', std::nullopt},
      {EncodingKind::kLatin1, U'é', "\xE9"},
      {EncodingKind::kLatin1, U'ÿ', "\xFF"},
      {EncodingKind::kLatin1, U'Ω', std::nullopt},
      {EncodingKind::kUtf8, U'é', "\xC3\xA9"},
      {EncodingKind::kUtf8, U'🙂', "\xF0\x9F\x99\x82"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodingFor(c.kind).Encode(c.code), c.bytes)
        << EncodingName(c.kind) << " " << std::hex << static_cast<uint32_t>(c.code);
  }
}

TEST(TextEncoding, WordCharactersAndFolding) {
  const TextEncoding& cp437 = EncodingFor(EncodingKind::kCp437);
  const TextEncoding& utf8 = EncodingFor(EncodingKind::kUtf8);
  const TextEncoding& latin1 = EncodingFor(EncodingKind::kLatin1);
  // Below 128 all three agree: the letters and digits make words.
  for (char32_t code = 0; code < 128; ++code) {
    const bool ascii = (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
                       (code >= 'a' && code <= 'z');
    EXPECT_EQ(cp437.InWord(code), ascii) << static_cast<int>(code);
    EXPECT_EQ(utf8.InWord(code), ascii) << static_cast<int>(code);
    EXPECT_EQ(latin1.InWord(code), ascii) << static_cast<int>(code);
  }
  // Above it CP437 takes the bytes whose glyph is a letter or a number.
  const std::pair<uint8_t, bool> pcBytes[] = {
      {0x80, true},   // C cedilla
      {0x82, true},   // e acute
      {0x9B, false},  // cent sign
      {0xA6, true},   // feminine ordinal
      {0xAB, true},   // one half, a number
      {0xB3, false},  // box drawing
      {0xDB, false},  // full block
      {0xE0, true},   // alpha
      {0xE1, true},   // sharp s
      {0xE6, true},   // micro sign
      {0xEC, false},  // infinity
      {0xF8, false},  // degree sign
      {0xFC, true},   // superscript n
      {0xFD, true},   // superscript two
      {0xFF, false},  // no-break space
  };
  for (const auto& [byte, word] : pcBytes) EXPECT_EQ(cp437.InWord(byte), word) << int{byte};
  // The Unicode encodings take letters, marks and numbers.
  EXPECT_TRUE(utf8.InWord(U'é'));
  EXPECT_TRUE(utf8.InWord(0x301));    // combining acute accent
  EXPECT_TRUE(utf8.InWord(U'٣'));     // Arabic-Indic three
  EXPECT_TRUE(latin1.InWord(0xB2));   // superscript two
  EXPECT_FALSE(latin1.InWord(0xA7));  // section sign
  EXPECT_FALSE(utf8.InWord(U'—'));
  EXPECT_TRUE(latin1.InWord(U'é'));
  EXPECT_FALSE(utf8.InWord(U'«'));
  EXPECT_FALSE(latin1.InWord(0xD7));  // the multiplication sign
  EXPECT_FALSE(utf8.InWord(kBadByte));
  EXPECT_EQ(cp437.Fold(U'a'), U'A');
  EXPECT_EQ(cp437.Fold(0x82), 0x82u);
  EXPECT_EQ(utf8.Fold(U'É'), U'é');
  EXPECT_EQ(latin1.Fold(0xC9), 0xE9u);
  // Latin-1 reads every byte as the character of that code.
  EXPECT_EQ(latin1.Next("\xE9", 1).code, U'é');
  EXPECT_EQ(CountCharacters(utf8, "a\xC3\xA9\xFF"), 3u);
  EXPECT_EQ(CountCharacters(cp437, "a\xC3\xA9\xFF"), 4u);
}

}  // namespace
