// What the automaton finds, and the lines and blocks it finds it in: the
// lines are counted up to each find, a word that ends in the first 128
// characters of its line goes to the whole-word test of the row, a long
// word's occurrence to the window test of its block, and at the end of a
// block the pages of every word found in it are set where the search
// would have looked at the block.

#include <algorithm>
#include <cstring>
#include <limits>

#include "indexer/one_pass_state.h"
#include "text/line_count.h"
#include "text/line_ends.h"
#include "text/unicode.h"
#include "text/windows_1252.h"

// The finds are handled in order, a batch at a time, after the automaton
// has gone on: what the pass knows of a state lies anywhere in memory,
// and looking it up ahead for the finds to come lets the processor wait
// for many of them at once.
void OnePass::HandleFinds() {
  // Without keys of words holding "?" no find needs to ask for them.
  if (anyKeys_) {
    HandleFindsOf<true>();
  } else {
    HandleFindsOf<false>();
  }
}

template <bool kAnyKeys>
void OnePass::HandleFindsOf() {
  constexpr size_t kAhead = 8;
  const size_t count = finds_.size();
  for (size_t f = 0; f < count; ++f) {
    if (f + kAhead < count) {
      __builtin_prefetch(states_.data() + automaton_.NumberOf(finds_[f + kAhead].state));
    }
    const PendingFind& find = finds_[f];
    LineEndsBefore(find.lineIndex);
    WordsEnd<kAnyKeys>(find.state, find.last);
  }
  finds_.clear();
}

// Counts the lines of the piece that end before index, many at a time:
// only the end of a line whose row holds a word, the end of the line that
// completes a block, and the last line end before index, where the
// current line starts, are looked at one by one.
void OnePass::LineEndsBefore(size_t index) {
  // Most words are found in the line of the word found before.
  if (index - counted_ < 64 && counted_ % 64 + (index - counted_) <= 64) {
    const uint64_t bits = lineEnds_[counted_ / 64] >> (counted_ % 64);
    const size_t span = index - counted_;
    if ((span == 64 ? bits : bits & ((uint64_t{1} << span) - 1)) == 0) {
      counted_ = index;
      return;
    }
  }
  while (counted_ < index) {
    int64_t wanted = std::numeric_limits<int64_t>::max();
    if (!candidates_.empty() || WildcardRowsDue()) {
      wanted = 1;
    } else if (block_ < lastBlock_) {
      wanted = kLinesPerBlock - linesInBlock_;
    }
    size_t at = 0;
    const int64_t found = CountMarkedLineEnds(lineEnds_, counted_, index, wanted, at);
    if (found == 0) {
      counted_ = index;
      return;
    }
    linesInBlock_ += static_cast<int>(found) - 1;
    line_ += found - 1;
    LineEndAt(at);
  }
}

// The line end at index of the piece: the line is done, and the next one
// starts after the line end's one or two bytes.
inline void OnePass::LineEndAt(size_t index) {
  EndLine(pieceStart_ + static_cast<int64_t>(index));
  // A CR that ends the piece leaves the next line's start to the next one.
  counted_ = NextLineStart(piece_, index, pieceSize_, lineStartWaits_);
  if (!lineStartWaits_) StartLine(pieceStart_ + static_cast<int64_t>(counted_));
}

// Words end at index of the piece: those of the state and of its shorter
// ends. Every occurrence of a word counts, so a state is passed over on a
// line only once its word has stood whole in the line's row: an
// occurrence inside a longer word does not hide one further on. A key of
// words holding "?" is looked at wherever it ends.
template <bool kAnyKeys>
inline void OnePass::WordsEnd(WordAutomaton::Entry state, size_t index) {
  const uint32_t line = static_cast<uint32_t>(line_);
  const int64_t column = pieceStart_ + static_cast<int64_t>(index) - lineStart_;
  for (uint32_t n = automaton_.NumberOf(state); n != 0;) {
    StateSeen& seen = states_[n];
    if (seen.line != line && seen.word >= 0 && (!kAnyKeys || (seen.flags & StateSeen::kListed))) {
      if (WordEnds(seen, index, column) && seen.line != kEveryTime) seen.line = line;
    }
    if (kAnyKeys && (seen.flags & StateSeen::kKey)) KeyEnds(seen.word, column);
    n = seen.shorterEnd;
  }
}

