// The one pass: the text is read from its start in 64 KiB pieces and fed
// through the automaton of the words. Every word that ends at some byte is
// looked at twice: for the row (when it ends within the first 128 bytes of
// its line, and only its first occurrence there) and for the block's
// windows. Lines are counted as the table pass counts them, many at a
// time; only where a word was found, and where a block ends, does the pass
// look for where a line starts, and there it checks that the block begins
// where the table says.

#include "indexer/one_pass.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>

#include "store/line_count.h"
#include "store/line_ends.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// An occurrence of at most this many characters lies inside a window
// wherever it falls.
constexpr int kAlwaysInAWindow = kCarriedTail + 1;

// From the start state the automaton stays there on every byte that starts
// no word. When such bytes are few (a list of one or two words), the pass
// skips straight to the next of them, sixteen bytes at a time.
class StartSkipper {
 public:
  static constexpr size_t kMostBytes = 4;

  // In a Unicode text every byte above ASCII may start a character that
  // folds to the start of a word (the Kelvin sign folds to k), so the skip
  // stops at each of them too.
  StartSkipper(const std::vector<uint8_t>& starts, bool stopAtHighBytes)
      : used_(!starts.empty() && starts.size() <= kMostBytes), stopAtHigh_(stopAtHighBytes) {
    for (uint8_t byte : starts) isStart_[byte] = true;
    if (stopAtHighBytes) {
      for (int byte = 0x80; byte < 0x100; ++byte) isStart_[byte] = true;
    }
#if defined(__SSE2__)
    for (size_t i = 0; i < kMostBytes; ++i) {
      starts_[i] = _mm_set1_epi8(static_cast<char>(starts.empty() ? 0 : starts[i % starts.size()]));
    }
#endif
  }

  bool used() const {
    return used_;
  }

  // The first index from from on that holds a byte that starts a word, or
  // to.
  size_t Next(const char* bytes, size_t from, size_t to) const {
#if defined(__SSE2__)
    for (; from + 16 <= to; from += 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from));
      __m128i hits =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, starts_[0]), _mm_cmpeq_epi8(v, starts_[1])),
                       _mm_or_si128(_mm_cmpeq_epi8(v, starts_[2]), _mm_cmpeq_epi8(v, starts_[3])));
      unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
      if (stopAtHigh_) mask |= static_cast<unsigned>(_mm_movemask_epi8(v));
      if (mask != 0) return from + static_cast<size_t>(std::countr_zero(mask));
    }
#endif
    while (from < to && !isStart_[static_cast<uint8_t>(bytes[from])]) ++from;
    return from;
  }

 private:
  bool used_;
  bool stopAtHigh_;
  bool isStart_[256] = {};
#if defined(__SSE2__)
  __m128i starts_[kMostBytes];
#endif
};

class OnePass {
 public:
  OnePass(const PagedText& text, const WordAutomaton& automaton, const std::vector<int>& lengths,
          PageBits& pages)
      : text_(text),
        automaton_(automaton),
        lengths_(lengths),
        pages_(pages),
        encoding_(text.Encoding()),
        unicode_(encoding_.IsUnicode()),
        rowCapacity_(unicode_ ? kWideRowLength + kByteOrderMarkLength : kRowLength),
        skipper_(automaton.StartBytes(), unicode_),
        rowLine_(lengths.size(), -1),
        windowBlock_(lengths.size(), 0),
        touchedBlock_(lengths.size(), 0),
        carryBlock_(lengths.size(), 0),
        rowPages_(lengths.size(), 0) {}

  bool Run(FilePrimitives& files, const std::function<void()>& eachPiece);

 private:
  struct RowCandidate {
    int word;
    // CP437: its column in the row, from 0. Unicode: the byte of the line
    // at which it ends, from the row's start.
    int start;
  };

