// The words holding "?" in the one pass. Each is found through its key:
// wherever the automaton finds the key in a row, the word is compared
// with the row at the place the key gives it, and the first place where it
// stands is its first occurrence in the row (every occurrence holds the
// key), which the whole-word test then looks at, as the word-by-word
// search does. A word so costs what its key is found, not a pass of its
// own.
//
// Rows the text has no line for are tested once, before the pass: the row
// of zero bytes under every page, and the blank rows after the text's last
// line. A word that the row of zero bytes holds whole (a word of "?" only)
// stands on every page of the book.
//
// The search looks at the rows of a block only when it is block 1, or
// follows a find on page 9 of the block before, or when the block's
// windows hold the word. The windows need no look where a row showed the
// word within its line's own bytes: the block's bytes hold it there, and a
// window holds every occurrence of a word of at most 41 characters (in a
// Unicode text, of any word that a row can hold), and a longer one where it
// does not cross a window edge. Where no row showed that (the word runs
// into the blanks that pad a short row, or a long one crosses an edge),
// the block's windows are read again and tested as the search tests them.

#include <algorithm>
#include <optional>

#include "indexer/one_pass_state.h"
#include "text/byte_search.h"
#include "text/unicode.h"
#include "text/windows_1252.h"

namespace {

// The pages of a block, bit 0 for its first.
constexpr uint16_t kEveryPageOfABlock = (1u << kPagesPerBlock) - 1;
constexpr size_t kRow = kRowLength;
// A character of the row not folded yet: no character folds to it.
constexpr char32_t kNotFolded = 0xFFFFFFFF;

// The key of a word in the word: its longest run of characters that are
// neither "?" nor a blank, the first of them where several are as long.
std::string_view KeyRun(std::string_view word) {
  std::string_view longest = word.substr(0, 0);
  for (size_t from = 0; from <= word.size();) {
    size_t end = word.find_first_of("? ", from);
    if (end == std::string_view::npos) end = word.size();
    if (end - from > longest.size()) longest = word.substr(from, end - from);
    from = end + 1;
  }
  return longest;
}

}  // namespace

std::string WildcardKey(std::string_view word, const TextEncoding& encoding, bool matchCase) {
  const std::string_view run = KeyRun(word);
  if (!encoding.IsUnicode()) return std::string(run);
  std::string key;
  PassBytesOf(run, encoding, matchCase, key);
  return key;
}

// Each occurrence of the word in the row, left to right, for a word that
// has no key, until found says that one stood whole.
template <typename Visit>
void OnePass::EachInRow(const WildcardState& state, Visit&& found) {
  RowFind find;
  if (!unicode_) {
    auto search = matchCase_ ? FindPattern : FindPatternNoCase;
    for (int at = search(1, rowBytes_, state.word); at > 0;
         at = search(at + 1, rowBytes_, state.word)) {
      if (InRowAt(state, static_cast<size_t>(at - 1), find) && found(find)) return;
    }
    return;
  }
  for (std::optional<CharacterMatch> match = FindCharacters(rowBytes_, encoding_, state.pattern);
       match; match = FindCharacters(rowBytes_, encoding_, state.pattern, match->index + 1)) {
    if (InRowAt(state, match->index, find) && found(find)) return;
  }
}

// The bytes of a word of a byte text that each place where it may stand
// must hold, with the case bit that a letter may differ in. The key's bytes
// need no test where the automaton found the key.
void OnePass::SetFixedBytes(WildcardState& state) const {
  const std::string& word = state.word;
  const size_t keyFrom = static_cast<size_t>(state.keyOffset);
  const size_t keyTo = keyFrom + static_cast<size_t>(state.keyLength);
  for (size_t at = 0; at < word.size(); ++at) {
    const char c = word[at];
    if (c == '?' || (at >= keyFrom && at < keyTo)) continue;
    // Where case counts a letter is compared as it is, like any byte.
    const bool letter = !matchCase_ && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
    state.fixed.push_back({static_cast<uint8_t>(at), static_cast<uint8_t>(letter ? c | 0x20 : c),
                           static_cast<uint8_t>(letter ? 0x20 : 0)});
  }
}

