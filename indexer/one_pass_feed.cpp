// The one pass: the text is read from its start in 64 KiB pieces and fed
// through the automaton of the words. Every word that ends at some byte is
// looked at twice: for the row (when it ends within the first 128 bytes of
// its line, and only its first occurrence there) and for the block's
// windows. The line ends of each piece are found first, all at once, as
// bit masks; lines are then counted from them many at a time, and only
// where a word was found, and where a block ends, does the pass look for
// where a line starts. There it checks that the block begins where the
// table says, or, where it makes the table, notes it there.
//
// This file reads the pieces and feeds them through the automaton;
// one_pass_rows.cpp handles what it finds.

#include <algorithm>
#include <cstring>
#include <limits>

#include "indexer/one_pass_state.h"
#include "text/line_count.h"
#include "text/line_ends.h"

namespace {

int64_t ChunksIn(int64_t bytes) {
  return (bytes + kChunkSize - 1) / kChunkSize;
}

}  // namespace

bool OnePass::Run(FilePrimitives& files, const std::function<void(int64_t)>& eachPiece) {
  files_ = &files;
  end_ = makeTable_ ? text_.textLength : text_.blockTable[text_.lastBlock + 1];
  lastBlock_ = makeTable_ ? std::numeric_limits<int>::max() : text_.lastBlock;
  // The text open since start-up, read from its start; a text that could
  // not be opened has no handle, and the table pass fails at its first
  // read.
  const int handle = text_.textFile.get();
  files.SeekFile(handle, 0);
  if (files.FileError()) {
    if (makeTable_ && eachPiece) eachPiece(1);
    return false;
  }
  return ReadPieces(files, handle, eachPiece) && EndText();
}

namespace {

PassReading passReading = PassReading::kAhead;

}  // namespace

PassReading SetPassReading(PassReading reading) {
  const PassReading before = passReading;
  passReading = reading;
  return before;
}

// Reads and feeds the text piece by piece; false when a read came up short
// or the text turned out not to be as the table says. A text of more than
// one piece is read ahead, unless words holding "?" are sought, whose
// blocks the pass may read again itself while it feeds.
bool OnePass::ReadPieces(FilePrimitives& files, int handle,
                         const std::function<void(int64_t)>& eachPiece) {
  if (passReading == PassReading::kAhead && wildcards_.empty() &&
      end_ > static_cast<int64_t>(kOnePassReadSize)) {
    return ReadPiecesAhead(files, handle, eachPiece);
  }
  for (pieceStart_ = 0; pieceStart_ < end_ && consistent_;
       pieceStart_ += static_cast<int64_t>(pieceSize_)) {
    const bool whole = ReadPiece(files, handle);
    if (whole || (makeTable_ && failedAt_ < 0)) FeedPiece();
    PieceDone(eachPiece);
    // The failure stays in the file status for the caller's message.
    if (failedAt_ >= 0) return false;
  }
  return consistent_;
}

// The same with a reader thread that reads and counts the pieces ahead.
bool OnePass::ReadPiecesAhead(FilePrimitives& files, int handle,
                              const std::function<void(int64_t)>& eachPiece) {
  const PieceSource source{&files, handle, end_, makeTable_, unicode_};
  PieceReader reader(source, makeTable_ ? text_.blockTable : std::vector<int64_t>{}, tableCount_);
  for (pieceStart_ = 0; pieceStart_ < end_ && consistent_;
       pieceStart_ += static_cast<int64_t>(pieceSize_)) {
    const bool whole = TakePiece(reader.Next());
    if (whole || (makeTable_ && failedAt_ < 0)) FeedPiece();
    PieceDone(eachPiece);
    if (failedAt_ >= 0) break;
  }
  reader.Stop();
  return consistent_ && failedAt_ < 0;
}

// Tells eachPiece the chunks the table pass would have gone through by
// the end of the piece.
void OnePass::PieceDone(const std::function<void(int64_t)>& eachPiece) const {
  if (!eachPiece) return;
  // The table pass goes through chunks up to the one that comes up
  // short, that one included.
  const int64_t through = failedAt_ >= 0 ? failedAt_ / kChunkSize + 1
                                         : ChunksIn(pieceStart_ + static_cast<int64_t>(pieceSize_));
  eachPiece(through - pieceStart_ / kChunkSize);
}

// Ends the last line and the last block once the whole text is read;
// false when what was read is not the text the table describes.
bool OnePass::EndText() {
  const int64_t textEnd = pieceStart_;
  // The table's end as the table pass sets it, before the last line is
  // done, which may open an empty block.
  if (makeTable_) {
    SetTableEnd(text_, tableCount_, textEnd);
  }
  if (lineStartWaits_) {
    StartLine(textEnd);
  } else if (lineStart_ < textEnd) {
    // A final line without a line end is a line like any other; its bytes
    // are those of the last piece and of the row held from earlier ones.
    pieceStart_ -= static_cast<int64_t>(pieceSize_);
    EndLine(textEnd);
    StartLine(textEnd);
  }
  // The last block: its lines end with the text.
  if (!consistent_ || block_ != text_.lastBlock) return false;
  if (!makeTable_ && (linesInBlock_ >= kLinesPerBlock || end_ != text_.textLength)) return false;
  BlankRowsOfTheLastBlock();
  EndBlock();
  EveryPageOfTheBook();
  return true;
}

