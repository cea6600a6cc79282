#include "files/index_layout.h"

#include <cstdint>

namespace {

// The last page group of a block, and the rows of a page: the ranges of
// lastPage and of the bookmark's page and line.
constexpr int kLastPageGroup = 10;
constexpr int kLinesPerPage = 24;

int Get16(std::string_view bytes, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[at + i]); };
  return static_cast<int16_t>(byte(0) | byte(1) << 8);
}

int64_t Get32(std::string_view bytes, size_t at) {
  const auto byte = [&](size_t i) { return uint32_t{static_cast<uint8_t>(bytes[at + i])}; };
  return static_cast<int32_t>(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24);
}

}  // namespace

bool HoldsIndexLayout(std::string_view bytes) {
  if (bytes.size() < kIndexHeaderBytes) return false;
  const int64_t textLength = -Get32(bytes, 0);
  const int bookmarkBlock = Get16(bytes, 4);
  const int bookmarkPage = Get16(bytes, 6);
  const int bookmarkLine = Get16(bytes, 8);
  const int lastBlock = Get16(bytes, 10);
  const int lastPage = Get16(bytes, 12);
  if (textLength < 1) return false;
  if (lastBlock < 1 || lastBlock > kIndexMostBlocks) return false;
  if (bytes.size() != kIndexHeaderBytes + kIndexOffsetBytes * static_cast<size_t>(lastBlock)) {
    return false;
  }
  if (lastPage < 0 || lastPage > kLastPageGroup) return false;
  if (bookmarkBlock < 1 || bookmarkBlock > lastBlock || bookmarkPage < 0 ||
      bookmarkPage > kLastPageGroup || bookmarkLine < 0 || bookmarkLine >= kLinesPerPage) {
    return false;
  }
  // Block 1 begins at 0 and is not stored; each later entry lies past it.
  int64_t previous = 1;
  for (size_t at = kIndexHeaderBytes; at < bytes.size(); at += kIndexOffsetBytes) {
    const int64_t offset = Get32(bytes, at);
    if (offset < previous || offset > textLength) return false;
    previous = offset;
  }
  return true;
}
