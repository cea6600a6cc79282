/*
 * Counts and marks line ends one byte at a time, and directs the general calls to AVX2, SSE2 or
 * that bytewise loop, by what was built and what the processor reports. The bytewise functions
 * also finish the bytes that the vector ones leave after their last whole 64. afterCr carries the
 * state between calls, so the chunks of a text must be passed in order with the same variable.
 */
#include "text/line_count.h"

#include <bit>

#include "text/line_count_common.h"
#include "text/line_ends.h"

namespace {

int LibraryPopCount(uint64_t bits) {
  return std::popcount(bits);
}

}  // namespace

size_t FindLineEndNumberBytewise(const char* bytes, size_t pos, size_t size, int64_t wanted,
                                 int64_t& counted, bool& afterCr) {
  counted = 0;
  for (; pos < size; ++pos) {
    const char c = bytes[pos];
    // A CR LF pair counts once, at its CR: in "a\r\nb" index 1 is counted and index 2 is not.
    const bool end = c == kCarriageReturn || (c == kLineFeed && !afterCr);
    // Set before the return below, so that a caller going on after a returned CR does not count
    // its LF again.
    afterCr = c == kCarriageReturn;
    if (end && ++counted == wanted) return pos;
  }
  return size;
}

int64_t CountedLineEndMasks(const char* bytes, size_t size, bool& afterCr, uint64_t* masks,
                            uint64_t& emptyWords) {
#if defined(FOLIO_LINE_COUNT_X86)
  if (LineCountHasAvx2()) return CountedLineEndMasksAvx2(bytes, size, afterCr, masks, emptyWords);
#endif
  LineEndMasks(bytes, size, afterCr, masks);
  emptyWords = 0;
  // Only whole words are reported: with size 100 just word 0 is tested, and the 36 bytes in word 1
  // never set a bit.
  for (size_t w = 0; (w + 1) * 64 <= size; ++w) {
    if (masks[w] == 0) emptyWords |= uint64_t{1} << w;
  }
  size_t at = 0;
  // The limit is out of reach, so every mark is counted; at is not passed on.
  return CountMarkedLineEnds(masks, 0, size, INT64_MAX, at);
}

void LineEndMasksBytewise(const char* bytes, size_t size, bool& afterCr, uint64_t* masks) {
  // The loop below only sets bits, so old contents must go first.
  for (size_t w = 0; w < (size + 63) / 64; ++w) masks[w] = 0;
  for (size_t i = 0; i < size; ++i) {
    const char c = bytes[i];
    if (c == kCarriageReturn || (c == kLineFeed && !afterCr))
      masks[i / 64] |= uint64_t{1} << (i % 64);
    afterCr = c == kCarriageReturn;
  }
}

#if defined(FOLIO_LINE_COUNT_X86)

void LineEndMasks(const char* bytes, size_t size, bool& afterCr, uint64_t* masks) {
  if (LineCountHasAvx2()) {
    LineEndMasksAvx2(bytes, size, afterCr, masks);
  } else {
    LineEndMasksSse2(bytes, size, afterCr, masks);
  }
}

int64_t CountMarkedLineEnds(const uint64_t* masks, size_t from, size_t to, int64_t wanted,
                            size_t& at) {
  static const bool hasPopCount = __builtin_cpu_supports("popcnt");
  return hasPopCount ? CountMarkedWithPopCount(masks, from, to, wanted, at)
                     : CountMarked<LibraryPopCount>(masks, from, to, wanted, at);
}

bool LineCountHasSse2() {
  return true;
}

bool LineCountHasAvx2() {
  // Both are required because the AVX2 counting functions also use the population count
  // instruction.
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
  return has;
}

size_t FindLineEndNumber(const char* bytes, size_t pos, size_t size, int64_t wanted,
                         int64_t& counted, bool& afterCr) {
  return LineCountHasAvx2() ? FindLineEndNumberAvx2(bytes, pos, size, wanted, counted, afterCr)
                            : FindLineEndNumberSse2(bytes, pos, size, wanted, counted, afterCr);
}

#else

void LineEndMasks(const char* bytes, size_t size, bool& afterCr, uint64_t* masks) {
  LineEndMasksBytewise(bytes, size, afterCr, masks);
}

int64_t CountMarkedLineEnds(const uint64_t* masks, size_t from, size_t to, int64_t wanted,
                            size_t& at) {
  return CountMarked<LibraryPopCount>(masks, from, to, wanted, at);
}

bool LineCountHasSse2() {
  return false;
}
bool LineCountHasAvx2() {
  return false;
}

size_t FindLineEndNumber(const char* bytes, size_t pos, size_t size, int64_t wanted,
                         int64_t& counted, bool& afterCr) {
  return FindLineEndNumberBytewise(bytes, pos, size, wanted, counted, afterCr);
}

#endif
