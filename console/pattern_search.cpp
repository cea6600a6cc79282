#include "console/pattern_search.h"

#include <cstring>

char UpperCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

namespace {

// Matching compares the pattern at one candidate position; candidates are
// found with memchr on the pattern's first fixed character (and its other
// case), which keeps the leftmost-match rule and costs little per byte.
template <bool kNoCase>
bool MatchesAt(const char* text, std::string_view pattern) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    char p = pattern[i];
    if (p == '?') continue;
    char t = text[i];
    if (kNoCase) {
      if (UpperCase(p) != UpperCase(t)) return false;
    } else if (p != t) {
      return false;
    }
  }
  return true;
}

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

  // The first character of the pattern that is not a wildcard anchors the
  // search; a pattern of wildcards only matches at the start position.
  size_t anchor = 0;
  while (anchor < pattern.size() && pattern[anchor] == '?') ++anchor;
  if (anchor == pattern.size()) return static_cast<int>(p + 1);
  const char a = pattern[anchor];
  const char upper = kNoCase ? UpperCase(a) : a;
  const char lower = (kNoCase && upper >= 'A' && upper <= 'Z') ? static_cast<char>(upper + 32) : upper;

  while (p <= last) {
    const char* from = base + p + anchor;
    size_t span = last - p + 1;
    const char* hit;
    if (upper == lower) {
      hit = static_cast<const char*>(std::memchr(from, upper, span));
    } else {
      const char* h1 = static_cast<const char*>(std::memchr(from, upper, span));
      size_t span2 = h1 ? static_cast<size_t>(h1 - from) : span;
      const char* h2 = static_cast<const char*>(std::memchr(from, lower, span2));
      hit = h2 ? h2 : h1;
    }
    if (!hit) return 0;
    p = static_cast<size_t>(hit - base) - anchor;
    if (MatchesAt<kNoCase>(base + p, pattern)) return static_cast<int>(p + 1);
    ++p;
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
