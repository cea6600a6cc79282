#pragma once
// The state of one pass over the text and its steps, shared by the files
// that read the text and feed it through the automaton (one_pass_feed.cpp)
// and that test the rows and the blocks of what it finds
// (one_pass_rows.cpp). The steps taken for every byte, every find or
// every line are defined inline in the file that calls them: the class is
// shared by two files, so its functions are not local to one and the
// compiler would not inline them on its own, and a call for each of
// millions of finds costs a tenth of the pass.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "indexer/one_pass.h"
#include "indexer/pass_characters.h"
#include "indexer/piece_reader.h"
#include "indexer/start_skipper.h"
#include "store/table_count.h"
#include "text/unicode_search.h"

// An occurrence of at most this many characters lies inside a window
// wherever it falls.
constexpr int kAlwaysInAWindow = kCarriedTail + 1;

class OnePass {
 public:
  // With makeTable the text has no table yet and the pass makes it.
  OnePass(PagedText& text, bool makeTable, const WordAutomaton& automaton, const PassWords& words,
          PageBits& pages)
      : text_(text),
        makeTable_(makeTable),
        automaton_(automaton),
        lengths_(words.lengths),
        pages_(pages),
        encoding_(text.Encoding()),
        unicode_(encoding_.IsUnicode()),
        matchCase_(automaton.matchCase()),
        rowCapacity_(unicode_ ? kWideRowLength + kByteOrderMarkLength : kRowLength),
        skipper_(automaton.StartBytes(), text.encoding, automaton.SecondBytes(),
                 automaton.matchCase()),
        tableCount_(TableCountFor(text)),
        words_(words.lengths.size()),
        wordFinds_(words.lengths.size()),
        states_(automaton.States()) {
    finds_.reserve(kFindsHeld);
    // A word holding "?" is found through its key, and every row is looked
    // at for one without: the pass must not skip past their rows' bytes.
    if (words.wildcards.empty()) skipper_.UseFarPair(automaton.OnlyWord());
    SetUpWildcards(words.wildcards);
    // States come breadth first, so a state's shorter end comes before it.
    // A state is looked at every time when a long word of a CP437 text
    // ends there, or in its shorter end: that word's window test depends
    // on where it ends.
    for (uint32_t n = 1; n < automaton.States(); ++n) {
      StateSeen& state = states_[n];
      state.word = automaton.WordOf(n);
      state.shorterEnd = automaton.ShorterEnd(n);
      if (state.word >= 0) {
        const size_t word = static_cast<size_t>(state.word);
        state.length = static_cast<uint16_t>(words.lengths[word]);
        if (words.keyOnly.empty() || !words.keyOnly[word]) state.flags |= StateSeen::kListed;
        if (keyWildcardsFirst_.size() > word + 1 &&
            keyWildcardsFirst_[word] != keyWildcardsFirst_[word + 1]) {
          state.flags |= StateSeen::kKey | StateSeen::kKeyBelow;
        }
      }
      state.flags |= static_cast<uint8_t>(states_[state.shorterEnd].flags & StateSeen::kKeyBelow);
      const bool longWord =
          !unicode_ && (state.flags & StateSeen::kListed) && state.length > kAlwaysInAWindow;
      if (longWord || states_[state.shorterEnd].line == kEveryTime) state.line = kEveryTime;
    }
  }

  // After Run: a block could not be read again for the words holding "?",
  // so their pages are of no use.
  bool wildcardPagesLost() const { return wildcardPagesLost_; }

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
  // Lines are counted from 0; a line's number is kept in 32 bits, which
  // tell apart the lines of a text of fewer than four thousand million.
  static constexpr uint32_t kNotYet = 0xFFFFFFFF;
  static constexpr uint32_t kEveryTime = 0xFFFFFFFE;
  // For each state of the automaton, in sixteen bytes, what a find there
  // looks at: the line in whose row its word last stood whole, its
  // shorter end, the word it has read (or -1), that word's length and
  // whether it is a word of the list or the key of words holding "?", or
  // both. Coming to it again on that line finds nothing new for its own
  // word, so a short word is tested until it stands whole in the line. A
  // key is looked at every time it ends, though, wherever it is found:
  // each of its occurrences in a row may be where a word holding "?"
  // stands.
  struct StateSeen {
    static constexpr uint8_t kListed = 1;    // its word is a word of the list
    static constexpr uint8_t kKey = 2;       // its word is a key
    static constexpr uint8_t kKeyBelow = 4;  // it or a shorter end is a key
    uint32_t line = kNotYet;
    uint32_t shorterEnd = 0;
    int word = -1;
    uint16_t length = 0;
    uint8_t flags = 0;
  };
  static_assert(sizeof(StateSeen) == 16);

