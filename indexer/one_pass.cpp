// The one pass: the text is read from its start in 64 KiB pieces and fed
// through the automaton of the words. Every word that ends at some byte is
// looked at twice: for the row (when it ends within the first 128 bytes of
// its line, and only its first occurrence there) and for the block's
// windows. The line ends of each piece are found first, all at once, as
// bit masks; lines are then counted from them many at a time, and only
// where a word was found, and where a block ends, does the pass look for
// where a line starts. There it checks that the block begins where the
// table says, or, where it makes the table, notes it there.

#include "indexer/one_pass.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

#include "text/line_count.h"
#include "text/line_ends.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

// An occurrence of at most this many characters lies inside a window
// wherever it falls.
constexpr int kAlwaysInAWindow = kCarriedTail + 1;

int64_t ChunksIn(int64_t bytes) {
  return (bytes + kChunkSize - 1) / kChunkSize;
}

// From the start state the automaton stays there on every byte that starts
// no word. When such bytes are few (a list of one or two words), the pass
// skips straight to the next of them, sixteen bytes at a time.
//
// In a Unicode text a character above ASCII leaves the start when its
// folded form starts with such a byte, and which do is worked out as the
// text shows them: for a Latin-1 byte once, for the first two bytes of a
// UTF-8 character (a few dozen characters at most) when they are first
// met. A UTF-8 character of four bytes is always fed to the automaton.
class StartSkipper {
 public:
  static constexpr size_t kMostBytes = 4;

  StartSkipper(const std::vector<uint8_t>& starts, EncodingKind encoding)
      : used_(!starts.empty() && starts.size() <= kMostBytes), encoding_(encoding) {
    for (uint8_t byte : starts) isStart_[byte] = true;
    if (encoding == EncodingKind::kLatin1) {
      for (int byte = 0x80; byte < 0x100; ++byte) {
        latin1Leaves_[byte - 0x80] =
            isStart_[static_cast<uint8_t>(FoldLatin1(static_cast<uint8_t>(byte)).folded[0])];
      }
    }
#if defined(__SSE2__)
    for (size_t i = 0; i < kMostBytes; ++i) {
      starts_[i] = _mm_set1_epi8(static_cast<char>(starts.empty() ? 0 : starts[i % starts.size()]));
    }
#endif
    if (used_ && encoding == EncodingKind::kUtf8) UseByteTables();
  }

  bool used() const {
    return used_;
  }

  // The first index from from on, up to before to, that holds a byte or
  // a character that leaves the start, or to; limit is where the bytes
  // end that a character may take.
  size_t Next(const char* bytes, size_t from, size_t to, size_t limit) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (byteTables_) return NextByTables(bytes, from, to, limit);
#endif
#if defined(__SSE2__)
    const __m128i continuations = _mm_set1_epi8(static_cast<char>(0xBF));
    for (; from + 16 <= to; from += 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from));
      __m128i hits =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, starts_[0]), _mm_cmpeq_epi8(v, starts_[1])),
                       _mm_or_si128(_mm_cmpeq_epi8(v, starts_[2]), _mm_cmpeq_epi8(v, starts_[3])));
      unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
      if (encoding_ == EncodingKind::kLatin1) {
        mask |= static_cast<unsigned>(_mm_movemask_epi8(v));
      } else if (encoding_ == EncodingKind::kUtf8) {
        // Signed, the bytes 0xC0 to 0xFF (the leads, not the continuations)
        // are those above 0xBF and below 0.
        mask |= static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(v, _mm_cmpgt_epi8(v, continuations))));
      }
      // The characters above ASCII of the sixteen bytes are looked at here,
      // one after another, without going back to the registers.
      for (; mask != 0; mask &= mask - 1) {
        const size_t at = from + static_cast<size_t>(std::countr_zero(mask));
        if (Stops(bytes, at, limit)) return at;
      }
    }
