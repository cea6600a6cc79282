#pragma once
// The count of one chunk of the table pass, from its line-end masks: what
// the one count of a piece (table_count.cpp) does chunk after chunk, and
// what the threads of a window (table_threads.cpp) share out among them.
// Only the table count's own files include it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "store/paged_text.h"
#include "store/table_count.h"

constexpr size_t kMaskWords = kChunkSize / 64;

inline size_t ChunksIn(size_t bytes) {
  return (bytes + kChunkSize - 1) / kChunkSize;
}

// One chunk of a piece, with its line ends as bit masks (LineEndMasks).
struct MarkedChunk {
  const char* bytes;  // the piece
  size_t from;        // the chunk's first byte in the piece
  size_t to;          // just after its last
  size_t usable;      // the bytes of the piece that may be looked at
  const uint64_t* masks;
  int64_t ends;         // the line ends marked
  uint64_t emptyWords;  // bit w: the whole word w of the masks marks none
};

// The row rule over the lines of a chunk: in a wrapped layout the rows of
// the lines longer than the width, which it counts into the block table;
// in the plain one the lines longer than a row, which it tells (the lines
// are counted by the block count).
class RowCounter {
 public:
  // With rowStarts, the rows that end inside lines are noted there, where
  // they begin, instead of being counted: a thread that counts a part of a
  // window cannot know the block they fall in.
  RowCounter(std::vector<int64_t>* table, TableCount& count,
             std::vector<int64_t>* rowStarts = nullptr)
      : table_(table), count_(count), rowStarts_(rowStarts) {}

  // Gives the line's bytes from lineRest up to end (a piece index) to the
  // row rule, when the line may be longer than a row.
  void Feed(const char* bytes, size_t end, bool lineEnds) {
    TableCount& c = count_;
    const int64_t endOffset = c.pieceStart + static_cast<int64_t>(end);
    // A count that begins inside the text (the count of one block) begins
    // at a line's start.
    const int64_t from = std::max({c.lineRest, c.rowsFrom, c.pieceStart});
    if (from >= endOffset) return;
    const int width = c.Wraps() ? c.wrapWidth : kRowLength;
    // A line that ends here and has no more bytes than a row has
    // characters holds one row.
    if (lineEnds && !c.lineFed && endOffset - from <= width) return;
    if (!c.Wraps() && c.lineTold) return;
    if (!c.Wraps() && !c.utf8) {
      TellPastRow(bytes + (from - c.pieceStart), endOffset - from);
      c.lineFed = true;
      c.lineRest = endOffset;
      return;
    }
    // The plain layout asks only whether a line passes its 128th
    // character: the UTF-8 bytes up to it are counted at once.
    int64_t fed = from;
    if (!c.Wraps() && c.utf8) {
      fed += static_cast<int64_t>(c.rows.TakeCharacters(bytes + (from - c.pieceStart),
                                                        static_cast<size_t>(endOffset - from)));
    }
    c.rows.Feed(bytes + (fed - c.pieceStart), static_cast<size_t>(endOffset - fed), fed,
                [&](int64_t rowStart, int64_t /*byte*/) {
                  if (!c.Wraps()) {
                    ++c.longLines;
                    c.lineTold = true;
                    return false;
                  }
                  RowEnded(rowStart);
                  return true;
                });
    c.lineFed = true;
    c.lineRest = endOffset;
  }

  // The plain layout in a single-byte encoding, where a byte is a
  // character: the line passes its row when a byte that is no blank stands
  // past its 128th (blanks there end the row, as the row rule has it), so
  // the bytes are counted and looked at only past the row, without the
  // rule's search for breaks.
  void TellPastRow(const char* bytes, int64_t size) {
    RowBreaker& rows = count_.rows;
    const int64_t fits = std::min<int64_t>(size, rows.width - rows.characters);
    rows.characters += static_cast<int>(fits);
    for (int64_t i = fits; i < size; ++i) {
      if (bytes[i] != ' ' && bytes[i] != '\t') {
        ++count_.longLines;
        count_.lineTold = true;
        return;
      }
    }
  }

  // A row ended inside a line; the next begins at rowStart.
  void RowEnded(int64_t rowStart) {
    if (rowStarts_ != nullptr) {
      rowStarts_->push_back(rowStart);
      return;
    }
    TableCount& c = count_;
    if (++c.lines < kLinesPerBlock) return;
    ++c.block;
    SetTableEntry(*table_, c.block, rowStart);
    c.lines = 0;
  }

  void LineStarts(int64_t at) {
    TableCount& c = count_;
    c.rows.StartLine();
    c.lineRest = at;
    c.lineFed = false;
    c.lineTold = false;
  }

 private:
  std::vector<int64_t>* table_;
  TableCount& count_;
  std::vector<int64_t>* rowStarts_;
};

// Which lines of a chunk a count looks at: all of them; those after the
// chunk's first line end (the line open at its start is counted by the
// thread of the bytes before); or the line open at its start alone (a
// thread that finishes its last line in the bytes of the next).
enum class ChunkLines { kAll, kAfterFirstEnd, kOpenLineOnly };

// The start of a piece: the LF that completes a CR at the end of the piece
// before moves the block start and the open line past it.
void BeginTablePiece(std::vector<int64_t>& table, TableCount& count, const char* bytes,
                     size_t usable);
// The end of a piece counted whole moves the count on to the next.
void EndTablePiece(TableCount& count, const char* bytes, size_t usable, size_t size);

// The plain layout: tells the lines longer than a row among the lines of
// the chunk, and counts the chunk's line ends into the block table.
void TellLongLines(TableCount& count, const MarkedChunk& chunk, ChunkLines lines);
void CountPlainChunk(std::vector<int64_t>& table, TableCount& count, const MarkedChunk& chunk);

// The wrapped layout: the row rule over the lines of the chunk, noting in
// rowStarts where each row that ends inside a line begins, in the order of
// the text; then the block count over the chunk's line ends and the row
// starts that lie among them (those before the next chunk's line ends).
void NoteRowStarts(TableCount& count, const MarkedChunk& chunk, ChunkLines lines,
                   std::vector<int64_t>& rowStarts);
void CountWrappedRows(std::vector<int64_t>& table, TableCount& count, const MarkedChunk& chunk,
                      const int64_t* rowStarts, size_t rowStartCount);