// The byte at that column of the current line, which lies in this piece
// or, for a line that began in an earlier one, in the row held from there.
inline char OnePass::ByteOfLine(int64_t column) const {
  const int64_t offset = lineStart_ + column;
  return offset >= pieceStart_ ? piece_[static_cast<size_t>(offset - pieceStart_)]
                               : row_[static_cast<size_t>(column)];
}

// The state's word ends at index of the piece, the column of the line
// given; true when it is known to stand whole there. A short word's
// windows need no test: a word of at most 41 characters lies in a window
// wherever it stands, so a block where it stands whole in a row is one
// whose windows hold it.
inline bool OnePass::WordEnds(const StateSeen& state, size_t index, int64_t column) {
  // A state looked at every time that has a word has a long one: the
  // words of its shorter ends are shorter than its own.
  if (state.line == kEveryTime) {
    LongWordEnds(state, index, column);
    return false;
  }
  // A row holds at most 512 bytes of a UTF-8 line (after a byte-order mark
  // that opens the text); which character the word ends with is worked
  // out once the line is done.
  const int64_t rowEnd = unicode_ ? static_cast<int64_t>(rowCapacity_) : kRowLength;
  if (column < rowEnd && linesInBlock_ < kLinesPerBlock) {
    return RowTest(state.word, state.length, index, column);
  }
  return false;
}

// A word found in a row: the whole-word test of this occurrence, true when
// it stands whole. In a CP437 text it needs the bytes next to the word,
// which are at hand, unless the one after it starts the next piece; in a
// Unicode text it is made on characters once the line is done, and so is
// the test of a word whose next byte is not read yet (false here).
inline bool OnePass::RowTest(int word, int length, size_t index, int64_t column) {
  if (unicode_) {
    candidates_.push_back({word, length, static_cast<int>(column)});
    return false;
  }
  const int64_t start = column - length + 1;
  if (start > 0 && IsCp437WordByte(ByteOfLine(start - 1))) return false;
  if (column + 1 >= kRowLength) {
    FoundWhole(word);
    return true;
  }
  if (index + 1 < pieceSize_) {
    if (IsCp437WordByte(piece_[index + 1])) return false;
    FoundWhole(word);
    return true;
  }
  candidates_.push_back({word, length, static_cast<int>(start)});
  return false;
}

// A word of more than 41 characters ends here, in a CP437 text: each of
// its occurrences in the row goes to the row test until one stands whole,
// and any occurrence that lies inside a window marks the block's windows
// as holding it.
void OnePass::LongWordEnds(const StateSeen& state, size_t index, int64_t column) {
  WordState& found = words_[state.word];
  const uint32_t line = static_cast<uint32_t>(line_);
  if (column < kRowLength && linesInBlock_ < kLinesPerBlock && found.rowLine != line) {
    if (RowTest(state.word, state.length, index, column)) found.rowLine = line;
  }
  if (found.windowBlock == block_) return;
  const int64_t last = pieceStart_ + static_cast<int64_t>(index) - blockStart_;
  // In the first window every occurrence lies whole (its start is at
  // least 0).
  if (last % kChunkSize >= state.length - kAlwaysInAWindow) {
    found.windowBlock = block_;
    Touch(state.word);
  }
}