#endif
    for (; from < to; ++from) {
      const uint8_t byte = static_cast<uint8_t>(bytes[from]);
      const bool candidate = isStart_[byte] ||
                             (encoding_ == EncodingKind::kLatin1 && byte >= 0x80) ||
                             (encoding_ == EncodingKind::kUtf8 && byte >= 0xC0);
      if (candidate && Stops(bytes, from, limit)) return from;
    }
    return from;
  }

 private:
  // Whether the skip stops at the byte at at, one that starts a word or,
  // in a Unicode text, starts a character above ASCII.
  bool Stops(const char* bytes, size_t at, size_t limit) {
    if (encoding_ == EncodingKind::kCp437 || static_cast<uint8_t>(bytes[at]) < 0x80) return true;
    return Leaves(bytes + at, limit - at);
  }

  // In a UTF-8 text most characters above ASCII cannot leave the start,
  // and the skip need not stop at their leads: the bytes where it stops
  // are the starts of words, the leads of two bytes of which some
  // character leaves (64 characters each, worked out here), and every lead
  // of three or four bytes. That set is looked up 32 bytes at a time, by
  // the low and the high half of each byte in two tables of 16 entries,
  // whose entries are bits, one for each high half that the set holds:
  // a byte is in the set when the two entries share a bit. That takes
  // processors with 32-byte registers, and a set of at most 8 high halves.
  void UseByteTables() {
#if defined(__x86_64__) && defined(__GNUC__)
    if (!__builtin_cpu_supports("avx2")) return;
    bool inSet[256] = {};
    for (int byte = 0; byte < 0x80; ++byte) inSet[byte] = isStart_[byte];
    for (int lead = 0xC2; lead < 0xE0; ++lead) {
      for (int second = 0x80; second < 0xC0 && !inSet[lead]; ++second) {
        const char character[2] = {static_cast<char>(lead), static_cast<char>(second)};
        inSet[lead] = Leaves(character, 2);
      }
    }
    for (int lead = 0xE0; lead < 0xF5; ++lead) inSet[lead] = true;
    int bits = 0;
    for (int high = 0; high < 16; ++high) {
      uint8_t bit = 0;
      for (int low = 0; low < 16; ++low) {
        if (!inSet[high * 16 + low]) continue;
        if (bit == 0) {
          if (bits == 8) return;
          bit = static_cast<uint8_t>(1u << bits++);
        }
        lowTable_[low] |= bit;
      }
      highTable_[high] = bit;
    }
    byteTables_ = true;
#endif
  }

#if defined(__x86_64__) && defined(__GNUC__)
  __attribute__((target("avx2"))) size_t NextByTables(const char* bytes, size_t from, size_t to,
                                                      size_t limit) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lowTable_));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(highTable_));
    const __m256i lows = _mm256_broadcastsi128_si256(low);
    const __m256i highs = _mm256_broadcastsi128_si256(high);
    const __m256i halves = _mm256_set1_epi8(0x0F);
    for (; from + 32 <= to; from += 32) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + from));
      const __m256i lowBits = _mm256_shuffle_epi8(lows, _mm256_and_si256(v, halves));
      const __m256i highBits =
          _mm256_shuffle_epi8(highs, _mm256_and_si256(_mm256_srli_epi16(v, 4), halves));
      const __m256i shared = _mm256_and_si256(lowBits, highBits);
      uint32_t mask = ~static_cast<uint32_t>(
          _mm256_movemask_epi8(_mm256_cmpeq_epi8(shared, _mm256_setzero_si256())));
      for (; mask != 0; mask &= mask - 1) {
        const size_t at = from + static_cast<size_t>(std::countr_zero(mask));
        if (Stops(bytes, at, limit)) return at;
      }
    }
    for (; from < to; ++from) {
      const uint8_t byte = static_cast<uint8_t>(bytes[from]);
      if ((lowTable_[byte & 0x0F] & highTable_[byte >> 4]) != 0 && Stops(bytes, from, limit)) {
        return from;
      }
    }
    return from;
  }
#endif

  // Whether the character above ASCII at bytes leaves the start.
  bool Leaves(const char* bytes, size_t size) {
    const uint8_t lead = static_cast<uint8_t>(bytes[0]);
    if (encoding_ == EncodingKind::kLatin1) return latin1Leaves_[lead - 0x80];
    if (lead >= 0xF0) return true;
    // A lead without its continuation, or one that starts no character,
    // is a byte that is no character, which no word holds.
    if (lead < 0xC2 || size < 2 || (static_cast<uint8_t>(bytes[1]) & 0xC0) != 0x80) return false;
    uint8_t& known = utf8Leaves_[(lead - 0xC0) * 64 + (static_cast<uint8_t>(bytes[1]) & 0x3F)];
    if (known == kNotKnown) known = AnyLeaves(lead, static_cast<uint8_t>(bytes[1])) ? 1 : 0;
    return known == 1;
  }

  // Whether any character that starts with these two bytes folds to a
  // start: there is one of two bytes, 64 of three.
  bool AnyLeaves(uint8_t lead, uint8_t second) const {
    char character[3] = {static_cast<char>(lead), static_cast<char>(second), 0};
    if (lead < 0xE0) return isStart_[static_cast<uint8_t>(FoldUtf8At(character, 2).folded[0])];
    for (int third = 0x80; third < 0xC0; ++third) {
      character[2] = static_cast<char>(third);
      const FoldedCharacter folded = FoldUtf8At(character, 3);
      if (folded.length == 3 && isStart_[static_cast<uint8_t>(folded.folded[0])]) return true;
    }
    return false;
  }

  static constexpr uint8_t kNotKnown = 2;
  bool used_;
  EncodingKind encoding_;
  bool byteTables_ = false;
  uint8_t lowTable_[16] = {};
  uint8_t highTable_[16] = {};
  bool isStart_[256] = {};
  bool latin1Leaves_[128] = {};
  // For the leads 0xC0 to 0xEF, by their second byte.
  std::array<uint8_t, 48 * 64> utf8Leaves_ = MakeNotKnown();
  static std::array<uint8_t, 48 * 64> MakeNotKnown() {
    std::array<uint8_t, 48 * 64> all;
    all.fill(kNotKnown);
    return all;
  }