void OnePass::SetUpWildcards(const std::vector<WildcardWord>& words) {
  const std::string zeros(kRow, '\0');
  const std::string blanks(kRow, ' ');
  std::vector<uint32_t> ofKey(lengths_.size() + 1, 0);
  for (const WildcardWord& word : words) {
    WildcardState& state = wildcards_.emplace_back();
    state.word = word.word;
    state.length = static_cast<size_t>(word.length);
    const std::string_view run = KeyRun(word.word);
    const std::string_view before(word.word.data(),
                                  static_cast<size_t>(run.data() - word.word.data()));
    state.keyOffset = static_cast<int64_t>(CountCharacters(encoding_, before));
    state.keyLength = static_cast<int64_t>(CountCharacters(encoding_, run));
    if (unicode_) {
      state.pattern = MakeCharacterPattern(word.word, encoding_, /*ignoreCase=*/!matchCase_);
    } else {
      SetFixedBytes(state);
    }
    auto holdsWhole = [&](const std::string& row) {
      MakeRow(row, 0);
      bool whole = false;
      EachInRow(state, [&](const RowFind& find) { return whole = find.whole; });
      return whole;
    };
    state.everyPage = holdsWhole(zeros);
    state.blankRow = holdsWhole(blanks);
    if (state.everyPage) continue;
    if (word.key < 0) {
      everyRow_.push_back(static_cast<uint32_t>(wildcards_.size() - 1));
    } else {
      ++ofKey[static_cast<size_t>(word.key) + 1];
    }
  }
  if (wildcards_.empty()) return;
  // The words of each key side by side, in the order of the list.
  for (size_t key = 1; key < ofKey.size(); ++key) ofKey[key] += ofKey[key - 1];
  keyWildcardsFirst_ = ofKey;
  anyKeys_ = ofKey.back() > 0;
  keyWildcards_.resize(ofKey.back());
  for (size_t w = 0; w < words.size(); ++w) {
    if (words[w].key < 0 || wildcards_[w].everyPage) continue;
    keyWildcards_[ofKey[static_cast<size_t>(words[w].key)]++] = static_cast<uint32_t>(w);
  }
}

// The key ends at that column of the line: where it lies in the row, each
// of its words may stand there, which the row's test at the line's end
// finds out. Every occurrence of a word in the row holds its key, so the
// first of these places where a word stands is its first occurrence.
void OnePass::KeyEnds(int key, int64_t column) {
  const int64_t rowEnd = unicode_ ? static_cast<int64_t>(rowCapacity_) : kRowLength;
  if (column >= rowEnd || linesInBlock_ >= kLinesPerBlock) return;
  keysFound_.push_back({static_cast<uint32_t>(key), column});
}

// The row of a line whose first bytes are lineBytes, as the loader stores
// it: the line's first 128 characters (after the skip bytes of a
// byte-order mark that opens a UTF-8 text), then blanks. In a Unicode text
// its characters are decoded once, for all the words looked for in it.
void OnePass::MakeRow(std::string_view lineBytes, size_t skip) {
  std::string& row = rowBytes_;
  row.clear();
  rowStarts_.clear();
  rowCodes_.clear();
  size_t characters = 0;
  if (text_.encoding == EncodingKind::kUtf8) {
    // The characters as the row decodes them: a sequence that the line
    // completes is copied whole, and one it does not is a byte of its own
    // in both.
    const size_t size = std::min(lineBytes.size(), 4 * kRow + skip);
    for (size_t pos = std::min(skip, size); pos < size && characters < kRow; ++characters) {
      const Decoded character = DecodeUtf8(lineBytes.data() + pos, size - pos);
      rowStarts_.push_back(row.size());
      rowCodes_.push_back(character.code);
      row.append(lineBytes.data() + pos, character.length);
      pos += character.length;
    }
  } else {
    characters = std::min(lineBytes.size(), kRow);
    row.assign(lineBytes.substr(0, characters));
    if (unicode_) {
      for (size_t at = 0; at < characters; ++at) {
        rowStarts_.push_back(at);
        rowCodes_.push_back(Latin1Character(static_cast<uint8_t>(row[at])));
      }
    }
  }
  rowContent_ = row.size();
  if (unicode_) {
    for (size_t at = row.size(); at < row.size() + kRow - characters; ++at) {
      rowStarts_.push_back(at);
      rowCodes_.push_back(U' ');
    }
  }
  row.append(kRow - characters, ' ');
  if (unicode_) {
    rowStarts_.push_back(row.size());
    rowFolded_.assign(rowCodes_.size(), kNotFolded);
  }
}

