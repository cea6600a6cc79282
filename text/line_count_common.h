#pragma once
// What the portable line counting (line_count.cpp) and its x86 part
// (line_count_x86.cpp) share: whether the x86 part is built, and the count
// of the line ends marked in bit masks, with a population count that the
// caller chooses.

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__)
#define FOLIO_LINE_COUNT_X86 1
#endif

// Of the bits set in bits, the index of the n-th (n >= 1, n <= bits set).
inline unsigned NthSetBit(uint64_t bits, int64_t n) {
  for (; n > 1; --n) bits &= bits - 1;
  return static_cast<unsigned>(std::countr_zero(bits));
}

// The count of marked line ends, with the population count given: the
// processor's where it has one, else the library's.
template <int (*kPopCount)(uint64_t)>
int64_t CountMarked(const uint64_t* masks, size_t from, size_t to, int64_t wanted, size_t& at) {
  int64_t count = 0;
  size_t lastWord = 0;
  uint64_t lastBits = 0;
  for (size_t w = from / 64; w * 64 < to; ++w) {
    uint64_t bits = masks[w];
    if (w == from / 64) bits &= ~uint64_t{0} << (from % 64);
    if (to - w * 64 < 64) bits &= (uint64_t{1} << (to - w * 64)) - 1;
    if (bits == 0) continue;
    const int64_t here = kPopCount(bits);
    if (count + here >= wanted) {
      at = w * 64 + NthSetBit(bits, wanted - count);
      return wanted;
    }
    count += here;
    lastWord = w;
    lastBits = bits;
  }
  if (count > 0) at = lastWord * 64 + 63 - static_cast<size_t>(std::countl_zero(lastBits));
  return count;
}

#if defined(FOLIO_LINE_COUNT_X86)
// CountedLineEndMasks in 32-byte registers, for a processor that has them.
int64_t CountedLineEndMasksAvx2(const char* bytes, size_t size, bool& afterCr, uint64_t* masks,
                                uint64_t& emptyWords);
// CountMarked with the processor's population count instruction, for a
// processor that has it.
int64_t CountMarkedWithPopCount(const uint64_t* masks, size_t from, size_t to, int64_t wanted,
                                size_t& at);
#endif