#if defined(__SSE2__)
  __m128i starts_[kMostBytes];
#endif
};

class OnePass {
 public:
  // With makeTable the text has no table yet and the pass makes it.
  OnePass(PagedText& text, bool makeTable, const WordAutomaton& automaton,
          const std::vector<int>& lengths, PageBits& pages)
      : text_(text),
        makeTable_(makeTable),
        automaton_(automaton),
        lengths_(lengths),
        pages_(pages),
        encoding_(text.Encoding()),
        unicode_(encoding_.IsUnicode()),
        rowCapacity_(unicode_ ? kWideRowLength + kByteOrderMarkLength : kRowLength),
        skipper_(automaton.StartBytes(), text.encoding),
        words_(lengths.size()),
        wordFinds_(lengths.size()),
        states_(automaton.States()) {
    finds_.reserve(kFindsHeld);
    // States come breadth first, so a state's shorter end comes before it.
    // A state is looked at every time when a long word of a CP437 text
    // ends there, or in its shorter end: that word's window test depends
    // on where it ends.
    for (uint32_t n = 1; n < automaton.States(); ++n) {
      StateSeen& state = states_[n];
      state.word = automaton.WordOf(n);
      state.shorterEnd = automaton.ShorterEnd(n);
      if (state.word >= 0) state.length = static_cast<uint16_t>(lengths[state.word]);
      const bool longWord = !unicode_ && state.length > kAlwaysInAWindow;
      if (longWord || states_[state.shorterEnd].line == kEveryTime) state.line = kEveryTime;
    }
  }

  // eachPiece is called with the chunks that the table pass would have
  // gone through by the end of each piece, since the piece before.
  bool Run(FilePrimitives& files, const std::function<void(int64_t)>& eachPiece);

 private:
  struct RowCandidate {
    int word;
    int length;
    // CP437: its column in the row, from 0. Unicode: the byte of the line
    // at which it ends, from the row's start.
    int start;
  };
  // Lines are counted from 0 and at most a few thousand pass the cap, so
  // their numbers stay far below these marks.
  static constexpr uint32_t kNotYet = 0xFFFFFFFF;
  static constexpr uint32_t kEveryTime = 0xFFFFFFFE;
  // For each state of the automaton, in sixteen bytes, what a find there
  // looks at: the line in which the pass last came to it, its shorter end,
  // the word it has read (or -1) and that word's length. Coming to it
  // again on that line finds nothing new: its word and those of its
  // shorter ends were all seen in the line already, further left. So a
  // short word is seen at most once a line, its first occurrence there.
  struct StateSeen {
    uint32_t line = kNotYet;
    uint32_t shorterEnd = 0;
    int word = -1;
    uint16_t length = 0;
  };

  bool ReadPiece(FilePrimitives& files, int handle);
  void FindTheCap();
  void FeedPiece();
  size_t FeedCharacter(uint32_t& state, size_t index);
  void WholeWordsInUnicodeRow(std::string_view row);
  void LineEndsBefore(size_t index);
  void LineEndAt(size_t index);
  void WordsEnd(WordAutomaton::Entry state, size_t index);
  void EndLine(int64_t lineEnd);
  void StartLine(int64_t at);
  void HoldRow();
  void EndBlock();
  void Touch(int word) {
    if (wordFinds_[word].touchedBlock == block_) return;
    wordFinds_[word].touchedBlock = static_cast<uint16_t>(block_);
    touched_.push_back(word);
  }
  void FoundWhole(int word) {
    wordFinds_[word].rowPages |= static_cast<uint16_t>(1u << (linesInBlock_ / kLinesPerPage));
    Touch(word);
  }
  void WordEnds(const StateSeen& state, size_t index, int64_t column);
  void LongWordEnds(const StateSeen& state, size_t index, int64_t column);
  void RowTest(int word, int length, size_t index, int64_t column);
  // Words end in state at last, in the character or byte at lineIndex.
  void Found(WordAutomaton::Entry state, size_t lineIndex, size_t last) {
    finds_.push_back({state, static_cast<uint32_t>(lineIndex), static_cast<uint32_t>(last)});
    if (finds_.size() == kFindsHeld) HandleFinds();
  }
  void HandleFinds();
  void FeedInTwoStreams(size_t first);
  char ByteOfLine(int64_t column) const;

