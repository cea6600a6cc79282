#include "text/byte_search.h"

#include <cstdint>

#include "text/ascii.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

std::string_view TrimBlanks(std::string_view text) {
  constexpr std::string_view kBlanks(" \0", 2);
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

namespace {

template <bool kNoCase>
bool MatchesAt(const char* text, std::string_view pattern) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    char p = pattern[i];
    if (p == '?') continue;
    char t = text[i];
    if (kNoCase) {
      if (AsciiUpper(p) != AsciiUpper(t)) return false;
    } else if (p != t) {
      return false;
    }
  }
  return true;
}

// One fixed character of the pattern as the fast test sees it: a byte
// equals it when (byte | orMask) == value. Without regard to case a letter
// takes bit 5 as set, which maps both its cases, and nothing else, onto the
// lower-case letter.
struct Anchor {
  size_t offset;
  uint8_t value;
  uint8_t orMask;
};

template <bool kNoCase>
Anchor MakeAnchor(std::string_view pattern, size_t offset) {
  const char c = pattern[offset];
  if (kNoCase && IsAsciiLetter(c)) {
    return {offset, static_cast<uint8_t>(c | 0x20), 0x20};
  }
  return {offset, static_cast<uint8_t>(c), 0};
}

bool AnchorHolds(const Anchor& anchor, const char* candidate) {
  return (static_cast<uint8_t>(candidate[anchor.offset]) | anchor.orMask) == anchor.value;
}

// The search proper: candidate starts are the positions at which both
// anchors (the first and the last fixed character of the pattern) hold,
// tested sixteen at a time where the machine allows; each candidate is then
// compared whole, in order, so the first match found is the leftmost.
template <bool kNoCase>
int Find(int start, std::string_view text, std::string_view pattern) {
  if (start <= 0 || text.empty() || static_cast<size_t>(start) > text.size()) return 0;
  if (pattern.empty()) return start;
  if (pattern.size() > text.size()) return 0;
  const char* base = text.data();
  // The last position at which the whole pattern still fits.
  const size_t last = text.size() - pattern.size();
  size_t p = static_cast<size_t>(start - 1);
  if (p > last) return 0;

  size_t first = 0;
  while (first < pattern.size() && pattern[first] == '?') ++first;
  // A pattern of wildcards only matches wherever it fits.
  if (first == pattern.size()) return static_cast<int>(p + 1);
  size_t final = pattern.size() - 1;
  while (pattern[final] == '?') --final;
  const Anchor a = MakeAnchor<kNoCase>(pattern, first);
  const Anchor b = MakeAnchor<kNoCase>(pattern, final);

#if defined(__SSE2__)
  const __m128i aValue = _mm_set1_epi8(static_cast<char>(a.value));
  const __m128i aOr = _mm_set1_epi8(static_cast<char>(a.orMask));
  const __m128i bValue = _mm_set1_epi8(static_cast<char>(b.value));
  const __m128i bOr = _mm_set1_epi8(static_cast<char>(b.orMask));
  // Sixteen candidates p..p+15 need the bytes up to p + 15 + final.
  while (p + 15 <= last) {
    __m128i atA = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + p + a.offset));
    __m128i atB = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + p + b.offset));
    __m128i hits = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(atA, aOr), aValue),
                                 _mm_cmpeq_epi8(_mm_or_si128(atB, bOr), bValue));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    while (mask != 0) {
      size_t candidate = p + static_cast<size_t>(__builtin_ctz(mask));
      if (MatchesAt<kNoCase>(base + candidate, pattern)) return static_cast<int>(candidate + 1);
      mask &= mask - 1;
    }
    p += 16;
  }
#endif
  for (; p <= last; ++p) {
    if (AnchorHolds(a, base + p) && AnchorHolds(b, base + p) &&
        MatchesAt<kNoCase>(base + p, pattern)) {
      return static_cast<int>(p + 1);
    }
  }
  return 0;
}

}  // namespace
int FindPattern(int start, std::string_view text, std::string_view pattern) {
  return Find<false>(start, text, pattern);
}

int FindPatternNoCase(int start, std::string_view text, std::string_view pattern) {
  return Find<true>(start, text, pattern);
}

int32_t ParseNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i == text.size()) return 0;
  bool negative = false;
  if (text[i] == '-') {
    negative = true;
    ++i;
  } else if (text[i] == '+') {
    ++i;
  }
  uint32_t value = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == ' ') continue;
    if (c < '0' || c > '9') break;
    value = value * 10u + static_cast<uint32_t>(c - '0');
  }
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}
