#pragma once
// The line rule shared by the table pass and the block loader: a line ends
// at CR LF, at a CR alone or at an LF alone. The text is read in chunks, so
// a CR may be the last byte of one chunk and its LF the first of the next;
// the caller carries that one fact from chunk to chunk.

#include <cstddef>

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';

// The index of the first CR or LF at or after pos, or size when the rest of
// the chunk holds no line end.
inline size_t FindLineEnd(const char* chunk, size_t pos, size_t size) {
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
