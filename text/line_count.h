#pragma once
// Counting line ends fast, for the table pass, which looks at every byte of
// texts that may be gigabytes long. The rule is that of text/line_ends.h:
// every CR ends a line, and so does every LF that does not directly follow
// a CR.

#include <cstddef>
#include <cstdint>

// Counts line ends from pos on until the wanted-th (wanted >= 1) and returns
// its index (a CR, or an LF that does not directly follow a CR), or size
// when the bytes hold fewer; counted says how many were found. afterCr tells
// whether the byte before pos was a CR, and is left telling it for the byte
// after the last one looked at.
size_t FindLineEndNumber(const char* bytes, size_t pos, size_t size, int64_t wanted,
                         int64_t& counted, bool& afterCr);

// The ways of counting that FindLineEndNumber chooses from, each giving the
// same result: one byte at a time, sixteen-byte registers, and 32-byte
// registers where the processor has them (LineCountHasAvx2).
size_t FindLineEndNumberBytewise(const char* bytes, size_t pos, size_t size, int64_t wanted,
                                 int64_t& counted, bool& afterCr);
size_t FindLineEndNumberSse2(const char* bytes, size_t pos, size_t size, int64_t wanted,
                             int64_t& counted, bool& afterCr);
size_t FindLineEndNumberAvx2(const char* bytes, size_t pos, size_t size, int64_t wanted,
                             int64_t& counted, bool& afterCr);
bool LineCountHasSse2();
bool LineCountHasAvx2();

// The line ends of size bytes as bit masks: bit i % 64 of masks[i / 64]
// is set when byte i ends a line; the bits past size are clear. afterCr is
// as for FindLineEndNumber. masks has room for (size + 63) / 64 words.
void LineEndMasks(const char* bytes, size_t size, bool& afterCr, uint64_t* masks);
// LineEndMasks that also returns how many line ends it marked, counted
// while the masks are made (the table count adds up whole chunks so), for
// at most 4,096 bytes; bit w of emptyWords is set when the whole word w of
// the masks marks none: only there can a line of 127 bytes or more lie.
int64_t CountedLineEndMasks(const char* bytes, size_t size, bool& afterCr, uint64_t* masks,
                            uint64_t& emptyWords);

// Of the line ends marked in masks (as LineEndMasks makes them), those from
// from up to before to: counts up to the wanted-th (wanted >= 1) and
// returns how many were counted; at is then where the last of them lies.
int64_t CountMarkedLineEnds(const uint64_t* masks, size_t from, size_t to, int64_t wanted,
                            size_t& at);
// The ways of making them, as for FindLineEndNumber.
void LineEndMasksBytewise(const char* bytes, size_t size, bool& afterCr, uint64_t* masks);
void LineEndMasksSse2(const char* bytes, size_t size, bool& afterCr, uint64_t* masks);
void LineEndMasksAvx2(const char* bytes, size_t size, bool& afterCr, uint64_t* masks);