  bool ReadPieces(FilePrimitives& files, int handle, const std::function<void(int64_t)>& eachPiece);
  bool ReadPiecesAhead(FilePrimitives& files, int handle,
                       const std::function<void(int64_t)>& eachPiece);
  bool EndText();
  bool ReadPiece(FilePrimitives& files, int handle);
  bool TakePiece(const PieceRead& read);
  void PieceDone(const std::function<void(int64_t)>& eachPiece) const;
  void FeedPiece();
  size_t FeedCharacter(uint32_t& state, size_t index);
  void WholeWordsInUnicodeRow(std::string_view row);
  static size_t AsciiPrefixEnd(std::string_view row, size_t skip, size_t end);
  void WholeWordsInAsciiRow(std::string_view row, size_t skip);
  void LineEndsBefore(size_t index);
  void LineEndAt(size_t index);
  template <bool kAnyKeys>
  void WordsEnd(WordAutomaton::Entry state, size_t index);
  void EndLine(int64_t lineEnd);
  void StartLine(int64_t at);
  void HoldRow();
  void EndBlock();
  void Touch(int word) {
    if (wordFinds_[word].touchedBlock == block_) return;
    wordFinds_[word].touchedBlock = block_;
    touched_.push_back(word);
  }
  void FoundWhole(int word) {
    wordFinds_[word].rowPages |= static_cast<uint16_t>(1u << (linesInBlock_ / kLinesPerPage));
    Touch(word);
  }
  bool WordEnds(const StateSeen& state, size_t index, int64_t column);
  void LongWordEnds(const StateSeen& state, size_t index, int64_t column);
  bool RowTest(int word, int length, size_t index, int64_t column);
  // Words end in state at last, in the character or byte at lineIndex.
  void Found(WordAutomaton::Entry state, size_t lineIndex, size_t last) {
    finds_.push_back({state, static_cast<uint32_t>(lineIndex), static_cast<uint32_t>(last)});
    if (finds_.size() == kFindsHeld) HandleFinds();
  }
  void HandleFinds();
  template <bool kAnyKeys>
  void HandleFindsOf();
  template <bool kUnicode>
  void FeedInTwoStreams(size_t first);
  size_t SecondHalfStart(size_t from, size_t end) const;
  // The piece and the automaton's table, as the feed's loop holds them.
  struct Tables {
    const char* bytes;
    const WordAutomaton::Entry* table;
    const uint8_t* byteClasses;
  };
  template <bool kUnicode, typename Finds>
  size_t Step(const Tables& tables, uint32_t& state, size_t index, Finds&& found);
  char ByteOfLine(int64_t column) const;

  // The words holding "?" (one_pass_wildcards.cpp).
  void SetUpWildcards(const std::vector<WildcardWord>& words);
  void KeyEnds(int key, int64_t column);
  void MakeRow(std::string_view lineBytes, size_t skip);
  bool WildcardRowsDue() const {
    return !keysFound_.empty() || (!everyRow_.empty() && linesInBlock_ < kLinesPerBlock);
  }
  void WildcardRowTests(std::string_view lineBytes);
  void BlankRowsOfTheLastBlock();
  void EndBlockOfWildcards();
  void ListWildcardBlock(size_t wildcard);
  std::vector<bool> BlockWindowsHold(const std::vector<size_t>& wildcards);
  void EveryPageOfTheBook();

  PagedText& text_;
  const bool makeTable_;
  const WordAutomaton& automaton_;
  const std::vector<int>& lengths_;
  PageBits& pages_;
  // A Unicode text is fed to the automaton as the UTF-8 of its folded
  // characters (of the characters themselves where case counts), and its
  // rows are tested on characters.
  const TextEncoding& encoding_;
  const bool unicode_;
  // Where case counts, the characters of a Unicode text go to the
  // automaton as they are (pass_characters.h).
  const bool matchCase_;
  const size_t rowCapacity_;  // the bytes of a line that its row can hold
  StartSkipper skipper_;
  bool consistent_ = true;  // the text is as the table says, so far
  // Where the pass ends: the end of the table, or, while the pass makes
  // the table, the end of the text.
  int64_t end_ = 0;
  // The last block there may be: the table's, or, while the pass makes
  // it, as many as the text holds.
  int lastBlock_ = 0;
  // Where a read failed while the pass makes the table: the first byte it
  // did not get.
  int64_t failedAt_ = -1;
  // While the pass makes the table, the table's own count, which each
  // piece goes through before it is fed: the pass then takes the table as
  // given, as where it had one from the start. It is set up as the table
  // pass sets up its own, so that it tells the same long lines: those
  // past a row's 128 characters, not bytes, in a UTF-8 text, after the
  // byte-order mark.
  TableCount tableCount_;