// Reads the next piece, and a character's last bytes behind it. False when
// a read came up short: the text is not as the table says, or, while the
// pass makes the table, the table pass would fail (failedAt_ tells where).
bool OnePass::ReadPiece(FilePrimitives& files, int handle) {
  const PieceSource source{&files, handle, end_, makeTable_, unicode_};
  piece_ = pieceStore_.get();
  return TakePiece(ReadTextPiece(source, pieceStart_, piece_, text_.blockTable, tableCount_));
}

// Takes the piece read as the one to feed; the same result as ReadPiece.
// A piece read ahead brings the table's entries that its count set, and
// the count after it.
bool OnePass::TakePiece(const PieceRead& read) {
  piece_ = read.bytes;
  readLineEnds_ = read.lineEnds;
  pieceSize_ = read.size;
  lookAhead_ = read.lookAhead;
  if (!read.consistent) consistent_ = false;
  if (read.failedAt >= 0) failedAt_ = read.failedAt;
  if (read.bytes != pieceStore_.get()) {
    for (size_t e = 0; e < read.entries.size(); ++e) {
      SetTableEntry(text_.blockTable, read.firstEntry + static_cast<int>(e), read.entries[e]);
    }
    if (makeTable_) tableCount_ = read.count;
  }
  return read.whole;
}

void OnePass::FeedPiece() {
  const char* bytes = piece_;
  // A piece read ahead comes with its line ends marked.
  if (readLineEnds_ == nullptr) {
    bool afterCr = afterCr_;
    LineEndMasks(bytes, pieceSize_, afterCr, lineEndsStore_.get());
    lineEnds_ = lineEndsStore_.get();
  } else {
    lineEnds_ = readLineEnds_;
  }
  afterCr_ = pieceSize_ > 0 && bytes[pieceSize_ - 1] == kCarriageReturn;
  counted_ = 0;
  if (lineStartWaits_) {
    // The line starts after the LF of the CR that ended the piece before.
    lineStartWaits_ = false;
    if (pieceSize_ > 0 && bytes[0] == kLineFeed) counted_ = 1;
    StartLine(pieceStart_ + static_cast<int64_t>(counted_));
  }

  // The table in registers: this loop runs once for every byte of the text.
  const WordAutomaton::Entry* table = automaton_.table();
  const uint8_t* byteClasses = automaton_.byteClasses();
  uint32_t state = state_;
  const size_t first = consumed_;
  consumed_ = 0;
  if (!skipper_.used()) {
    if (unicode_) {
      FeedInTwoStreams<true>(first);
    } else {
      FeedInTwoStreams<false>(first);
    }
    HandleFinds();
    LineEndsBefore(pieceSize_);
    HoldRow();
    return;
  }
  for (size_t i = first; i < pieceSize_; ++i) {
    if (state == WordAutomaton::kStart && skipper_.used()) {
      i = skipper_.Next(bytes, i, pieceSize_, pieceSize_ + lookAhead_);
      if (i == pieceSize_) break;
    }
    if (unicode_ && static_cast<uint8_t>(bytes[i]) >= 0x80) {
      i = FeedCharacter(state, i);
      continue;
    }
    const WordAutomaton::Entry next = table[state + byteClasses[static_cast<uint8_t>(bytes[i])]];
    state = next & ~WordAutomaton::kEndsWords;
    if (next & WordAutomaton::kEndsWords) Found(state, i, i);
  }
  state_ = state;
  HandleFinds();
  LineEndsBefore(pieceSize_);
  HoldRow();
}

// Where the second half of the stretch from from to end starts: after the
// first line end past the middle. A stretch without one goes as one.
inline size_t OnePass::SecondHalfStart(size_t from, size_t end) const {
  size_t at = 0;
  const size_t middle = from + (end - from) / 2;
  return CountMarkedLineEnds(lineEnds_, middle, end - 1, 1, at) == 1 ? at + 1 : end;
}

// One step of the automaton from state at index of the piece: a byte, or
// in a Unicode text a character above ASCII (as FeedCharacter takes it). Words
// that end there go to found(state, index, last); returns the index after
// the step, which a character may take past the piece's end.
template <bool kUnicode, typename Finds>
inline size_t OnePass::Step(const Tables& tables, uint32_t& state, size_t index, Finds&& found) {
  const char* bytes = tables.bytes;
  const WordAutomaton::Entry* table = tables.table;
  const uint8_t* byteClasses = tables.byteClasses;
  const uint8_t byte = static_cast<uint8_t>(bytes[index]);
  constexpr WordAutomaton::Entry kEnds = WordAutomaton::kEndsWords;
  if (kUnicode && byte >= 0x80) {
    const FoldedCharacter character =
        PassCharacter(bytes + index, pieceSize_ + lookAhead_ - index, text_.encoding, matchCase_);
    WordAutomaton::Entry next = 0;
    for (size_t k = 0; k < character.foldedLength; ++k) {
      next = table[state + byteClasses[static_cast<uint8_t>(character.folded[k])]];
      state = next & ~kEnds;
    }
    const size_t last = index + character.length - 1;
    if (next & kEnds) found(state, index, last);
    return last + 1;
  }
  const WordAutomaton::Entry next = table[state + byteClasses[byte]];
  state = next & ~kEnds;
  if (next & kEnds) found(state, index, index);
  return index + 1;
}

