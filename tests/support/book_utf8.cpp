// A book or a word list rewritten in UTF-8: other letters for a to z, and
// with oddities what a real UTF-8 text holds besides.

#include "support/book_common.h"
#include "support/book_generator.h"

namespace book {

namespace {

void AppendCode(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// The small and capital letters that stand for a to z in each way of
// writing; 0 keeps the letter.
struct Alphabet {
  uint32_t small[26];
  uint32_t capital[26];
};

constexpr Alphabet kAccents = {{0xE4, 0,    0xE7, 0, 0xE9, 0, 0, 0,    0xEF, 0, 0, 0, 0,
                                0xF1, 0xF6, 0,    0, 0,    0, 0, 0xFC, 0,    0, 0, 0, 0},
                               {0xC4, 0,    0xC7, 0, 0xC9, 0, 0, 0,    0xCF, 0, 0, 0, 0,
                                0xD1, 0xD6, 0,    0, 0,    0, 0, 0xDC, 0,    0, 0, 0, 0}};
constexpr Alphabet kGreek = {
    {0x3B1, 0x3B2, 0x3C7, 0x3B4, 0x3B5, 0x3C6, 0x3B3, 0x3B7, 0x3B9, 0,     0x3BA, 0x3BB, 0x3BC,
     0x3BD, 0x3BF, 0x3C0, 0,     0x3C1, 0x3C3, 0x3C4, 0x3C5, 0,     0x3C9, 0x3BE, 0x3C8, 0x3B6},
    {0x391, 0x392, 0x3A7, 0x394, 0x395, 0x3A6, 0x393, 0x397, 0x399, 0,     0x39A, 0x39B, 0x39C,
     0x39D, 0x39F, 0x3A0, 0,     0x3A1, 0x3A3, 0x3A4, 0x3A5, 0,     0x3A9, 0x39E, 0x3A8, 0x396}};
constexpr Alphabet kCyrillic = {
    {0x430, 0x431, 0x446, 0x434, 0x435, 0x444, 0x433, 0x445, 0x438, 0, 0x43A, 0x43B, 0x43C,
     0x43D, 0x43E, 0x43F, 0,     0x440, 0x441, 0x442, 0x443, 0x432, 0, 0,     0,     0x437},
    {0x410, 0x411, 0x426, 0x414, 0x415, 0x424, 0x413, 0x425, 0x418, 0, 0x41A, 0x41B, 0x41C,
     0x41D, 0x41E, 0x41F, 0,     0x420, 0x421, 0x422, 0x423, 0x412, 0, 0,     0,     0x417}};

uint64_t WordHash(std::string_view word) {
  uint64_t hash = 1469598103934665603ull;
  for (char c : word) hash = (hash ^ static_cast<uint8_t>(Lower(c))) * 1099511628211ull;
  return hash;
}

// The character that stands for the letter c (or any other byte c) in the
// script that way chose: a Chinese character for each letter, a letter of
// alphabet where it has one, else c itself.
uint32_t CodeFor(char c, uint64_t way, const Alphabet* alphabet) {
  const bool capital = c >= 'A' && c <= 'Z';
  const int letter = Lower(c) - 'a';
  if (way == 10) return 0x4E00 + static_cast<uint32_t>(letter) * 97;
  if (alphabet != nullptr) {
    const uint32_t other = capital ? alphabet->capital[letter] : alphabet->small[letter];
    if (other != 0) return other;
  }
  return static_cast<uint8_t>(c);
}

// Now and then a character that folds to the same letter as code does.
uint32_t WithOddity(uint32_t code, char c, bool lastLetter, Random& random) {
  if (code == 0x3C3 && lastLetter && random.Chance(500)) code = 0x3C2;  // final sigma
  if (c == 'K' && random.Chance(100)) code = 0x212A;                    // Kelvin sign
  if (c == 's' && random.Chance(20)) code = 0x17F;                      // long s
  return code;
}

void AppendWord(std::string& out, std::string_view word, Random& random, bool oddities) {
  const uint64_t way = WordHash(word) % 16;
  const Alphabet* alphabet = way < 5    ? &kAccents
                             : way < 8  ? &kGreek
                             : way < 10 ? &kCyrillic
                                        : nullptr;
  for (size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    uint32_t code = CodeFor(c, way, alphabet);
    if (oddities) code = WithOddity(code, c, i + 1 == word.size(), random);
    AppendCode(out, code);
    if (oddities && random.Chance(3)) AppendCode(out, 0x301);  // a combining acute
  }
}

}  // namespace

std::string ToUtf8(std::string_view text, const Utf8Options& options) {
  static constexpr uint32_t kBetweenWords[] = {0x1F642, 0x3001, 0xFF01, 0x2014, 0x201C, 0xA0};
  Random random(options.seed);
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  size_t pos = 0;
  while (pos < text.size()) {
    if (!IsLetter(text[pos])) {
      const char c = text[pos++];
      if (options.oddities && c == ' ') {
        if (random.Chance(8)) {
          AppendCode(out, kBetweenWords[random.Below(std::size(kBetweenWords))]);
        } else if (random.Chance(3)) {
          out += random.Chance(500) ? "\xFF" : "\xE6\xBC";  // not UTF-8
        }
      }
      out.push_back(c);
      continue;
    }
    size_t end = pos;
    while (end < text.size() && IsLetter(text[end])) ++end;
    AppendWord(out, text.substr(pos, end - pos), random, options.oddities);
    pos = end;
  }
  return out;
}

}  // namespace book
