#pragma once
// The layout of an index file, as far as the file layer must know it: a
// save writes the index file through a temporary file, and what a killed
// save leaves behind is removed only when its bytes prove it one of ours.
//
// Little-endian: the negated text length (4 bytes), the bookmark's block,
// page and line (2 bytes each), lastBlock and lastPage (2 bytes each),
// then blockTable entries 2..lastBlock+1 (4 bytes each). store/ writes and
// reads these files; the ranges here are those its reader accepts.

#include <cstddef>
#include <string_view>

constexpr size_t kIndexHeaderBytes = 14;
// The negated text length that opens the file: a reader checks it first,
// and it is never 0, so a file whose field is 0 is never taken for an
// index.
constexpr size_t kIndexLengthFieldBytes = 4;
constexpr size_t kIndexOffsetBytes = 4;
constexpr int kIndexMostBlocks = 735;
constexpr size_t kLargestIndexFile = kIndexHeaderBytes + kIndexOffsetBytes * kIndexMostBlocks;

// Whether bytes are exactly an index file: a text of at least one byte,
// lastBlock of 1 to 735 with as many offsets after the header and nothing
// more, lastPage and the bookmark within their ranges, and offsets that
// never go back and stay within the text. A file of the user's own
// (notes, a backup of something else) does not pass.
bool HoldsIndexLayout(std::string_view bytes);
