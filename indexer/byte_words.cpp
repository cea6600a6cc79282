// The word bytes of a row found by their two halves, sixteen bytes at a
// time with SSSE3's byte shuffle where the processor has it; elsewhere
// byte by byte.

#include "indexer/byte_words.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define FOLIO_BYTE_WORDS_X86 1
#endif

namespace {

constexpr size_t kBitsPerWord = 64;
constexpr size_t kStep = 16;
// The classes that one byte of class bits can tell apart.
constexpr size_t kMostClasses = 8;
// More runs than this and the folding costs about as much as the table.
constexpr size_t kMostFoldRuns = 8;

bool HasByteShuffle() {
#if defined(FOLIO_BYTE_WORDS_X86)
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
#else
  return false;
#endif
}

}  // namespace

ByteWords::ByteWords(const std::array<uint8_t, 256>& folded) : folded_(folded) {
  const size_t classes = MakeClasses();
  MakeFoldRuns();
  vectored_ = HasByteShuffle() && classes <= kMostClasses && foldRuns_.size() <= kMostFoldRuns;
}

size_t ByteWords::MakeClasses() {
  // The word bytes of each high half, as a set of low halves; each set that
  // occurs is a class. A byte is a word byte when its high half's class is
  // one of those its low half belongs to.
  std::vector<uint16_t> classes;
  for (size_t high = 0; high < 16; ++high) {
    uint16_t lows = 0;
    for (size_t low = 0; low < 16; ++low) {
      if (folded_[high * 16 + low] != 0) lows = static_cast<uint16_t>(lows | (1U << low));
    }
    if (lows == 0) continue;
    const auto found = std::find(classes.begin(), classes.end(), lows);
    const auto index = static_cast<size_t>(found - classes.begin());
    if (found == classes.end()) classes.push_back(lows);
    if (index >= kMostClasses) continue;
    highClasses_[high] = static_cast<uint8_t>(1U << index);
    for (size_t low = 0; low < 16; ++low) {
      if ((lows >> low) & 1U) lowClasses_[low] |= static_cast<uint8_t>(1U << index);
    }
  }
  return classes.size();
}

void ByteWords::MakeFoldRuns() {
  // Runs of word bytes that fold by the same difference: the ASCII letters
  // of CP437 to capitals, those of Latin-1 and its accented capitals to
  // small letters.
  for (int byte = 0; byte < 256; ++byte) {
    const auto value = static_cast<uint8_t>(byte);
    const uint8_t fold = folded_[value];
    const auto add = static_cast<uint8_t>(fold - value);
    if (fold == 0 || add == 0) continue;
    if (!foldRuns_.empty() && foldRuns_.back().high + 1 == byte && foldRuns_.back().add == add) {
      foldRuns_.back().high = value;
    } else {
      foldRuns_.push_back({value, value, add});
    }
  }
}

void ByteWords::Fold(std::string_view row, size_t size, char* out, uint64_t* wordBits) const {
  std::memset(wordBits, 0, (size + kBitsPerWord - 1) / kBitsPerWord * sizeof(uint64_t));
  if (vectored_) {
    FoldByVectors(row, size, out, wordBits);
  } else {
    FoldByBytes(row, size, out, wordBits);
  }
}

void ByteWords::FoldByBytes(std::string_view row, size_t size, char* out,
                            uint64_t* wordBits) const {
  for (size_t i = 0; i < size; ++i) {
    const uint8_t fold = folded_[static_cast<uint8_t>(row[i])];
    out[i] = static_cast<char>(fold);
    if (fold != 0) wordBits[i / kBitsPerWord] |= uint64_t{1} << (i % kBitsPerWord);
  }
}

#if defined(FOLIO_BYTE_WORDS_X86)

namespace {

// The bytes of v within the run: v - low, taken without sign, is at most
// high - low.
[[gnu::target("ssse3")]] inline __m128i InRun(__m128i v, const ByteWords::Run& run) {
  const __m128i offset = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(run.low)));
  const __m128i span = _mm_set1_epi8(static_cast<char>(run.high - run.low));
  return _mm_cmpeq_epi8(_mm_min_epu8(offset, span), offset);
}

}  // namespace

[[gnu::target("ssse3")]] void ByteWords::FoldByVectors(std::string_view row, size_t size, char* out,
                                                       uint64_t* wordBits) const {
  const __m128i lowTable = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lowClasses_.data()));
  const __m128i highTable = _mm_loadu_si128(reinterpret_cast<const __m128i*>(highClasses_.data()));
  const __m128i halves = _mm_set1_epi8(0x0F);
  const __m128i zero = _mm_setzero_si128();
  for (size_t at = 0; at < size; at += kStep) {
    // A piece that would reach past the row is read from a copy.
    alignas(kStep) char piece[kStep] = {};
    const char* from = row.data() + at;
    if (at + kStep > row.size()) {
      std::memcpy(piece, from, row.size() - at);
      from = piece;
    }
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i lows = _mm_shuffle_epi8(lowTable, _mm_and_si128(v, halves));
    const __m128i highs = _mm_shuffle_epi8(highTable, _mm_and_si128(_mm_srli_epi16(v, 4), halves));
    const __m128i notWord = _mm_cmpeq_epi8(_mm_and_si128(lows, highs), zero);
    __m128i folded = v;
    for (const Run& run : foldRuns_) {
      folded = _mm_add_epi8(
          folded, _mm_and_si128(InRun(v, run), _mm_set1_epi8(static_cast<char>(run.add))));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_andnot_si128(notWord, folded));
    const auto bits = static_cast<uint64_t>(static_cast<uint16_t>(~_mm_movemask_epi8(notWord)));
    wordBits[at / kBitsPerWord] |= bits << (at % kBitsPerWord);
  }
  // The bits of the last piece past size.
  if (size % kBitsPerWord != 0) {
    wordBits[size / kBitsPerWord] &= (uint64_t{1} << (size % kBitsPerWord)) - 1;
  }
}

#else

void ByteWords::FoldByVectors(std::string_view row, size_t size, char* out,
                              uint64_t* wordBits) const {
  FoldByBytes(row, size, out, wordBits);
}

#endif
