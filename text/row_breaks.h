#pragma once
// The row rule of a wrapped layout: a line longer than the width is broken
// into rows of at most width characters, each ending just after its last
// blank (a space or a tab) when the next character would not fit, so that
// a word is never split between two rows; a word longer than the width is
// cut at the width. Blanks past the width end the row they follow. A tab counts as one character,
// as it takes one cell of a row; where it is shown wider the row shows wider.
//
// The rule is fed the bytes of one line, piece after piece, since a line
// may cross the pieces that the table pass and the block loader read. Its
// state is plain values: a count copied before a piece and given up can be
// taken up again. From the start of any row the rule breaks the rest of the
// line as it would have from the line's start, so the block loader, which
// begins at the first row of a block, cuts the rows that the table pass
// counted.

#include <algorithm>
#include <cstddef>
#include <cstdint>

// The widths that --wrap takes, and the one it takes without a value.
constexpr int kNarrowestWrap = 20;
constexpr int kWidestWrap = 128;
constexpr int kDefaultWrap = 80;

struct RowBreaker {
  // The widest by default: a row's 128 characters, past which the plain
  // layout shows and searches nothing.
  int width = kWidestWrap;
  // A character of UTF-8 is a lead byte and the continuation bytes it
  // announces; in a single-byte encoding every byte is one.
  bool utf8 = false;
  int characters = 0;       // of the open row
  int64_t breakAfter = -1;  // just after the open row's last blank, else -1
  int charactersAfterBreak = 0;
  int continuationsDue = 0;

  void StartLine() {
    characters = 0;
    breakAfter = -1;
    charactersAfterBreak = 0;
    continuationsDue = 0;
  }

  // Feeds size bytes of the line that stand at offset at. For every row
  // after the line's first, newRow(rowStart, byteOffset) is called when
  // the byte at byteOffset is the first that the row before cannot take;
  // rowStart (at most byteOffset) is where the new row begins. newRow
  // returns false to stop the feed.
  template <typename NewRow>
  void Feed(const char* bytes, size_t size, int64_t at, NewRow&& newRow) {
    if (utf8) {
      FeedCharacters(bytes, size, at, newRow);
      return;
    }
    // A byte is a character: the bytes that still fit in the row are
    // passed over at once, looking back only for the last blank among them.
    for (size_t i = 0; i < size;) {
      const auto room = static_cast<size_t>(width - characters);
      if (room > 0) {
        const size_t taken = std::min(room, size - i);
        // A blank that opens a row is no place to break: the row before it
        // would be that blank alone.
        const size_t first = characters == 0 ? i + 1 : i;
        size_t blank = i + taken;
        while (blank > first && !IsBlank(bytes[blank - 1])) --blank;
        if (blank > first) {
          NoteBreak(at + static_cast<int64_t>(blank) - 1);
          charactersAfterBreak = static_cast<int>(i + taken - blank);
        } else if (breakAfter >= 0) {
          charactersAfterBreak += static_cast<int>(taken);
        }
        characters += static_cast<int>(taken);
        i += taken;
        continue;
      }
      const int64_t offset = at + static_cast<int64_t>(i);
      // Blanks that do not fit stay at the end of the full row, where they
      // show as nothing; the next row begins with the word after them.
      if (IsBlank(bytes[i])) {
        NoteBreak(offset);
        ++i;
        continue;
      }
      // The byte is taken into the new row on the next round.
      if (!newRow(StartRow(offset), offset)) return;
    }
  }

  // For a row that only counts characters (where the plain layout's 128
  // end), in UTF-8: counts in the bytes up to the first character that the
  // open row has no room for, and returns how many it took. Breaks are not
  // noted; what is left goes to Feed.
  size_t TakeCharacters(const char* bytes, size_t size) {
    // Counted in a local first, which the bytes cannot alias: most pieces
    // fit whole.
    int starts = 0;
    for (size_t i = 0; i < size; ++i) starts += IsContinuation(bytes[i]) ? 0 : 1;
    if (characters + starts > width) {
      const size_t taken = TakeUpToFullRow(bytes, size);
      if (taken < size) return taken;
    }
    characters += starts;
    continuationsDue = ContinuationsDueAfter(bytes, size);
    return size;
  }

 private:
  static bool IsContinuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U;
  }

  // The bytes up to the first character that the open row has no room
  // for, which is then full; all of them, and nothing noted, where every
  // character fits.
  size_t TakeUpToFullRow(const char* bytes, size_t size) {
    int counted = characters;
    for (size_t i = 0; i < size; ++i) {
      if (IsContinuation(bytes[i])) continue;
      if (counted == width) {
        characters = counted;
        continuationsDue = 0;
        return i;
      }
      ++counted;
    }
    return size;
  }

  // The continuation bytes due past the end of bytes: those that the last
  // byte that begins a character announces past the bytes given.
  int ContinuationsDueAfter(const char* bytes, size_t size) const {
    size_t back = 0;
    while (back < size && back < 4 && IsContinuation(bytes[size - 1 - back])) ++back;
    if (back == size) return std::max(0, continuationsDue - static_cast<int>(size));
    if (back == 4) return 0;
    const auto byte = static_cast<unsigned char>(bytes[size - 1 - back]);
    const int length = byte >= 0xF0U ? 4 : byte >= 0xE0U ? 3 : byte >= 0xC0U ? 2 : 1;
    return std::max(0, length - 1 - static_cast<int>(back));
  }

  static bool IsBlank(char byte) { return byte == ' ' || byte == '\t'; }

  // The same, a character of UTF-8 at a time.
  template <typename NewRow>
  void FeedCharacters(const char* bytes, size_t size, int64_t at, NewRow& newRow) {
    for (size_t i = 0; i < size; ++i) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      if (!StartsCharacter(byte)) continue;
      const int64_t offset = at + static_cast<int64_t>(i);
      const bool blank = IsBlank(bytes[i]);
      if (characters == width) {
        if (blank) {
          NoteBreak(offset);
          continue;
        }
        if (!newRow(StartRow(offset), offset)) return;
      }
      ++characters;
      if (blank && characters > 1) {
        NoteBreak(offset);
      } else if (breakAfter >= 0) {
        ++charactersAfterBreak;
      }
    }
  }

  // Whether the byte begins a character, rather than continuing one.
  bool StartsCharacter(unsigned char byte) {
    if (!utf8) return true;
    if (continuationsDue > 0 && (byte & 0xC0U) == 0x80U) {
      --continuationsDue;
      return false;
    }
    continuationsDue = byte >= 0xF0U ? 3 : byte >= 0xE0U ? 2 : byte >= 0xC0U ? 1 : 0;
    return true;
  }
  void NoteBreak(int64_t blankOffset) {
    breakAfter = blankOffset + 1;
    charactersAfterBreak = 0;
  }
  // The full row ends before the character at offset: after its last
  // blank, or, with none, at the width. Returns where the next row begins.
  int64_t StartRow(int64_t offset) {
    const bool cutHere = breakAfter < 0;
    const int64_t rowStart = cutHere ? offset : breakAfter;
    characters = cutHere ? 0 : charactersAfterBreak;
    breakAfter = -1;
    return rowStart;
  }
};
