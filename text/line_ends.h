#pragma once
// The line rule shared by the table pass and the block loader: a line ends
// at CR LF, at a CR alone or at an LF alone. The text is read in chunks, so
// a CR may be the last byte of one chunk and its LF the first of the next;
// the caller carries that one fact from chunk to chunk.

#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';

// The index of the first CR or LF at or after pos, or size when the rest of
// the chunk holds no line end. Eight bytes are tested at a time (a byte of
// the word XOR a line end is zero where they are equal), since the table
// pass looks at every byte of texts that may be gigabytes long.
inline size_t FindLineEnd(const char* chunk, size_t pos, size_t size) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighBits = 0x8080808080808080u;
  constexpr uint64_t kCarriageReturns = kOnes * static_cast<uint8_t>(kCarriageReturn);
  constexpr uint64_t kLineFeeds = kOnes * static_cast<uint8_t>(kLineFeed);
  while (pos + sizeof(uint64_t) <= size) {
    uint64_t word;
    std::memcpy(&word, chunk + pos, sizeof word);
    uint64_t cr = word ^ kCarriageReturns;
    uint64_t lf = word ^ kLineFeeds;
    if ((((cr - kOnes) & ~cr) | ((lf - kOnes) & ~lf)) & kHighBits) break;
    pos += sizeof word;
  }
  while (pos < size && chunk[pos] != kCarriageReturn && chunk[pos] != kLineFeed) ++pos;
  return pos;
}

// Where the line after the line end at index end begins. A CR that is the
// last byte of the chunk sets lfMayFollow: the next chunk then starts with
// SkipCarriedLineFeed.
inline size_t NextLineStart(const char* chunk, size_t end, size_t size, bool& lfMayFollow) {
  if (chunk[end] == kCarriageReturn) {
    if (end + 1 == size) {
      lfMayFollow = true;
      return size;
    }
    if (chunk[end + 1] == kLineFeed) return end + 2;
  }
  return end + 1;
}

// The first position of a new chunk to look at: past an LF that completes
// the CR that ended the previous chunk. Returns whether it skipped one.
inline bool SkipCarriedLineFeed(const char* chunk, size_t size, bool& lfMayFollow, size_t& pos) {
  bool skip = lfMayFollow && size > 0 && chunk[0] == kLineFeed;
  lfMayFollow = false;
  pos = skip ? 1 : 0;
  return skip;
}