  // The piece of the text read last, and how far its lines are counted.
  // A piece has room for the rest of a character that its last bytes
  // begin: those bytes are read too, and the next piece starts its feed
  // after them (consumed_). Read in turn, the piece is in the pass's own
  // buffer; read ahead, in the reader's.
  static constexpr size_t kLookAhead = kOnePassLookAhead;
  std::unique_ptr<char[]> pieceStore_{new char[kOnePassReadSize + kLookAhead]};
  char* piece_ = pieceStore_.get();
  // The line ends of the piece, a bit a byte.
  std::unique_ptr<uint64_t[]> lineEndsStore_{new uint64_t[kOnePassReadSize / 64 + 1]};
  const uint64_t* lineEnds_ = lineEndsStore_.get();
  const uint64_t* readLineEnds_ = nullptr;  // those the reader marked, if any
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
  // Blocks are numbered from 1 as far as the text goes.
  struct WordState {
    uint32_t rowLine = kNotYet;  // the line whose row saw it stand whole
    int32_t windowBlock = 0;     // the block whose windows saw it
  };
  struct WordFinds {
    int32_t touchedBlock = 0;  // the block in which it was last found at all
    int32_t carryBlock = 0;    // the block searched since a find on page 9 before it
    uint16_t rowPages = 0;     // the pages of the current block where it stands whole
  };
  std::vector<WordState> words_;
  std::vector<WordFinds> wordFinds_;
  std::vector<int> touched_;  // the words found in the current block
  std::vector<StateSeen> states_;

  // What the pass knows of each word holding "?": its pattern (in a
  // Unicode text), the line in whose row it was found last, the pages of
  // the current block where it stands whole, and the blocks in which a row
  // showed that the block's windows hold it, and that are searched since a
  // find on page 9 before them.
  struct WildcardState {
    std::string word;
    size_t length = 0;
    CharacterPattern pattern;
    // Where its key stands in it, in characters.
    int64_t keyOffset = 0;
    int64_t keyLength = 0;
    // In a CP437 text, its bytes other than "?" outside the key, which the
    // automaton has compared already: where they stand in it, and the
    // byte search's test of each (a byte b is the one when (b | orMask)
    // equals value).
    struct Fixed {
      uint8_t at;
      uint8_t value;
      uint8_t orMask;
    };
    std::vector<Fixed> fixed;
    // Whether a blank row holds it whole, and the row of zero bytes that
    // every page has.
    bool blankRow = false;
    bool everyPage = false;
    uint32_t rowLine = kNotYet;
    int32_t touchedBlock = 0;
    int32_t provenBlock = 0;
    int32_t carryBlock = 0;
    uint16_t rowPages = 0;
  };
  std::vector<WildcardState> wildcards_;
  // Where the row holds a word first: its bytes in the row, and whether it
  // stands whole there.
  struct RowFind {
    size_t start = 0;
    size_t end = 0;
    bool whole = false;
  };
  bool InRowAt(const WildcardState& state, size_t at, RowFind& find);
  template <typename Visit>
  void EachInRow(const WildcardState& state, Visit&& found);
  void SetFixedBytes(WildcardState& state) const;
  bool WildcardFound(uint32_t w, const RowFind& find, uint32_t line, uint16_t page);
  int64_t RowCharacterAt(int64_t column, size_t skip) const;
  // The words holding "?" of key k: keyWildcards_ from keyWildcardsFirst_[k]
  // up to keyWildcardsFirst_[k + 1].
  std::vector<uint32_t> keyWildcardsFirst_;
  std::vector<uint32_t> keyWildcards_;
  // Those without a key, tested in every row.
  std::vector<uint32_t> everyRow_;
  // The keys found in the current line's row, in order, each with the
  // column at which it ends there.
  struct KeyFound {
    uint32_t key;
    int64_t end;
  };
  std::vector<KeyFound> keysFound_;
  std::vector<uint32_t> wildcardsTouched_;  // found in the current block
  // The row being tested: its bytes, the first rowContent_ of them the
  // line's; in a Unicode text also where each character starts (and the
  // row's end), its code and its folding.
  std::string rowBytes_;
  size_t rowContent_ = 0;
  std::vector<size_t> rowStarts_;
  std::vector<char32_t> rowCodes_;
  std::vector<char32_t> rowFolded_;  // their foldings, as far as compared
  std::string windowScratch_;
  bool anyKeys_ = false;  // some word of the automaton is a key
  FilePrimitives* files_ = nullptr;
  bool wildcardPagesLost_ = false;
};