  PagedText& text_;
  const bool makeTable_;
  const WordAutomaton& automaton_;
  const std::vector<int>& lengths_;
  PageBits& pages_;
  // A Unicode text is fed to the automaton as the UTF-8 of its folded
  // characters, and its rows are tested on characters.
  const TextEncoding& encoding_;
  const bool unicode_;
  const size_t rowCapacity_;  // the bytes of a line that its row can hold
  StartSkipper skipper_;
  bool consistent_ = true;  // the text is as the table says, so far
  // Where the pass ends: the end of the table, or, while the pass makes
  // the table, the end of the text until the cap is met.
  int64_t end_ = 0;
  // The last block there may be: the table's, or, while the pass makes
  // it, the 735th.
  int lastBlock_ = 0;
  bool capped_ = false;
  // Where a read failed while the pass makes the table: the first byte it
  // did not get.
  int64_t failedAt_ = -1;

  // The piece of the text read last, and how far its lines are counted.
  // A piece has room for the rest of a character that its last bytes
  // begin: those bytes are read too, and the next piece starts its feed
  // after them (consumed_).
  static constexpr size_t kLookAhead = 3;
  std::unique_ptr<char[]> piece_{new char[kOnePassReadSize + kLookAhead]};
  // The line ends of the piece, a bit a byte.
  std::unique_ptr<uint64_t[]> lineEnds_{new uint64_t[kOnePassReadSize / 64 + 1]};
  size_t pieceSize_ = 0;
  size_t lookAhead_ = 0;
  size_t consumed_ = 0;
  int64_t pieceStart_ = 0;
  size_t counted_ = 0;
  bool afterCr_ = false;  // the byte before the piece is a CR
  WordAutomaton::Entry state_ = WordAutomaton::kStart;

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
  // The finds of the automaton not handled yet.
  struct PendingFind {
    WordAutomaton::Entry state;
    uint32_t lineIndex;
    uint32_t last;
  };
  static constexpr size_t kFindsHeld = 512;
  std::vector<PendingFind> finds_;
  // The finds of the second half of a stretch (FeedInTwoStreams).
  std::vector<PendingFind> secondFinds_;

  // What the pass knows of each word found whole in a row, and of each long
  // word of a CP437 text, whose window test depends on where it ends.
  // Blocks are numbered up to 736, so 16 bits hold them.
  struct WordState {
    uint32_t rowLine = kNotYet;  // the line whose row saw it first
    uint16_t windowBlock = 0;    // the block whose windows saw it
  };
  struct WordFinds {
    uint16_t touchedBlock = 0;  // the block in which it was last found at all
    uint16_t carryBlock = 0;    // the block searched since a find on page 9 before it
    uint16_t rowPages = 0;      // the pages of the current block where it stands whole
  };
  std::vector<WordState> words_;
  std::vector<WordFinds> wordFinds_;
  std::vector<int> touched_;  // the words found in the current block
  std::vector<StateSeen> states_;
};