  void FeedPiece();
  size_t FeedCharacter(uint32_t& state, size_t index);
  void WholeWordsInUnicodeRow(std::string_view row);
  void LineEndsBefore(size_t index);
  void LineEndAt(size_t index);
  int64_t LineStartBefore(size_t index) const;
  void WordsEnd(uint16_t state, size_t index);
  void EndLine(int64_t lineEnd);
  void StartLine(int64_t at);
  void HoldRow();
  void EndBlock();
  void Touch(int word) {
    if (touchedBlock_[word] == block_) return;
    touchedBlock_[word] = block_;
    touched_.push_back(word);
  }

  const PagedText& text_;
  const WordAutomaton& automaton_;
  const std::vector<int>& lengths_;
  PageBits& pages_;
  // A Unicode text is fed to the automaton as the UTF-8 of its folded
  // characters, and its rows are tested on characters.
  const TextEncoding& encoding_;
  const bool unicode_;
  const size_t rowCapacity_;  // the bytes of a line that its row can hold
  const StartSkipper skipper_;
  bool consistent_ = true;  // the text is as the table says, so far

  // The piece of the text read last, and how far its lines are counted.
  // A piece has room for the rest of a character that its last bytes
  // begin: those bytes are read too, and the next piece starts its feed
  // after them (consumed_).
  static constexpr size_t kLookAhead = 3;
  std::unique_ptr<char[]> piece_{new char[kOnePassReadSize + kLookAhead]};
  size_t pieceSize_ = 0;
  size_t lookAhead_ = 0;
  size_t consumed_ = 0;
  int64_t pieceStart_ = 0;
  size_t counted_ = 0;
  bool afterCr_ = false;  // the byte before counted_ is a CR
  uint16_t state_ = WordAutomaton::kStart;

  // Where the pass stands.
  int block_ = 1;
  int64_t blockStart_ = 0;
  int linesInBlock_ = 0;
  int64_t line_ = 0;  // lines of the text before this one
  int64_t lineStart_ = 0;
  // The line before ended with the piece's last byte, a CR: the next line
  // starts after the LF that may open the next piece.
  bool lineStartWaits_ = false;
  // The row of a line that began in an earlier piece: its bytes so far.
  char row_[kWideRowLength + kByteOrderMarkLength];
  size_t rowHeld_ = 0;
  std::vector<RowCandidate> candidates_;

  // For each word: the line whose row saw it first, the block whose
  // windows saw it, the block in which it was last found at all, the block
  // that is searched since a find on page 9 before it, and the pages of
  // the current block where it stands whole.
  std::vector<int64_t> rowLine_;
  std::vector<int> windowBlock_;
  std::vector<int> touchedBlock_;
  std::vector<int> carryBlock_;
  std::vector<uint16_t> rowPages_;
  std::vector<int> touched_;  // the words found in the current block
};

bool OnePass::Run(FilePrimitives& files, const std::function<void()>& eachPiece) {
  const int64_t end = text_.blockTable[text_.lastBlock + 1];
  const int handle = text_.textFile.get();
  files.SeekFile(handle, 0);
  if (files.FileError()) return false;
  for (pieceStart_ = 0; pieceStart_ < end && consistent_;
       pieceStart_ += static_cast<int64_t>(pieceSize_)) {
    pieceSize_ = static_cast<size_t>(std::min<int64_t>(kOnePassReadSize, end - pieceStart_));
    files.ReadBytes(handle, piece_.get(), pieceSize_);
    if (files.FileError()) consistent_ = false;
    lookAhead_ = 0;
    const int64_t pieceEnd = pieceStart_ + static_cast<int64_t>(pieceSize_);
    if (consistent_ && unicode_ && pieceEnd < end &&
        static_cast<uint8_t>(piece_[pieceSize_ - 1]) >= 0x80) {
      lookAhead_ = static_cast<size_t>(std::min<int64_t>(kLookAhead, end - pieceEnd));
      files.ReadBytes(handle, piece_.get() + pieceSize_, lookAhead_);
      if (files.FileError()) consistent_ = false;
      files.SeekFile(handle, pieceEnd);
      if (files.FileError()) consistent_ = false;
    }
    if (consistent_) FeedPiece();
    if (eachPiece) eachPiece();
  }
  if (!consistent_) return false;

  const int64_t textEnd = pieceStart_;
  if (lineStartWaits_) {
    StartLine(textEnd);
  } else if (lineStart_ < textEnd) {
    // A final line without a line end is a line like any other; its bytes
    // are those of the last piece and of the row held from earlier ones.
    pieceStart_ -= static_cast<int64_t>(pieceSize_);
    EndLine(textEnd);
    StartLine(textEnd);
  }
  // The last block: its lines end with the text, or it is full and what
  // follows is not shown (the text of more than 176,400 lines).
  if (!consistent_ || block_ != text_.lastBlock) return false;
  if (linesInBlock_ < kLinesPerBlock && end != text_.textLength) return false;
  EndBlock();
  return true;
}