// Whether the word stands in the row at character at (a byte in a CP437
// text), as the word profile's row test compares, and where.
inline bool OnePass::InRowAt(const WildcardState& state, size_t at, RowFind& find) {
  const std::string_view row = rowBytes_;
  const size_t length = state.length;
  if (!unicode_) {
    if (at + length > row.size()) return false;
    for (const WildcardState::Fixed& fixed : state.fixed) {
      if ((static_cast<uint8_t>(row[at + fixed.at]) | fixed.orMask) != fixed.value) return false;
    }
    find.start = at;
    find.end = at + length;
    find.whole = WholeWordAt(row, at, length);
    return true;
  }
  // The character search's comparison: "?" stands for any character, the
  // others for their simple case folding, which the row's characters are
  // folded to as the comparison comes to them, or where case counts for
  // themselves.
  const size_t count = rowCodes_.size();
  if (at + length > count || !state.pattern.possible) return false;
  const std::u32string& codes = state.pattern.codes;
  for (size_t i = 0; i < length; ++i) {
    if (codes[i] == kWildcard) continue;
    if (matchCase_) {
      if (rowCodes_[at + i] != codes[i]) return false;
      continue;
    }
    char32_t& folded = rowFolded_[at + i];
    if (folded == kNotFolded) folded = encoding_.Fold(rowCodes_[at + i]);
    if (folded != codes[i]) return false;
  }
  const size_t end = rowStarts_[at + length];
  auto inWord = [&](size_t index) { return index < count && encoding_.InWord(rowCodes_[index]); };
  find.start = rowStarts_[at];
  find.end = end;
  find.whole = !(at > 0 && inWord(at - 1)) && !inWord(at + length);
  return true;
}

// Notes a place of the row where the word of wildcard w stands, in line and
// page. True when it stands whole there: its later occurrences in the row
// need no test.
bool OnePass::WildcardFound(uint32_t w, const RowFind& find, uint32_t line, uint16_t page) {
  WildcardState& state = wildcards_[w];
  if (find.whole) {
    state.rowLine = line;
    state.rowPages |= page;
    if (state.touchedBlock != block_) {
      state.touchedBlock = block_;
      wildcardsTouched_.push_back(w);
    }
  }
  // An occurrence within the line's own bytes is one in the block's.
  if (state.provenBlock == block_ || find.end > rowContent_) return find.whole;
  bool inAWindow = true;
  if (!unicode_ && state.length > static_cast<size_t>(kAlwaysInAWindow)) {
    const int64_t last = lineStart_ + static_cast<int64_t>(find.end) - 1 - blockStart_;
    inAWindow = last % kChunkSize >= static_cast<int64_t>(state.length) - kAlwaysInAWindow;
  }
  if (inAWindow) state.provenBlock = block_;
  return find.whole;
}

// The character of the row in which a column of the line lies, or -1.
int64_t OnePass::RowCharacterAt(int64_t column, size_t skip) const {
  if (!unicode_) return column;
  if (column < static_cast<int64_t>(skip)) return -1;
  const size_t byte = static_cast<size_t>(column) - skip;
  if (byte >= rowContent_) return -1;
  return std::upper_bound(rowStarts_.begin(), rowStarts_.end(), byte) - rowStarts_.begin() - 1;
}

// The row of the line from lineStart_, whose first bytes are lineBytes,
// tested for the words whose key it holds and for those without a key.
void OnePass::WildcardRowTests(std::string_view lineBytes) {
  const size_t skip = line_ == 0 && text_.byteOrderMark ? kByteOrderMarkLength : 0;
  MakeRow(lineBytes, skip);
  const uint32_t line = static_cast<uint32_t>(line_);
  const uint16_t page = static_cast<uint16_t>(1u << (linesInBlock_ / kLinesPerPage));
  auto found = [&](uint32_t w, const RowFind& find) { return WildcardFound(w, find, line, page); };
  for (const KeyFound& key : keysFound_) {
    const int64_t keyEnd = RowCharacterAt(key.end, skip);
    if (keyEnd < 0) continue;
    for (uint32_t i = keyWildcardsFirst_[key.key]; i < keyWildcardsFirst_[key.key + 1]; ++i) {
      const uint32_t w = keyWildcards_[i];
      const WildcardState& state = wildcards_[w];
      if (state.rowLine == line) continue;
      const int64_t at = keyEnd - (state.keyLength - 1) - state.keyOffset;
      RowFind find;
      if (at >= 0 && InRowAt(state, static_cast<size_t>(at), find)) found(w, find);
    }
  }
  keysFound_.clear();
  if (linesInBlock_ < kLinesPerBlock) {
    for (uint32_t w : everyRow_) {
      EachInRow(wildcards_[w], [&](const RowFind& find) { return found(w, find); });
    }
  }
}

// The last block's rows after the text's last line are blank.
void OnePass::BlankRowsOfTheLastBlock() {
  if (linesInBlock_ >= kLinesPerBlock) return;
  const uint16_t pages =
      static_cast<uint16_t>(kEveryPageOfABlock & ~((1u << (linesInBlock_ / kLinesPerPage)) - 1));
  for (size_t w = 0; w < wildcards_.size(); ++w) {
    WildcardState& state = wildcards_[w];
    if (!state.blankRow || state.everyPage) continue;
    state.rowPages |= pages;
    if (state.touchedBlock != block_) {
      state.touchedBlock = block_;
      wildcardsTouched_.push_back(static_cast<uint32_t>(w));
    }
  }
}