bool OnePass::Run(FilePrimitives& files, const std::function<void(int64_t)>& eachPiece) {
  end_ = makeTable_ ? text_.textLength : text_.blockTable[text_.lastBlock + 1];
  lastBlock_ = makeTable_ ? kMaxBlocks : text_.lastBlock;
  // The text open since start-up, read from its start; a text that could
  // not be opened has no handle, and the table pass fails at its first
  // read.
  const int handle = text_.textFile.get();
  files.SeekFile(handle, 0);
  if (files.FileError()) {
    if (makeTable_ && eachPiece) eachPiece(1);
    return false;
  }
  for (pieceStart_ = 0; pieceStart_ < end_ && consistent_;
       pieceStart_ += static_cast<int64_t>(pieceSize_)) {
    const bool whole = ReadPiece(files, handle);
    if (whole || (makeTable_ && failedAt_ < 0)) FeedPiece();
    if (eachPiece) {
      // The table pass goes through chunks up to the one that comes up
      // short, that one included.
      const int64_t through = failedAt_ >= 0
                                  ? failedAt_ / kChunkSize + 1
                                  : ChunksIn(pieceStart_ + static_cast<int64_t>(pieceSize_));
      eachPiece(through - pieceStart_ / kChunkSize);
    }
    // The failure stays in the file status for the caller's message.
    if (failedAt_ >= 0) return false;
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
  if (makeTable_) {
    // At the cap the last block is full, and the entry behind it is the
    // end of the chunk in which the cap was reached.
    text_.lastBlock = block_;
    text_.blockTable[block_ + 1] = textEnd;
    text_.lastPage = std::min(linesInBlock_, kLinesPerBlock) / kLinesPerPage;
  } else {
    // The last block: its lines end with the text, or it is full and what
    // follows is not shown (the text of more than 176,400 lines).
    if (!consistent_ || block_ != text_.lastBlock) return false;
    if (linesInBlock_ < kLinesPerBlock && end_ != text_.textLength) return false;
  }
  EndBlock();
  return true;
}

// Reads the next piece, and a character's last bytes behind it. False when
// a read came up short: the text is not as the table says, or, while the
// pass makes the table, the table pass would fail, unless the cap lies in
// the chunks read whole (failedAt_ is then left unset and the piece ends
// with them).
bool OnePass::ReadPiece(FilePrimitives& files, int handle) {
  pieceSize_ = static_cast<size_t>(std::min<int64_t>(kOnePassReadSize, end_ - pieceStart_));
  lookAhead_ = 0;
  const size_t got = files.ReadBytes(handle, piece_.get(), pieceSize_);
  if (files.FileError()) {
    if (!makeTable_) {
      consistent_ = false;
      return false;
    }
    // Only the chunks read whole count, as they would for the table pass;
    // if the cap is among them, the pass ends there as the table pass would.
    pieceSize_ = got / kChunkSize * kChunkSize;
    bool afterCr = afterCr_;
    LineEndMasks(piece_.get(), pieceSize_, afterCr, lineEnds_.get());
    size_t at = 0;
    const int64_t lines = CountMarkedLineEnds(lineEnds_.get(), 0, pieceSize_, kMaxLines, at);
    if (line_ + lines < kMaxLines) failedAt_ = pieceStart_ + static_cast<int64_t>(got);
    return false;
  }
  const int64_t pieceEnd = pieceStart_ + static_cast<int64_t>(pieceSize_);
  if (unicode_ && pieceEnd < end_ && static_cast<uint8_t>(piece_[pieceSize_ - 1]) >= 0x80) {
    const size_t wanted = static_cast<size_t>(std::min<int64_t>(kLookAhead, end_ - pieceEnd));
    lookAhead_ = files.ReadBytes(handle, piece_.get() + pieceSize_, wanted);
    bool failed = files.FileError();
    if (!failed) {
      files.SeekFile(handle, pieceEnd);
      failed = files.FileError();
    }
    if (failed) {
      // The table pass would fail at the chunk after this piece.
      if (makeTable_) failedAt_ = pieceEnd + static_cast<int64_t>(lookAhead_);
      consistent_ = makeTable_;
      lookAhead_ = 0;
      return false;
    }
  }
  return true;
}

// While the pass makes the table: when line 176,400 ends in this piece,
// the pass ends with the chunk in which it ends, as the table pass does.
void OnePass::FindTheCap() {
  if (!makeTable_ || capped_ || line_ + static_cast<int64_t>(pieceSize_) < kMaxLines) return;
  size_t at = 0;
  const int64_t wanted = kMaxLines - line_;
  if (CountMarkedLineEnds(lineEnds_.get(), 0, pieceSize_, wanted, at) < wanted) return;
  const int64_t lineEnd = pieceStart_ + static_cast<int64_t>(at);
  end_ = std::min(text_.textLength, (lineEnd / kChunkSize + 1) * kChunkSize);
  capped_ = true;
  pieceSize_ = static_cast<size_t>(end_ - pieceStart_);
  lookAhead_ = 0;
  // The line ends past the new end of the piece are not there.
  const size_t words = (kOnePassReadSize + 63) / 64;
  for (size_t w = pieceSize_ / 64; w < words; ++w) {
    const size_t from = w * 64;
    lineEnds_[w] =
        from >= pieceSize_ ? 0 : lineEnds_[w] & ((uint64_t{1} << (pieceSize_ - from)) - 1);
  }
}

void OnePass::FeedPiece() {
  const char* bytes = piece_.get();
  bool afterCr = afterCr_;
  LineEndMasks(bytes, pieceSize_, afterCr, lineEnds_.get());
  FindTheCap();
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
  if (!unicode_ && !skipper_.used()) {
    FeedInTwoStreams(first);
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

// The finds are handled in order, a batch at a time, after the automaton
// has gone on: what the pass knows of a state lies anywhere in memory,
// and looking it up ahead for the finds to come lets the processor wait
// for many of them at once.
void OnePass::HandleFinds() {
  constexpr size_t kAhead = 8;
  const size_t count = finds_.size();
  for (size_t f = 0; f < count; ++f) {
    if (f + kAhead < count) {
      __builtin_prefetch(states_.data() + automaton_.NumberOf(finds_[f + kAhead].state));
    }
    const PendingFind& find = finds_[f];
    LineEndsBefore(find.lineIndex);
    WordsEnd(find.state, find.last);
  }
  finds_.clear();
}

// Each step of the automaton waits for the table entry that the step
// before found, and with a long list the table is larger than the
// processor's caches: a step often waits for memory. A line end leads
// every state back to the start (no word holds one), so the piece is fed
// in stretches that are cut at a line end in the middle, and the two
// halves go through the automaton side by side, each from a state of its
// own: two waits for memory at a time instead of one. The finds of the
// second half are handled after those of the first.
void OnePass::FeedInTwoStreams(size_t first) {
  constexpr size_t kHalf = 4096;
  const char* bytes = piece_.get();
  const WordAutomaton::Entry* table = automaton_.table();
  const uint8_t* byteClasses = automaton_.byteClasses();
  constexpr WordAutomaton::Entry kEnds = WordAutomaton::kEndsWords;
  uint32_t state = state_;
  for (size_t from = first; from < pieceSize_;) {
    const size_t end = std::min(pieceSize_, from + 2 * kHalf);
    // The second half starts after the first line end past the middle; a
    // stretch without one goes as one.
    size_t cut = end;
    if (end - from > kHalf) {
      size_t at = 0;
      const size_t middle = from + (end - from) / 2;
      if (CountMarkedLineEnds(lineEnds_.get(), middle, end - 1, 1, at) == 1) cut = at + 1;
    }
    size_t a = from;
    size_t b = cut;
    uint32_t second = WordAutomaton::kStart;
    secondFinds_.clear();
    for (; a < cut && b < end; ++a, ++b) {
      const WordAutomaton::Entry nextA = table[state + byteClasses[static_cast<uint8_t>(bytes[a])]];
      const WordAutomaton::Entry nextB =
          table[second + byteClasses[static_cast<uint8_t>(bytes[b])]];
      state = nextA & ~kEnds;
      second = nextB & ~kEnds;
      if (nextA & kEnds) Found(state, a, a);
      if (nextB & kEnds) {
        secondFinds_.push_back({second, static_cast<uint32_t>(b), static_cast<uint32_t>(b)});
      }
    }
    for (; a < cut; ++a) {
      const WordAutomaton::Entry next = table[state + byteClasses[static_cast<uint8_t>(bytes[a])]];
      state = next & ~kEnds;
      if (next & kEnds) Found(state, a, a);
    }
    if (cut < end) {
      // The first half ends with a line end: the second goes on from there.
      for (const PendingFind& find : secondFinds_) Found(find.state, find.lineIndex, find.last);
      state = second;
      for (; b < end; ++b) {
        const WordAutomaton::Entry next =
            table[state + byteClasses[static_cast<uint8_t>(bytes[b])]];
        state = next & ~kEnds;
        if (next & kEnds) Found(state, b, b);
      }
    }
    from = end;
  }
  state_ = state;
}

// A character above ASCII at index of the piece goes to the automaton as
// the UTF-8 of its folded form (a byte that is no character as 0xFF, which
// no word holds); words can only end with its last byte. Returns the index
// of its last byte, which may lie in the bytes looked ahead.
size_t OnePass::FeedCharacter(uint32_t& state, size_t index) {
  const char* bytes = piece_.get();
  const FoldedCharacter character = text_.encoding == EncodingKind::kUtf8
                                        ? FoldUtf8At(bytes + index, pieceSize_ + lookAhead_ - index)
                                        : FoldLatin1(static_cast<uint8_t>(bytes[index]));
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
    if (!candidates_.empty()) {
      wanted = 1;
    } else if (block_ < lastBlock_) {
      wanted = kLinesPerBlock - linesInBlock_;
    }
    size_t at = 0;
    const int64_t found = CountMarkedLineEnds(lineEnds_.get(), counted_, index, wanted, at);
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
void OnePass::LineEndAt(size_t index) {
  EndLine(pieceStart_ + static_cast<int64_t>(index));
  // A CR that ends the piece leaves the next line's start to the next one.
  counted_ = NextLineStart(piece_.get(), index, pieceSize_, lineStartWaits_);
  if (!lineStartWaits_) StartLine(pieceStart_ + static_cast<int64_t>(counted_));
}

// Words end at index of the piece: those of the state and of its shorter
// ends, each state once a line.
void OnePass::WordsEnd(WordAutomaton::Entry state, size_t index) {
  const uint32_t line = static_cast<uint32_t>(line_);
  const int64_t column = pieceStart_ + static_cast<int64_t>(index) - lineStart_;
  for (uint32_t n = automaton_.NumberOf(state); n != 0;) {
    StateSeen& seen = states_[n];
    if (seen.line == line) return;
    if (seen.line != kEveryTime) seen.line = line;
    if (seen.word >= 0) WordEnds(seen, index, column);
    n = seen.shorterEnd;
  }
}

// The byte at that column of the current line, which lies in this piece
// or, for a line that began in an earlier one, in the row held from there.
char OnePass::ByteOfLine(int64_t column) const {
  const int64_t offset = lineStart_ + column;
  return offset >= pieceStart_ ? piece_[static_cast<size_t>(offset - pieceStart_)]
                               : row_[static_cast<size_t>(column)];
}

// The state's word ends at index of the piece, the column of the line
// given. A short word is seen here once a line, at its first occurrence,
// and its windows need no test: a word of at most 41 characters lies in a
// window wherever it stands, so a block where it stands whole in a row is
// one whose windows hold it.
inline void OnePass::WordEnds(const StateSeen& state, size_t index, int64_t column) {
  // A state looked at every time that has a word has a long one: the
  // words of its shorter ends are shorter than its own.
  if (state.line == kEveryTime) {
    LongWordEnds(state, index, column);
    return;
  }
  // A row holds at most 512 bytes of a UTF-8 line (after a byte-order mark
  // that opens the text); which character the word ends with is worked
  // out once the line is done.
  const int64_t rowEnd = unicode_ ? static_cast<int64_t>(rowCapacity_) : kRowLength;
  if (column < rowEnd && linesInBlock_ < kLinesPerBlock) {
    RowTest(state.word, state.length, index, column);
  }
}

// A word found in a row, at its first occurrence there: the whole-word
// test. In a CP437 text it needs the bytes next to the word, which are at
// hand, unless the one after it starts the next piece; in a Unicode text it
// is made on characters once the line is done.
inline void OnePass::RowTest(int word, int length, size_t index, int64_t column) {
  if (unicode_) {
    candidates_.push_back({word, length, static_cast<int>(column)});
    return;
  }
  const int64_t start = column - length + 1;
  if (start > 0 && IsCp437WordByte(ByteOfLine(start - 1))) return;
  if (column + 1 >= kRowLength) {
    FoundWhole(word);
  } else if (index + 1 < pieceSize_) {
    if (!IsCp437WordByte(piece_[index + 1])) FoundWhole(word);
  } else {
    candidates_.push_back({word, length, static_cast<int>(start)});
  }
}

// A word of more than 41 characters ends here, in a CP437 text: its first
// occurrence in the line goes to the row test, and any occurrence that
// lies inside a window marks the block's windows as holding it.
void OnePass::LongWordEnds(const StateSeen& state, size_t index, int64_t column) {
  WordState& found = words_[state.word];
  const uint32_t line = static_cast<uint32_t>(line_);
  if (column < kRowLength && linesInBlock_ < kLinesPerBlock && found.rowLine != line) {
    found.rowLine = line;
    RowTest(state.word, state.length, index, column);
  }
  if (found.windowBlock == block_) return;
  const int64_t last = pieceStart_ + static_cast<int64_t>(index) - blockStart_;
  // In the first window every occurrence lies whole (its start is at
  // least 0).
  if (last % kChunkSize >= state.length - kAlwaysInAWindow) {
    found.windowBlock = static_cast<uint16_t>(block_);
    Touch(state.word);
  }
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
                        static_cast<size_t>(candidate.length))) {
          FoundWhole(candidate.word);
        }
      }
    }
    candidates_.clear();
  }
  ++linesInBlock_;
  ++line_;
}

