#pragma once
// Index file bytes made field by field, for the tests of what tells one
// from a file of the user's own.

#include <cstdint>
#include <string>
#include <vector>

struct IndexFields {
  int64_t textLength = 1750;
  int bookmarkBlock = 1;
  int bookmarkPage = 0;
  int bookmarkLine = 0;
  // The lastBlock field; -1 writes the number of offsets, as a save does.
  int lastBlock = -1;
  int lastPage = 3;
  // blockTable entries 2..lastBlock+1: where blocks 2 to 6 begin, and the
  // end of the text.
  std::vector<int64_t> offsets = {240, 480, 720, 960, 1200, 1750};
};

inline std::string IndexBytes(const IndexFields& fields) {
  std::string bytes;
  const auto put = [&](int64_t value, int size) {
    const auto bits = static_cast<uint32_t>(value);
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>(bits >> (8 * i) & 0xFF));
  };
  put(-fields.textLength, 4);
  put(fields.bookmarkBlock, 2);
  put(fields.bookmarkPage, 2);
  put(fields.bookmarkLine, 2);
  put(fields.lastBlock >= 0 ? fields.lastBlock : static_cast<int64_t>(fields.offsets.size()), 2);
  put(fields.lastPage, 2);
  for (int64_t offset : fields.offsets) put(offset, 4);
  return bytes;
}