// The block is done: the pages of each word found in its rows are listed
// where the search looks at the block's rows.
void OnePass::EndBlockOfWildcards() {
  std::vector<size_t> unproven;
  for (uint32_t w : wildcardsTouched_) {
    const WildcardState& state = wildcards_[w];
    if (block_ == 1 || state.provenBlock == block_ || state.carryBlock == block_) {
      ListWildcardBlock(w);
    } else {
      unproven.push_back(w);
    }
  }
  if (!unproven.empty()) {
    const std::vector<bool> held = BlockWindowsHold(unproven);
    for (size_t i = 0; i < unproven.size(); ++i) {
      if (held[i]) ListWildcardBlock(unproven[i]);
    }
  }
  for (uint32_t w : wildcardsTouched_) wildcards_[w].rowPages = 0;
  wildcardsTouched_.clear();
}

void OnePass::ListWildcardBlock(size_t wildcard) {
  WildcardState& state = wildcards_[wildcard];
  pages_.AddBlock(lengths_.size() + wildcard, block_, state.rowPages);
  if (state.rowPages >> (kPagesPerBlock - 1) & 1) {
    state.carryBlock = block_ + 1;
  }
}

// Whether the current block's windows hold each of the words, read again
// from the text and tested as the word profile's file pass tests them: a
// window is 4,096 bytes of the block with the bytes before them in the
// same block that its carried tail takes (40, or in a Unicode text the
// most bytes an occurrence of the word can take).
std::vector<bool> OnePass::BlockWindowsHold(const std::vector<size_t>& wildcards) {
  std::vector<bool> held(wildcards.size(), false);
  if (wildcardPagesLost_) return held;
  const int64_t start = text_.blockTable[block_];
  const int64_t end = text_.blockTable[block_ + 1];
  const size_t widest = text_.encoding == EncodingKind::kUtf8 ? 4 : 1;
  // A CP437 window is searched as the word-by-word search searches it.
  const auto byteSearch = matchCase_ ? FindPattern : FindPatternNoCase;
  std::vector<int64_t> tails(wildcards.size(), kCarriedTail);
  int64_t longestTail = kCarriedTail;
  if (unicode_) {
    for (size_t i = 0; i < wildcards.size(); ++i) {
      tails[i] = static_cast<int64_t>(wildcards_[wildcards[i]].length * widest);
      longestTail = std::max(longestTail, tails[i]);
    }
  }
  std::string bytes;  // the text from bytesStart on
  int64_t bytesStart = start;
  size_t left = wildcards.size();
  const int handle = text_.textFile.get();
  for (int64_t window = start; window < end && left > 0; window += kChunkSize) {
    const int64_t keepFrom = std::max(start, window - longestTail);
    bytes.erase(0, static_cast<size_t>(keepFrom - bytesStart));
    bytesStart = keepFrom;
    const int64_t to = std::min(end, window + kChunkSize);
    const size_t had = bytes.size();
    bytes.resize(had + static_cast<size_t>(to - window));
    // The read leaves the file where the pass reads on.
    files_->ReadBytesAt(handle, bytes.data() + had, static_cast<size_t>(to - window), window);
    if (files_->FileError()) {
      // The text is no longer as the pass read it: the pages of the words
      // holding "?" are of no use.
      wildcardPagesLost_ = true;
      if (!makeTable_) consistent_ = false;
      return std::vector<bool>(wildcards.size(), false);
    }
    for (size_t i = 0; i < wildcards.size(); ++i) {
      if (held[i]) continue;
      const WildcardState& state = wildcards_[wildcards[i]];
      const int64_t from = std::max(start, window - tails[i]);
      const std::string_view seen = std::string_view(bytes).substr(
          static_cast<size_t>(from - bytesStart), static_cast<size_t>(to - from));
      const bool holds = unicode_ ? HoldsCharacters(seen, encoding_, state.pattern, windowScratch_)
                                  : byteSearch(1, seen, state.word) > 0;
      if (holds) {
        held[i] = true;
        --left;
      }
    }
  }
  return held;
}

// A word that the row of zero bytes holds whole stands on every page of
// every block: block 1 is searched, and each find on page 9 carries the
// search into the next block.
void OnePass::EveryPageOfTheBook() {
  for (size_t w = 0; w < wildcards_.size(); ++w) {
    if (!wildcards_[w].everyPage) continue;
    for (int block = 1; block <= text_.lastBlock; ++block) {
      pages_.AddBlock(lengths_.size() + w, block, kEveryPageOfABlock);
    }
  }
}