// A line starts at offset at; after line 240 of a block that is where the
// next block begins, which the table must say, or is noted in the table
// being made.
void OnePass::StartLine(int64_t at) {
  if (linesInBlock_ == kLinesPerBlock && block_ < lastBlock_) {
    if (makeTable_) {
      text_.blockTable[block_ + 1] = at;
    } else if (at != text_.blockTable[block_ + 1]) {
      consistent_ = false;
    }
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
  // The characters are decoded as far as the candidates need them: up to
  // the one after the last candidate.
  size_t lastEnd = 0;
  for (const RowCandidate& candidate : candidates_) {
    lastEnd = std::max(lastEnd, static_cast<size_t>(candidate.start));
  }
  char32_t codes[kRowLength];
  size_t ends[kRowLength];  // the byte after each character, from the line's start
  size_t count = 0;
  const bool utf8 = text_.encoding == EncodingKind::kUtf8;
  for (size_t pos = std::min(skip, row.size()); pos < row.size() && count < kRowLength;) {
    if (count >= 2 && ends[count - 2] > lastEnd) break;
    const Decoded character = utf8 ? DecodeUtf8(row.data() + pos, row.size() - pos)
                                   : Decoded{static_cast<uint8_t>(row[pos]), 1};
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

void OnePass::EndBlock() {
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
        state.carryBlock = static_cast<uint16_t>(block_ + 1);
      }
    }
    state.rowPages = 0;
  }
  touched_.clear();
}

}  // namespace