// The line from lineStart_ to lineEnd is done: the whole-word test of its
// row, for the occurrences whose test waited for it.
void OnePass::EndLine(int64_t lineEnd) {
  const bool wildcardRows = WildcardRowsDue();
  if (!candidates_.empty() || wildcardRows) {
    const int64_t rowLength =
        std::min<int64_t>(lineEnd - lineStart_, static_cast<int64_t>(rowCapacity_));
    const char* row = row_;
    if (lineStart_ >= pieceStart_) {
      row = piece_ + (lineStart_ - pieceStart_);
    } else if (rowHeld_ < static_cast<size_t>(rowLength)) {
      std::memcpy(row_ + rowHeld_, piece_, static_cast<size_t>(rowLength) - rowHeld_);
    }
    // Past the line's bytes the row holds blanks, which join nothing.
    const std::string_view rowBytes(row, static_cast<size_t>(rowLength));
    if (!candidates_.empty()) {
      if (unicode_) {
        WholeWordsInUnicodeRow(rowBytes);
      } else {
        for (const RowCandidate& candidate : candidates_) {
          if (WholeWordAt(rowBytes, static_cast<size_t>(candidate.start),
                          static_cast<size_t>(candidate.length))) {
            FoundWhole(candidate.word);
          }
        }
      }
      candidates_.clear();
    }
    if (wildcardRows) WildcardRowTests(rowBytes);
  }
  ++linesInBlock_;
  ++line_;
}

// A line starts at offset at; after line 240 of a block that is where the
// next block begins, which the table must say (the one from start-up, or
// the one the table's count makes ahead of the pass).
void OnePass::StartLine(int64_t at) {
  if (linesInBlock_ == kLinesPerBlock && block_ < lastBlock_) {
    if (at != text_.blockTable[block_ + 1]) consistent_ = false;
    EndBlock();
    ++block_;
    blockStart_ = at;
    linesInBlock_ = 0;
  }
  lineStart_ = at;
  rowHeld_ = 0;
}

// At the end of a piece, the row of a line that goes on into the next one
// is kept, as far as it reaches.
void OnePass::HoldRow() {
  if (lineStartWaits_ || rowHeld_ == rowCapacity_) return;
  const int64_t pieceEnd = pieceStart_ + static_cast<int64_t>(pieceSize_);
  const int64_t from = std::max(lineStart_, pieceStart_);
  const size_t held =
      std::min<size_t>(rowCapacity_ - rowHeld_, static_cast<size_t>(pieceEnd - from));
  std::memcpy(row_ + rowHeld_, piece_ + (from - pieceStart_), held);
  rowHeld_ += held;
}

// The row test of the line's candidates in a Unicode text, on the row the
// loader stores: the first 128 characters of the line (after a byte-order
// mark that opens the text), blanks after them. A candidate is an
// occurrence of its word in the line; it counts where it lies in the row
// and no word character stands next to it.
void OnePass::WholeWordsInUnicodeRow(std::string_view row) {
  const size_t skip = line_ == 0 && text_.byteOrderMark ? kByteOrderMarkLength : 0;
  // The characters are decoded as far as the candidates need them: up to
  // the one after the last candidate.
  size_t lastEnd = 0;
  for (const RowCandidate& candidate : candidates_) {
    lastEnd = std::max(lastEnd, static_cast<size_t>(candidate.start));
  }
  // Most lines of most texts are ASCII as far as their candidates reach:
  // there a character is a byte, and the row is not decoded.
  const size_t asciiEnd = AsciiPrefixEnd(row, skip, lastEnd + 1);
  if (asciiEnd > lastEnd) {
    WholeWordsInAsciiRow(row, skip);
    return;
  }
  char32_t codes[kRowLength];
  size_t ends[kRowLength];  // the byte after each character, from the line's start
  size_t count = 0;
  const bool utf8 = text_.encoding == EncodingKind::kUtf8;
  for (size_t pos = std::min(skip, row.size()); pos < row.size() && count < kRowLength;) {
    if (count >= 2 && ends[count - 2] > lastEnd) break;
    const Decoded character = utf8 ? DecodeUtf8(row.data() + pos, row.size() - pos)
                                   : Decoded{Latin1Character(static_cast<uint8_t>(row[pos])), 1};
    pos += character.length;
    codes[count] = character.code;
    ends[count] = pos;
    ++count;
  }
  auto inWord = [&](size_t index) {
    // Past the line's characters the row holds blanks; past the row, nothing.
    return index < count && encoding_.InWord(codes[index]);
  };
  for (const RowCandidate& candidate : candidates_) {
    const size_t lastByte = static_cast<size_t>(candidate.start);
    const size_t* found = std::upper_bound(ends, ends + count, lastByte);
    if (found == ends + count) continue;  // past the row's 128 characters
    const size_t last = static_cast<size_t>(found - ends);
    const size_t length = static_cast<size_t>(candidate.length);
    if (last + 1 < length) continue;
    const size_t firstIndex = last + 1 - length;
    if ((firstIndex > 0 && inWord(firstIndex - 1)) || inWord(last + 1)) continue;
    FoundWhole(candidate.word);
  }
}

