// The line counting in the x86 vector registers: sixteen bytes at a time
// in SSE2, which every x86-64 processor has, 32 in AVX2 where the
// processor has it, and the processor's population count. Built for
// another processor, these ways count byte by byte.

#include "text/line_count.h"
#include "text/line_count_common.h"
#include "text/line_ends.h"

#if defined(FOLIO_LINE_COUNT_X86)

#include <immintrin.h>

namespace {

// The line ends of 64 bytes as one bit each, from the bit masks of their
// CRs and LFs: an LF counts unless the byte before it, which for the first
// one is the byte before the 64, is a CR.
inline uint64_t LineEndBits(uint64_t crs, uint64_t lfs, bool afterCr) {
  return crs | (lfs & ~((crs << 1) | (afterCr ? 1u : 0u)));
}

// The CRs and the LFs of 64 bytes as two bit masks, in 16-byte registers.
inline void LineEndBytesSse2(const char* bytes, __m128i carriageReturns, __m128i lineFeeds,
                             uint64_t& crs, uint64_t& lfs) {
  crs = 0;
  lfs = 0;
  for (int i = 0; i < 4; ++i) {
    __m128i v =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + static_cast<ptrdiff_t>(16 * i)));
    crs |= static_cast<uint64_t>(
               static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, carriageReturns))))
           << (16 * i);
    lfs |= static_cast<uint64_t>(
               static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lineFeeds))))
           << (16 * i);
  }
}

}  // namespace

// Sixteen bytes to a register: 256-byte groups are counted in byte lanes
// that are summed once a group, and only the group in which the count
// reaches wanted is looked at line end by line end, as bit masks.
size_t FindLineEndNumberSse2(const char* bytes, size_t pos, size_t size, int64_t wanted,
                             int64_t& counted, bool& afterCr) {
  const __m128i carriageReturns = _mm_set1_epi8(kCarriageReturn);
  const __m128i lineFeeds = _mm_set1_epi8(kLineFeed);
  const __m128i zero = _mm_setzero_si128();
  constexpr size_t kGroup = 256;  // at most 16 line ends a lane
  counted = 0;
  while (pos + kGroup <= size) {
    // The CR test of the sixteen bytes before; only its last lane is used.
    __m128i crsBefore = _mm_slli_si128(_mm_cvtsi32_si128(afterCr ? 0xFF : 0), 15);
    __m128i lineEnds = zero;
    for (size_t i = 0; i < kGroup; i += 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + pos + i));
      __m128i crs = _mm_cmpeq_epi8(v, carriageReturns);
      __m128i lfs = _mm_cmpeq_epi8(v, lineFeeds);
      __m128i afterCrs = _mm_or_si128(_mm_slli_si128(crs, 1), _mm_srli_si128(crsBefore, 15));
      // A lane that holds a line end is -1: subtracting counts it.
      lineEnds = _mm_sub_epi8(lineEnds, _mm_or_si128(crs, _mm_andnot_si128(afterCrs, lfs)));
      crsBefore = crs;
    }
    __m128i sums = _mm_sad_epu8(lineEnds, zero);
    const int64_t here = _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
    if (counted + here >= wanted) break;
    counted += here;
    afterCr = (_mm_movemask_epi8(crsBefore) & 0x8000) != 0;
    pos += kGroup;
  }
  while (pos + 64 <= size) {
    uint64_t crs;
    uint64_t lfs;
    LineEndBytesSse2(bytes + pos, carriageReturns, lineFeeds, crs, lfs);
    uint64_t ends = LineEndBits(crs, lfs, afterCr);
    for (uint64_t left = ends; left != 0; left &= left - 1) {
      if (++counted == wanted) {
        const size_t at = pos + static_cast<size_t>(std::countr_zero(left));
        afterCr = bytes[at] == kCarriageReturn;
        return at;
      }
    }
    afterCr = (crs >> 63) != 0;
    pos += 64;
  }
  int64_t rest;
  size_t at = FindLineEndNumberBytewise(bytes, pos, size, wanted - counted, rest, afterCr);
  counted += rest;
  return at;
}

// The CRs or the LFs of 64 bytes as a bit mask, in 32-byte registers.
__attribute__((target("avx2"))) inline uint64_t ByteMask64(const char* bytes, __m256i value) {
  __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
  __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32));
  return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, value))) |
         static_cast<uint64_t>(
             static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, value))))
             << 32;
}

// 32 bytes to a register, 64 bytes as two bit masks, counted with the
// processor's population count; 256 bytes a step while the count stays
// below wanted, then 64 bytes a step to the one that reaches it.
__attribute__((target("avx2,popcnt"))) size_t FindLineEndNumberAvx2(const char* bytes, size_t pos,
                                                                    size_t size, int64_t wanted,
                                                                    int64_t& counted,
                                                                    bool& afterCr) {
  const __m256i carriageReturns = _mm256_set1_epi8(kCarriageReturn);
  const __m256i lineFeeds = _mm256_set1_epi8(kLineFeed);
  counted = 0;
  while (pos + 256 <= size) {
    int64_t here = 0;
    bool crBefore = afterCr;
    for (size_t part = 0; part < 256; part += 64) {
      const uint64_t crs = ByteMask64(bytes + pos + part, carriageReturns);
      const uint64_t lfs = ByteMask64(bytes + pos + part, lineFeeds);
      here += _mm_popcnt_u64(LineEndBits(crs, lfs, crBefore));
      crBefore = (crs >> 63) != 0;
    }
    if (counted + here >= wanted) break;
    counted += here;
    afterCr = crBefore;
    pos += 256;
  }
  while (pos + 64 <= size) {
    const uint64_t crs = ByteMask64(bytes + pos, carriageReturns);
    const uint64_t lfs = ByteMask64(bytes + pos, lineFeeds);
    const uint64_t ends = LineEndBits(crs, lfs, afterCr);
    const int64_t here = _mm_popcnt_u64(ends);
    if (counted + here >= wanted) {
      const size_t at = pos + NthSetBit(ends, wanted - counted);
      counted = wanted;
      afterCr = bytes[at] == kCarriageReturn;
      return at;
    }
    counted += here;
    afterCr = (crs >> 63) != 0;
    pos += 64;
  }
  int64_t rest;
  size_t at = FindLineEndNumberBytewise(bytes, pos, size, wanted - counted, rest, afterCr);
  counted += rest;
  return at;
}