void OnePass::FeedPiece() {
  const char* bytes = piece_.get();
  const bool lineStartWaited = lineStartWaits_;
  if (SkipCarriedLineFeed(bytes, pieceSize_, lineStartWaits_, counted_)) afterCr_ = false;
  if (lineStartWaited) StartLine(pieceStart_ + static_cast<int64_t>(counted_));

  // The table in registers: this loop runs once for every byte of the text.
  const uint16_t* table = automaton_.table();
  const size_t width = automaton_.width();
  const uint8_t* byteClasses = automaton_.byteClasses();
  uint32_t state = state_;
  const size_t first = consumed_;
  consumed_ = 0;
  for (size_t i = first; i < pieceSize_; ++i) {
    if (state == WordAutomaton::kStart && skipper_.used()) {
      i = skipper_.Next(bytes, i, pieceSize_);
      if (i == pieceSize_) break;
    }
    if (unicode_ && static_cast<uint8_t>(bytes[i]) >= 0x80) {
      i = FeedCharacter(state, i);
      continue;
    }
    const uint16_t next = table[state * width + byteClasses[static_cast<uint8_t>(bytes[i])]];
    state = next & ~WordAutomaton::kEndsWords;
    if (next & WordAutomaton::kEndsWords) {
      LineEndsBefore(i);
      WordsEnd(static_cast<uint16_t>(state), i);
    }
  }
  state_ = static_cast<uint16_t>(state);
  LineEndsBefore(pieceSize_);
  HoldRow();
}

// A character above ASCII at index of the piece goes to the automaton as
// the UTF-8 of its folded form (a byte that is no character as 0xFF, which
// no word holds); words can only end with its last byte. Returns the index
// of its last byte, which may lie in the bytes looked ahead.
size_t OnePass::FeedCharacter(uint32_t& state, size_t index) {
  const char* bytes = piece_.get();
  const Decoded character = encoding_.Next(bytes + index, pieceSize_ + lookAhead_ - index);
  char folded[4];
  size_t count = 1;
  if (character.code == kBadByte) {
    folded[0] = '\xFF';
  } else {
    count = EncodeUtf8(encoding_.Fold(character.code), folded);
  }
  const uint16_t* table = automaton_.table();
  const size_t width = automaton_.width();
  const uint8_t* byteClasses = automaton_.byteClasses();
  uint16_t next = 0;
  for (size_t k = 0; k < count; ++k) {
    next = table[state * width + byteClasses[static_cast<uint8_t>(folded[k])]];
    state = next & ~WordAutomaton::kEndsWords;
  }
  const size_t last = index + character.length - 1;
  if (next & WordAutomaton::kEndsWords) {
    LineEndsBefore(index);
    WordsEnd(static_cast<uint16_t>(state), last);
  }
  if (last >= pieceSize_) consumed_ = last + 1 - pieceSize_;
  return last;
}