// Each step of the automaton waits for the table entry that the step
// before found, and with a long list the table is larger than the
// processor's caches: a step often waits for memory. A line end leads
// every state back to the start (no word holds one), so the piece is fed
// in stretches that are cut at a line end in the middle, and the two
// halves go through the automaton side by side, each from a state of its
// own: two waits for memory at a time instead of one. The finds of the
// second half are handled after those of the first. In a Unicode text a
// character never holds a line end, so the first half ends at its cut; a
// character of the second half may end past the stretch, which the next
// stretch then starts after.
template <bool kUnicode>
void OnePass::FeedInTwoStreams(size_t first) {
  constexpr size_t kHalf = 4096;
  // Kept in registers: the loop runs once for every byte of the text.
  const Tables tables{piece_, automaton_.table(), automaton_.byteClasses()};
  uint32_t state = state_;
  auto find = [this](uint32_t at, size_t index, size_t last) { Found(at, index, last); };
  auto later = [this](uint32_t at, size_t index, size_t last) {
    secondFinds_.push_back({at, static_cast<uint32_t>(index), static_cast<uint32_t>(last)});
  };
  size_t from = first;
  while (from < pieceSize_) {
    const size_t end = std::min(pieceSize_, from + 2 * kHalf);
    const size_t cut = end - from > kHalf ? SecondHalfStart(from, end) : end;
    size_t a = from;
    size_t b = cut;
    uint32_t second = WordAutomaton::kStart;
    secondFinds_.clear();
    while (a < cut && b < end) {
      a = Step<kUnicode>(tables, state, a, find);
      b = Step<kUnicode>(tables, second, b, later);
    }
    while (a < cut) a = Step<kUnicode>(tables, state, a, find);
    from = a;
    if (cut < end) {
      // The first half ends with a line end: the second goes on from there.
      for (const PendingFind& pending : secondFinds_) {
        Found(pending.state, pending.lineIndex, pending.last);
      }
      state = second;
      while (b < end) b = Step<kUnicode>(tables, state, b, find);
      from = b;
    }
  }
  if (from > pieceSize_) consumed_ = from - pieceSize_;
  state_ = state;
}

// A character above ASCII at index of the piece goes to the automaton as
// the UTF-8 of its folded form, or of itself where case counts (a byte that is no character as
// 0xFF, which no word holds); words can only end with its last byte. Returns the index of its last
// byte, which may lie in the bytes looked ahead.
inline size_t OnePass::FeedCharacter(uint32_t& state, size_t index) {
  const char* bytes = piece_;
  const FoldedCharacter character =
      PassCharacter(bytes + index, pieceSize_ + lookAhead_ - index, text_.encoding, matchCase_);
  const WordAutomaton::Entry* table = automaton_.table();
  const uint8_t* byteClasses = automaton_.byteClasses();
  WordAutomaton::Entry next = 0;
  for (size_t k = 0; k < character.foldedLength; ++k) {
    next = table[state + byteClasses[static_cast<uint8_t>(character.folded[k])]];
    state = next & ~WordAutomaton::kEndsWords;
  }
  const size_t last = index + character.length - 1;
  if (next & WordAutomaton::kEndsWords) Found(state, index, last);
  if (last >= pieceSize_) consumed_ = last + 1 - pieceSize_;
  return last;
}

bool FindPagesInOnePass(const PagedText& text, Console& console, const WordAutomaton& automaton,
                        const PassWords& words, PageBits& pages,
                        const std::function<void()>& eachPiece) {
  // The table is only read: the pass makes none.
  OnePass pass(const_cast<PagedText&>(text), /*makeTable=*/false, automaton, words, pages);
  const bool found = pass.Run(console.files, [&](int64_t) {
    if (eachPiece) eachPiece();
  });
  return found && !pass.wildcardPagesLost();
}

TableInOnePass MakeTableInOnePass(PagedText& text, Console& console, const WordAutomaton& automaton,
                                  const PassWords& words, PageBits& pages,
                                  const std::function<void(int64_t chunks)>& chunks) {
  OnePass pass(text, /*makeTable=*/true, automaton, words, pages);
  if (!pass.Run(console.files, chunks)) return TableInOnePass::kReadError;
  return pass.wildcardPagesLost() ? TableInOnePass::kTableOnly : TableInOnePass::kTableAndPages;
}
