/*
 * Works out, once for a list of words, what the skip loops test for, and holds the loop that takes
 * 32 bytes at a time. The constructor fills the sets of start and second bytes and picks a skip
 * from the encoding and the sizes of the lists; UseFarPair, called afterwards, overrides that
 * choice. PassCharacter tells whether a character above ASCII leaves the start. A skip may stop
 * too often, but it must not pass a place where a word can begin.
 */
#include "indexer/start_skipper.h"

#include <string>

#include "indexer/pass_characters.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

StartSkipper::StartSkipper(const std::vector<uint8_t>& starts, EncodingKind encoding,
                           const std::vector<uint8_t>& seconds, bool matchCase)
    : matchCase_(matchCase),
      used_(!starts.empty() && starts.size() <= kMostBytes),
      encoding_(encoding) {
  for (uint8_t byte : starts) isStart_[byte] = true;
  if (encoding == EncodingKind::kLatin1) {
    for (int byte = 0x80; byte < 0x100; ++byte) {
      const char character = static_cast<char>(byte);
      latin1Leaves_[byte - 0x80] = isStart_[static_cast<uint8_t>(
          PassCharacter(&character, 1, encoding, matchCase).folded[0])];
    }
  }
#if defined(__SSE2__)
  // Fewer than four starts are repeated to fill the registers, so the loops compare with four and
  // need no count: starts a and A become a, A, a, A.
  for (size_t i = 0; i < kMostBytes; ++i) {
    starts_[i] = _mm_set1_epi8(static_cast<char>(starts.empty() ? 0 : starts[i % starts.size()]));
  }
  pairs_ = used_ && encoding == EncodingKind::kCp437 && !seconds.empty() &&
           seconds.size() <= kMostSeconds;
  for (uint8_t byte : seconds) isSecond_[byte] = true;
  utf8Pairs_ = used_ && encoding == EncodingKind::kUtf8 && !seconds.empty();
  vectorPairs_ = utf8Pairs_ && seconds.size() <= kMostVectorSeconds;
  // PairFails takes any number of second bytes, the 32-byte test only eight; vectorPairs_ in the
  // condition also keeps an empty list from the remainder.
  for (size_t i = 0; vectorPairs_ && i < kMostVectorSeconds; ++i) {
    vectorSeconds_[i] = seconds[i % seconds.size()];
  }
  if (pairs_) {
    for (size_t i = 0; i < kMostSeconds; ++i) {
      seconds_[i] = _mm_set1_epi8(static_cast<char>(seconds[i % seconds.size()]));
    }
  }
#endif
  // Comes last, because UseByteTables asks Leaves, which reads isStart_, encoding_ and matchCase_.
  if (used_ && encoding == EncodingKind::kUtf8) UseByteTables();
}

void StartSkipper::UseByteTables() {
#if defined(__x86_64__) && defined(__GNUC__)
  if (!__builtin_cpu_supports("avx2")) return;
  bool inSet[256] = {};
  for (int byte = 0; byte < 0x80; ++byte) inSet[byte] = isStart_[byte];
  for (int lead = 0xC2; lead < 0xE0; ++lead) {
    for (int second = 0x80; second < 0xC0 && !inSet[lead]; ++second) {
      const char character[2] = {static_cast<char>(lead), static_cast<char>(second)};
      inSet[lead] = Leaves(character, 2);
    }
  }
  // Leads of three and four bytes go in untested: settling one of three could take 64 times 64
  // folds, so Leaves decides when the text shows it.
  for (int lead = 0xE0; lead < 0xF5; ++lead) inSet[lead] = true;
  int bits = 0;
  for (int high = 0; high < 16; ++high) {
    uint8_t bit = 0;
    for (int low = 0; low < 16; ++low) {
      if (!inSet[high * 16 + low]) continue;
      if (bit == 0) {
        if (bits == 8) return;
        bit = static_cast<uint8_t>(1u << bits++);
      }
      // With s (0x73) and S (0x53) as starts, the high halves 5 and 7 get different bits and
      // lowTable_[3] holds both; c (0x63) shares neither, as highTable_[6] stays 0.
      lowTable_[low] |= bit;
    }
    highTable_[high] = bit;
  }
  byteTables_ = true;
#endif
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) size_t StartSkipper::NextByTables(const char* bytes, size_t from,
                                                                  size_t to, size_t limit) {
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lowTable_));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(highTable_));
  const __m256i lows = _mm256_broadcastsi128_si256(low);
  const __m256i highs = _mm256_broadcastsi128_si256(high);
  const __m256i halves = _mm256_set1_epi8(0x0F);
  const __m256i zero = _mm256_setzero_si256();
  // The pair test of PairFails, 32 bytes at a time: an ASCII start byte
  // stops the skip only when the byte after it is one of the second bytes
  // or lies above ASCII. A common first letter is then no stop of its own.
  __m256i seconds[kMostVectorSeconds];
  for (size_t i = 0; i < kMostVectorSeconds; ++i) {
    seconds[i] = _mm256_set1_epi8(static_cast<char>(vectorSeconds_[i]));
  }
  for (; from + 32 <= to; from += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + from));
    const __m256i lowBits = _mm256_shuffle_epi8(lows, _mm256_and_si256(v, halves));
    // The shift works on units of 16 bits and drags in bits of the neighbouring byte, which the
    // mask with 0x0F clears.
    const __m256i highBits =
        _mm256_shuffle_epi8(highs, _mm256_and_si256(_mm256_srli_epi16(v, 4), halves));
    const __m256i shared = _mm256_and_si256(lowBits, highBits);
    uint32_t mask = ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(shared, zero)));
    // The following bytes are loaded one place on, so 33 bytes must lie before to; otherwise the
    // mask stays as it is and PairFails below tests each hit.
    if (vectorPairs_ && mask != 0 && from + 33 <= to) {
      const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + from + 1));
      __m256i follows = _mm256_cmpgt_epi8(zero, next);  // above ASCII
      for (const __m256i& second : seconds) {
        follows = _mm256_or_si256(follows, _mm256_cmpeq_epi8(next, second));
      }
      const __m256i aboveAscii = _mm256_cmpgt_epi8(zero, v);
      mask &= static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(aboveAscii, follows)));
    }
    for (; mask != 0; mask &= mask - 1) {
      const size_t at = from + static_cast<size_t>(std::countr_zero(mask));
      if (Stops(bytes, at, limit) && !PairFails(bytes, at, limit)) return at;
    }
  }
  for (; from < to; ++from) {
    const uint8_t byte = static_cast<uint8_t>(bytes[from]);
    if ((lowTable_[byte & 0x0F] & highTable_[byte >> 4]) != 0 && Stops(bytes, from, limit) &&
        !PairFails(bytes, from, limit)) {
      return from;
    }
  }
  return from;
}
#endif