// Where the bytes of the row from skip on stop being ASCII, looked at up
// to before end at least.
size_t OnePass::AsciiPrefixEnd(std::string_view row, size_t skip, size_t end) {
  end = std::min(end, row.size());
  size_t at = std::min(skip, row.size());
  for (uint64_t eight; at + sizeof eight <= end; at += sizeof eight) {
    std::memcpy(&eight, row.data() + at, sizeof eight);
    if ((eight & 0x8080808080808080u) != 0) break;
  }
  while (at < end && static_cast<uint8_t>(row[at]) < 0x80) ++at;
  return at;
}

// The row test of the candidates of a Unicode row that is ASCII up to the
// last byte of each: an occurrence of length characters is that many
// bytes there (a character whose folded form is ASCII is ASCII itself, or
// folds from a sequence of several bytes, which the prefix has none of),
// and it lies in the row when its last byte is one of the row's 128
// characters. Only the character after it may lie past the ASCII bytes.
void OnePass::WholeWordsInAsciiRow(std::string_view row, size_t skip) {
  for (const RowCandidate& candidate : candidates_) {
    const size_t lastByte = static_cast<size_t>(candidate.start);
    const size_t length = static_cast<size_t>(candidate.length);
    if (lastByte - skip >= static_cast<size_t>(kRowLength)) continue;  // past the row
    if (lastByte + 1 < skip + length) continue;
    const size_t first = lastByte + 1 - length;
    if (first > skip && IsCp437WordByte(row[first - 1])) continue;
    const size_t after = lastByte + 1;
    // The row's 128 characters end here, or the line does: no character.
    if (after - skip < static_cast<size_t>(kRowLength) && after < row.size()) {
      const uint8_t next = static_cast<uint8_t>(row[after]);
      const char32_t code = next < 0x80 ? next
                            : text_.encoding == EncodingKind::kUtf8
                                ? DecodeUtf8(row.data() + after, row.size() - after).code
                                : Latin1Character(next);
      if (encoding_.InWord(code)) continue;
    }
    FoundWhole(candidate.word);
  }
}

void OnePass::EndBlock() {
  if (!wildcardsTouched_.empty()) EndBlockOfWildcards();
  for (int word : touched_) {
    // A short word is touched only where it stands whole, in a block whose
    // windows hold it; a long one where its windows do, or where it stands
    // whole.
    WordFinds& state = wordFinds_[word];
    const bool longWord = !unicode_ && lengths_[word] > kAlwaysInAWindow;
    const bool searched = block_ == 1 || !longWord || words_[word].windowBlock == block_ ||
                          state.carryBlock == block_;
    if (searched) {
      if (state.rowPages != 0) pages_.AddBlock(word, block_, state.rowPages);
      if (state.rowPages >> (kPagesPerBlock - 1) & 1) {
        state.carryBlock = block_ + 1;
      }
    }
    state.rowPages = 0;
  }
  touched_.clear();
}
