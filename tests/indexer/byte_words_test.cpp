// The row words of a byte-wise encoding, sixteen bytes at a time, held to
// the byte table they are made from: every byte of random rows of every
// length, with the row cut anywhere, in CP437, in Latin-1 and in a table
// too scattered for the vectors.

#include "indexer/byte_words.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/text_encoding.h"

namespace {

// The byte's folded form where the encoding has it in a word, else 0; a
// folded form the encoding lacks leaves the byte as it is.
std::array<uint8_t, 256> TableOf(const TextEncoding& encoding) {
  std::array<uint8_t, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    const char raw = static_cast<char>(byte);
    const char32_t code = encoding.Next(&raw, 1).code;
    if (!encoding.InWord(code)) continue;
    const char32_t folded = encoding.Fold(code);
    table[static_cast<size_t>(byte)] = static_cast<uint8_t>(folded < 0x100 ? folded : code);
  }
  return table;
}

// Sixteen high halves with sixteen sets of low halves, and folds of many
// runs: no vector can take it.
std::array<uint8_t, 256> ScatteredTable() {
  std::array<uint8_t, 256> table{};
  for (int byte = 1; byte < 256; ++byte) {
    const int high = byte >> 4;
    const int low = byte & 15;
    if (low == high || low == 0) table[static_cast<size_t>(byte)] = static_cast<uint8_t>(byte ^ 1);
  }
  return table;
}

// A row of 0 to 200 bytes, most of them letters and blanks.
std::string RandomRow(std::mt19937& random) {
  std::string row(random() % 201, ' ');
  for (char& byte : row) {
    const unsigned pick = random() % 4;
    if (pick == 1) {
      byte = static_cast<char>('a' + random() % 26);
    } else if (pick > 1) {
      byte = static_cast<char>(random() % 256);
    }
  }
  return row;
}

// Folds the first size bytes of the row and checks every byte and bit
// against the table, and that no bit past size is set.
void CheckFold(const ByteWords& words, const std::array<uint8_t, 256>& table,
               const std::string& row, size_t size) {
  std::vector<char> out(size + 16, '\x55');
  std::vector<uint64_t> bits((size + 63) / 64 + 1, ~uint64_t{0});
  words.Fold(row, size, out.data(), bits.data());
  for (size_t i = 0; i < size; ++i) {
    const uint8_t want = table[static_cast<uint8_t>(row[i])];
    ASSERT_EQ(static_cast<uint8_t>(out[i]), want) << "byte " << i << " of " << size;
    ASSERT_EQ((bits[i / 64] >> (i % 64)) & 1, want != 0 ? 1U : 0U) << "bit " << i;
  }
  for (size_t i = size; i < (size + 63) / 64 * 64; ++i) {
    ASSERT_EQ((bits[i / 64] >> (i % 64)) & 1, 0U) << "bit " << i << " past " << size;
  }
}

TEST(ByteWords, FoldEveryByteAsTheTableSays) {
  struct Case {
    const char* name;
    std::array<uint8_t, 256> table;
    // Whether it goes sixteen bytes at a time on a processor with SSSE3;
    // Latin-1 is left open, since its letters may grow by the characters
    // that Windows-1252 puts in 128 to 159.
    enum class Vectored { kYes, kNo, kEither } vectored;
  };
  const std::vector<Case> cases = {
      {"cp437", TableOf(EncodingFor(EncodingKind::kCp437)), Case::Vectored::kYes},
      {"latin1", TableOf(EncodingFor(EncodingKind::kLatin1)), Case::Vectored::kEither},
      {"scattered", ScatteredTable(), Case::Vectored::kNo},
  };
  std::mt19937 random(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ByteWords words(c.table);
#if defined(__x86_64__)
    if (__builtin_cpu_supports("ssse3") && c.vectored != Case::Vectored::kEither) {
      EXPECT_EQ(words.Vectored(), c.vectored == Case::Vectored::kYes);
    }
#endif
    // The rows cut anywhere: the bytes past the cut are read but not
    // folded.
    for (int round = 0; round < 2000; ++round) {
      const std::string row = RandomRow(random);
      const size_t size = row.empty() ? 0 : random() % (row.size() + 1);
      CheckFold(words, c.table, row, size);
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