namespace {

// How often a byte stands in the texts, roughly: the letters by their
// order of frequency in English prose, the rest rarer than any letter.
int ByteWeight(uint8_t byte) {
  // The weights run from 40 for e down to 15 for z; a blank weighs as much as e, so a pair with
  // one counts as common.
  static constexpr char kByFrequency[] = "etaoinsrhldcumfpgwybvkxjqz";
  const uint8_t lower = byte >= 'A' && byte <= 'Z' ? static_cast<uint8_t>(byte | 0x20) : byte;
  for (int rank = 0; kByFrequency[rank] != 0; ++rank) {
    if (kByFrequency[rank] == static_cast<char>(lower)) return 40 - rank;
  }
  return byte == ' ' ? 40 : 1;
}

// The place of the pair of the word's bytes that are rarest together
// among those that takes allows, or 0 when none is rarer than the first
// pair, which the other skips test already.
template <typename Takes>
size_t RarestPair(const std::string& word, Takes&& takes) {
  // The first pair sets the mark whether or not takes allows it, and a tie keeps the earlier
  // place. In lazy the pairs weigh 1178, 570 and 330, so the result is 2, the pair zy.
  size_t best = 0;
  int bestWeight =
      ByteWeight(static_cast<uint8_t>(word[0])) * ByteWeight(static_cast<uint8_t>(word[1]));
  for (size_t k = 1; k + 1 < word.size(); ++k) {
    const uint8_t a = static_cast<uint8_t>(word[k]);
    const uint8_t b = static_cast<uint8_t>(word[k + 1]);
    if (!takes(a) || !takes(b)) continue;
    const int weight = ByteWeight(a) * ByteWeight(b);
    if (weight < bestWeight) {
      best = k;
      bestWeight = weight;
    }
  }
  return best;
}

}  // namespace

void StartSkipper::UseFarPair(const std::string& word) {
  if (!used_ || word.size() < 3 || encoding_ == EncodingKind::kLatin1) return;
  auto takes = [&](uint8_t byte) {
    if (byte >= 0x80 || byte == '?') return false;
    const uint8_t lower = byte >= 'A' && byte <= 'Z' ? static_cast<uint8_t>(byte | 0x20) : byte;
    return encoding_ != EncodingKind::kUtf8 || matchCase_ || (lower != 'k' && lower != 's');
  };
  const size_t best = RarestPair(word, takes);
  if (best == 0) return;
  for (size_t i = 0; i < 2; ++i) {
    const char byte = word[best + i];
    const bool letter = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
    farByte_[2 * i] = byte;
    // Flipping the bit 0x20 gives a letter's other case; any other byte is stored twice, so that
    // the tests can compare with two bytes either way.
    farByte_[2 * i + 1] = letter && !matchCase_ ? static_cast<char>(byte ^ 0x20) : byte;
  }
#if defined(__SSE2__)
  for (size_t i = 0; i < 4; ++i) farBytes_[i] = _mm_set1_epi8(farByte_[i]);
#endif
  farUtf8_ = encoding_ == EncodingKind::kUtf8;
  // For the pair zy of lazy that is 2 bytes in CP437 and 8 in UTF-8.
  farBack_ = farUtf8_ ? 4 * best : best;
  farPair_ = true;
}

bool StartSkipper::AnyLeaves(uint8_t lead, uint8_t second) const {
  char character[3] = {static_cast<char>(lead), static_cast<char>(second), 0};
  const EncodingKind utf8 = EncodingKind::kUtf8;
  if (lead < 0xE0) {
    return isStart_[static_cast<uint8_t>(PassCharacter(character, 2, utf8, matchCase_).folded[0])];
  }
  // One leaving character among the 64 is enough: Leaves keeps a single answer for each two first
  // bytes, so the others that share them stop the skip too and are left to the automaton.
  for (int third = 0x80; third < 0xC0; ++third) {
    character[2] = static_cast<char>(third);
    const FoldedCharacter folded = PassCharacter(character, 3, utf8, matchCase_);
    if (folded.length == 3 && isStart_[static_cast<uint8_t>(folded.folded[0])]) return true;
  }
  return false;
}

// The entries start as kNotKnown, since a zero would read as an answer already worked out, that no
// character leaves.
std::array<uint8_t, StartSkipper::kUtf8LeafCount> StartSkipper::MakeNotKnown() {
  std::array<uint8_t, kUtf8LeafCount> all;
  all.fill(kNotKnown);
  return all;
}