PageBits::PageBits(size_t words, int blocks)
    : stride_((static_cast<size_t>(blocks) * kPagesPerBlock + 63) / 64), place_(words, 0) {}

size_t PageBits::MostBytes(size_t words, int blocks) {
  return words * ((static_cast<size_t>(blocks) * kPagesPerBlock + 63) / 64) * sizeof(uint64_t);
}

int PageBits::MostBlocks(int64_t textLength) {
  return static_cast<int>(std::min<int64_t>(kMaxBlocks, textLength / kLinesPerBlock + 1));
}

uint64_t* PageBits::Bits(size_t word) const {
  const size_t place = place_[word] - 1;
  return pools_[place / kWordsPerPool].get() + (place % kWordsPerPool) * stride_;
}

uint64_t* PageBits::PlaceFor(size_t word) {
  if (place_[word] == 0) {
    if (found_ % kWordsPerPool == 0) {
      pools_.emplace_back(new uint64_t[kWordsPerPool * stride_]());
    }
    place_[word] = static_cast<uint32_t>(++found_);
  }
  return Bits(word);
}

void PageBits::Add(size_t word, int index) {
  PlaceFor(word)[static_cast<size_t>(index) / 64] |= uint64_t{1} << (index % 64);
}

void PageBits::AddBlock(size_t word, int block, uint16_t pages) {
  uint64_t* bits = PlaceFor(word);
  const size_t first = static_cast<size_t>(block - 1) * kPagesPerBlock;
  const unsigned shift = static_cast<unsigned>(first % 64);
  bits[first / 64] |= static_cast<uint64_t>(pages) << shift;
  // Ten bits from bit 55 on reach into the next word.
  if (shift > 64 - kPagesPerBlock)
    bits[first / 64 + 1] |= static_cast<uint64_t>(pages) >> (64 - shift);
}