// Counts the lines of the piece that end before index, fast, as the table
// pass counts them: only the end of a line whose row holds a word, and the
// end of the line that completes a block, are looked at one by one.
void OnePass::LineEndsBefore(size_t index) {
  while (counted_ < index) {
    int64_t wanted = std::numeric_limits<int64_t>::max();
    if (!candidates_.empty()) {
      wanted = 1;
    } else if (block_ < text_.lastBlock) {
      wanted = kLinesPerBlock - linesInBlock_;
    }
    int64_t found;
    const size_t at = FindLineEndNumber(piece_.get(), counted_, index, wanted, found, afterCr_);
    if (at == index) {
      // Fewer lines end before index; the last of them, if any, is where
      // the current line starts.
      linesInBlock_ += static_cast<int>(found);
      line_ += found;
      if (found > 0) {
        if (index == pieceSize_ && afterCr_) {
          lineStartWaits_ = true;
        } else {
          StartLine(LineStartBefore(index));
        }
      }
      counted_ = index;
      return;
    }
    linesInBlock_ += static_cast<int>(found) - 1;
    line_ += found - 1;
    LineEndAt(at);
  }
}

// Where the line that holds the byte before index starts: after the last
// CR or LF before it.
int64_t OnePass::LineStartBefore(size_t index) const {
  size_t pos = index;
  while (pos > 0 && piece_[pos - 1] != kCarriageReturn && piece_[pos - 1] != kLineFeed) --pos;
  return pieceStart_ + static_cast<int64_t>(pos);
}

// The line end at index of the piece: the line is done, and the next one
// starts after the line end's one or two bytes.
void OnePass::LineEndAt(size_t index) {
  EndLine(pieceStart_ + static_cast<int64_t>(index));
  // A CR that ends the piece leaves the next line's start to the next one.
  counted_ = NextLineStart(piece_.get(), index, pieceSize_, lineStartWaits_);
  afterCr_ = piece_[counted_ - 1] == kCarriageReturn;
  if (!lineStartWaits_) StartLine(pieceStart_ + static_cast<int64_t>(counted_));
}

// Words end at index of the piece.
void OnePass::WordsEnd(uint16_t state, size_t index) {
  const int64_t offset = pieceStart_ + static_cast<int64_t>(index);
  const int64_t column = offset - lineStart_;
  automaton_.ForEachWordEndingIn(state, [&](int word) {
    const int length = lengths_[word];
    // A row holds at most 512 bytes of a UTF-8 line (after a byte-order
    // mark that opens the text); which character the word ends with is
    // worked out once the line is done.
    const int64_t rowEnd = unicode_ ? static_cast<int64_t>(rowCapacity_) : kRowLength;
    if (column < rowEnd && linesInBlock_ < kLinesPerBlock && rowLine_[word] != line_) {
      rowLine_[word] = line_;
      candidates_.push_back(
          {word, unicode_ ? static_cast<int>(column) : static_cast<int>(column) - length + 1});
    }
    // The windows of a Unicode text carry the longest occurrence along:
    // every occurrence in the block is seen by one of them.
    if (unicode_ && windowBlock_[word] != block_) {
      windowBlock_[word] = block_;
      Touch(word);
    } else if (windowBlock_[word] != block_) {
      const int64_t last = offset - blockStart_;
      // In the first window every occurrence lies whole (its start is at
      // least 0), and the test below holds there too.
      if (length <= kAlwaysInAWindow || last % kChunkSize >= length - kAlwaysInAWindow) {
        windowBlock_[word] = block_;
        Touch(word);
      }
    }
  });
}