namespace {

// The bytes after the last whole 64 are looked at one by one.
void LastMaskBytewise(const char* bytes, size_t from, size_t size, bool& afterCr, uint64_t* masks) {
  if (from == size) return;
  LineEndMasksBytewise(bytes + from, size - from, afterCr, masks + from / 64);
}

}  // namespace

void LineEndMasksSse2(const char* bytes, size_t size, bool& afterCr, uint64_t* masks) {
  const __m128i carriageReturns = _mm_set1_epi8(kCarriageReturn);
  const __m128i lineFeeds = _mm_set1_epi8(kLineFeed);
  size_t pos = 0;
  for (; pos + 64 <= size; pos += 64) {
    uint64_t crs;
    uint64_t lfs;
    LineEndBytesSse2(bytes + pos, carriageReturns, lineFeeds, crs, lfs);
    masks[pos / 64] = LineEndBits(crs, lfs, afterCr);
    afterCr = (crs >> 63) != 0;
  }
  LastMaskBytewise(bytes, pos, size, afterCr, masks);
}

__attribute__((target("avx2"))) void LineEndMasksAvx2(const char* bytes, size_t size, bool& afterCr,
                                                      uint64_t* masks) {
  const __m256i carriageReturns = _mm256_set1_epi8(kCarriageReturn);
  const __m256i lineFeeds = _mm256_set1_epi8(kLineFeed);
  size_t pos = 0;
  for (; pos + 64 <= size; pos += 64) {
    const uint64_t crs = ByteMask64(bytes + pos, carriageReturns);
    const uint64_t lfs = ByteMask64(bytes + pos, lineFeeds);
    masks[pos / 64] = LineEndBits(crs, lfs, afterCr);
    afterCr = (crs >> 63) != 0;
  }
  LastMaskBytewise(bytes, pos, size, afterCr, masks);
}

__attribute__((target("avx2,popcnt"))) int64_t CountedLineEndMasksAvx2(const char* bytes,
                                                                       size_t size, bool& afterCr,
                                                                       uint64_t* masks,
                                                                       uint64_t& emptyWords) {
  const __m256i carriageReturns = _mm256_set1_epi8(kCarriageReturn);
  const __m256i lineFeeds = _mm256_set1_epi8(kLineFeed);
  int64_t count = 0;
  uint64_t empty = 0;
  size_t pos = 0;
  for (; pos + 64 <= size; pos += 64) {
    const uint64_t crs = ByteMask64(bytes + pos, carriageReturns);
    const uint64_t lfs = ByteMask64(bytes + pos, lineFeeds);
    const uint64_t ends = LineEndBits(crs, lfs, afterCr);
    masks[pos / 64] = ends;
    if (ends == 0) empty |= uint64_t{1} << (pos / 64);
    count += static_cast<int64_t>(_mm_popcnt_u64(ends));
    afterCr = (crs >> 63) != 0;
  }
  if (pos < size) {
    LastMaskBytewise(bytes, pos, size, afterCr, masks);
    count += static_cast<int64_t>(_mm_popcnt_u64(masks[pos / 64]));
  }
  emptyWords = empty;
  return count;
}

__attribute__((target("popcnt"))) int ProcessorPopCount(uint64_t bits) {
  return static_cast<int>(_mm_popcnt_u64(bits));
}

// Flattened, so that the population count is one instruction in the loop
// rather than a call for every word.
__attribute__((target("popcnt"), flatten)) int64_t CountMarkedWithPopCount(const uint64_t* masks,
                                                                           size_t from, size_t to,
                                                                           int64_t wanted,
                                                                           size_t& at) {
  return CountMarked<ProcessorPopCount>(masks, from, to, wanted, at);
}

#else

size_t FindLineEndNumberSse2(const char* bytes, size_t pos, size_t size, int64_t wanted,
                             int64_t& counted, bool& afterCr) {
  return FindLineEndNumberBytewise(bytes, pos, size, wanted, counted, afterCr);
}

size_t FindLineEndNumberAvx2(const char* bytes, size_t pos, size_t size, int64_t wanted,
                             int64_t& counted, bool& afterCr) {
  return FindLineEndNumberBytewise(bytes, pos, size, wanted, counted, afterCr);
}

void LineEndMasksSse2(const char* bytes, size_t size, bool& afterCr, uint64_t* masks) {
  LineEndMasksBytewise(bytes, size, afterCr, masks);
}

void LineEndMasksAvx2(const char* bytes, size_t size, bool& afterCr, uint64_t* masks) {
  LineEndMasksBytewise(bytes, size, afterCr, masks);
}

#endif
