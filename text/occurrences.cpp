/*
 * Collects the spans of a pattern in a row, by bytes or, for a Unicode encoding, by characters.
 * The finder keeps only a pointer to the encoding, which must outlive it.
 */
#include "text/occurrences.h"

#include "text/byte_search.h"

OccurrenceFinder::OccurrenceFinder(std::string_view pattern, const TextEncoding& encoding,
                                   bool ignoreCase)
    : pattern_(pattern), encoding_(&encoding), ignoreCase_(ignoreCase) {
  if (encoding.IsUnicode()) characters_ = MakeCharacterPattern(pattern, encoding, ignoreCase);
}

std::vector<ByteSpan> OccurrenceFinder::FindAll(std::string_view row) const {
  std::vector<ByteSpan> spans;
  // Must precede the use of encoding_, which is null in a default-constructed finder.
  if (pattern_.empty()) return spans;
  if (!encoding_->IsUnicode()) {
    // The byte searches count from 1, as the scan calls them.
    const int length = static_cast<int>(pattern_.size());
    for (int start = 1;;) {
      const int found =
          ignoreCase_ ? FindPatternNoCase(start, row, pattern_) : FindPattern(start, row, pattern_);
      if (found <= 0) break;
      const auto first = static_cast<size_t>(found - 1);
      spans.push_back({first, first + pattern_.size()});
      // With length 2, a match at 3 gives the span 2 to 4 and the next search starts at 5.
      start = found + length;
    }
    return spans;
  }
  if (!characters_.possible || characters_.codes.empty()) return spans;
  for (size_t offset = 0; offset < row.size();) {
    const auto match = FindCharacters(row.substr(offset), *encoding_, characters_);
    // An empty match would not move offset, and the loop would never end.
    if (!match || match->end == match->start) break;
    spans.push_back({offset + match->start, offset + match->end});
    offset += match->end;
  }
  return spans;
}