// The line from lineStart_ to lineEnd is done: the whole-word test of its
// row, for the first occurrence of each word in it.
void OnePass::EndLine(int64_t lineEnd) {
  if (!candidates_.empty()) {
    const int64_t rowLength =
        std::min<int64_t>(lineEnd - lineStart_, static_cast<int64_t>(rowCapacity_));
    const char* row = row_;
    if (lineStart_ >= pieceStart_) {
      row = piece_.get() + (lineStart_ - pieceStart_);
    } else if (rowHeld_ < static_cast<size_t>(rowLength)) {
      std::memcpy(row_ + rowHeld_, piece_.get(), static_cast<size_t>(rowLength) - rowHeld_);
    }
    // Past the line's bytes the row holds blanks, which join nothing.
    const std::string_view rowBytes(row, static_cast<size_t>(rowLength));
    if (unicode_) {
      WholeWordsInUnicodeRow(rowBytes);
    } else {
      for (const RowCandidate& candidate : candidates_) {
        if (WholeWordAt(rowBytes, static_cast<size_t>(candidate.start),
                        static_cast<size_t>(lengths_[candidate.word]))) {
          rowPages_[candidate.word] |= static_cast<uint16_t>(1u << (linesInBlock_ / kLinesPerPage));
          Touch(candidate.word);
        }
      }
    }
    candidates_.clear();
  }
  ++linesInBlock_;
  ++line_;
}

// A line starts at offset at; after line 240 of a block that is where the
// table must have the next block begin.
void OnePass::StartLine(int64_t at) {
  if (linesInBlock_ == kLinesPerBlock && block_ < text_.lastBlock) {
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
  std::memcpy(row_ + rowHeld_, piece_.get() + (from - pieceStart_), held);
  rowHeld_ += held;
}

// The row test of the line's candidates in a Unicode text, on the row the
// loader stores: the first 128 characters of the line (after a byte-order
// mark that opens the text), blanks after them. A candidate is the first
// occurrence of its word in the line; it counts where it lies in the row
// and no word character stands next to it.
void OnePass::WholeWordsInUnicodeRow(std::string_view row) {
  const size_t skip = line_ == 0 && text_.byteOrderMark ? kByteOrderMarkLength : 0;
  char32_t codes[kRowLength];
  size_t ends[kRowLength];  // the byte after each character, from the line's start
  size_t count = 0;
  for (size_t pos = std::min(skip, row.size()); pos < row.size() && count < kRowLength;) {
    const Decoded character = encoding_.Next(row.data() + pos, row.size() - pos);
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
    const size_t length = static_cast<size_t>(lengths_[candidate.word]);
    if (last + 1 < length) continue;
    const size_t firstIndex = last + 1 - length;
    if ((firstIndex > 0 && inWord(firstIndex - 1)) || inWord(last + 1)) continue;
    rowPages_[candidate.word] |= static_cast<uint16_t>(1u << (linesInBlock_ / kLinesPerPage));
    Touch(candidate.word);
  }
}

void OnePass::EndBlock() {
  for (int word : touched_) {
    const bool searched =
        block_ == 1 || windowBlock_[word] == block_ || carryBlock_[word] == block_;
    if (searched) {
      for (int page = 0; page < kPagesPerBlock; ++page) {
        if (rowPages_[word] >> page & 1) pages_.Add(word, (block_ - 1) * kPagesPerBlock + page);
      }
      if (rowPages_[word] >> (kPagesPerBlock - 1) & 1) carryBlock_[word] = block_ + 1;
    }
    rowPages_[word] = 0;
  }
  touched_.clear();
}

}  // namespace

std::vector<int> PageBits::Pages(size_t word) const {
  std::vector<int> pages;
  for (size_t i = 0; i < stride_; ++i) {
    for (uint64_t bits = bits_[word * stride_ + i]; bits != 0; bits &= bits - 1) {
      pages.push_back(static_cast<int>(i * 64) + std::countr_zero(bits) + 1);
    }
  }
  return pages;
}

bool FindPagesInOnePass(const PagedText& text, Console& console, const WordAutomaton& automaton,
                        const std::vector<int>& lengths, PageBits& pages,
                        const std::function<void()>& eachPiece) {
  OnePass pass(text, automaton, lengths, pages);
  return pass.Run(console.files, eachPiece);
}
