#pragma once
// Every occurrence of a scan text in a row, by the scan's own rule (exact
// or without regard to case, "?" for any one character), so that what the
// pager lights is exactly what its scan would find there.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text/text_encoding.h"
#include "text/unicode_search.h"

// Bytes start to end of a row.
struct ByteSpan {
  size_t start = 0;
  size_t end = 0;
  bool operator==(const ByteSpan&) const = default;
};

class OccurrenceFinder {
 public:
  // Finds nothing.
  OccurrenceFinder() = default;
  // The pattern in the bytes of the text's encoding, as the scan prompt
  // takes it.
  OccurrenceFinder(std::string_view pattern, const TextEncoding& encoding, bool ignoreCase);

  bool FindsNothing() const { return pattern_.empty(); }
  // The occurrences in the row, left to right; each search starts after
  // the end of the one before, so none overlap.
  std::vector<ByteSpan> FindAll(std::string_view row) const;

 private:
  std::string pattern_;
  const TextEncoding* encoding_ = nullptr;
  bool ignoreCase_ = false;
  CharacterPattern characters_;
};