bool PageBits::Has(size_t word, int index) const {
  if (place_[word] == 0) return false;
  return (Bits(word)[static_cast<size_t>(index) / 64] >> (index % 64)) & 1;
}

std::vector<int> PageBits::Pages(size_t word) const {
  std::vector<int> pages;
  if (place_[word] == 0) return pages;
  const uint64_t* bits = Bits(word);
  for (size_t i = 0; i < stride_; ++i) {
    for (uint64_t b = bits[i]; b != 0; b &= b - 1) {
      pages.push_back(static_cast<int>(i * 64) + std::countr_zero(b) + 1);
    }
  }
  return pages;
}

bool FindPagesInOnePass(const PagedText& text, Console& console, const WordAutomaton& automaton,
                        const std::vector<int>& lengths, PageBits& pages,
                        const std::function<void()>& eachPiece) {
  // The table is only read: the pass makes none.
  OnePass pass(const_cast<PagedText&>(text), /*makeTable=*/false, automaton, lengths, pages);
  return pass.Run(console.files, [&](int64_t) {
    if (eachPiece) eachPiece();
  });
}

bool MakeTableInOnePass(PagedText& text, Console& console, const WordAutomaton& automaton,
                        const std::vector<int>& lengths, PageBits& pages,
                        const std::function<void(int64_t chunks)>& chunks) {
  OnePass pass(text, /*makeTable=*/true, automaton, lengths, pages);
  return pass.Run(console.files, chunks);
}
