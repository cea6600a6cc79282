#pragma once
// The words of a list, as the pager lights them: every whole occurrence of
// each word in a row, by the same rule that makes the indexer's page
// lists, so that a page is lit exactly when it is listed.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store/list_words.h"
#include "store/paged_text.h"
#include "text/occurrences.h"
#include "text/text_encoding.h"
#include "text/unicode_search.h"

// A whole word of the list found in a row: its bytes, and which word. A
// phrase split across a line end is lit in both rows; its part in the row
// after the line end is continued, and its page is that of its first part.
struct ListWordSpan {
  ByteSpan span;
  size_t word = 0;
  bool continued = false;
  bool operator==(const ListWordSpan&) const = default;
};

// A row's pairs of neighbouring characters, which words must have to stand
// there (store/word_list_lights.cpp).
class CharacterPairs;
// The bytes of a block as the file pass reads them (store/word_list_pages.cpp).
class BlockBytes;
struct ListWalk;

class WordListLights {
 public:
  WordListLights() = default;
  // The words of the list, as ReadWordList takes them; a word listed twice
  // is lit and counted once.
  WordListLights(WordList list, const TextEncoding& encoding, bool matchCase);

  bool Empty() const { return words_.empty(); }
  // The words as the list writes them, which the index shows.
  const std::vector<std::string>& Words() const { return shown_; }
  // Every whole occurrence of every word in the row, left to right, each
  // word's own: two words may light the same bytes (a word with "?" and
  // the word it stands for), and each of them is on the page. A phrase
  // may also end the row and go on at the start of the next line's row
  // (next), or begin at the end of the row before (previous).
  std::vector<ListWordSpan> Spans(std::string_view row, std::string_view previous = {},
                                  std::string_view next = {}) const;
  // Whether some word of the list holds a blank inside it, and so may
  // stand across a line end.
  bool HoldsPhrases() const { return phrases_; }
  // The pages (from 1) that hold the word (by its number), in order: the
  // indexer's page test, run over the whole text. It loads the text's
  // blocks, so the caller loads its own again afterwards.
  std::vector<int64_t> PagesOf(PagedText& text, FilePrimitives& files, size_t word) const;
  // The pages of every word, exactly as PagesOf gives them, from one walk
  // over the text's blocks that tests each row once for the whole list.
  // eachBlock, when given, is called after every block. It loads the
  // text's blocks too.
  std::vector<std::vector<int64_t>> PagesOfEvery(
      PagedText& text, FilePrimitives& files,
      const std::function<void()>& eachBlock = nullptr) const;

 private:
  // Whether every pair of neighbouring characters of the word is among the
  // row's, which it must be to stand there.
  bool MayStandIn(const CharacterPairs& rowPairs, size_t word) const;
  // The pairs of the word, after those of the words before it.
  void AddPairsOf(std::string_view word);
  // Files every word under its first pair (byFirstPair_).
  void FileWords();
  // The spans of the words standing in the row, and of the phrases split
  // at its line ends.
  void FindInRow(std::string_view row, std::vector<ListWordSpan>& spans) const;
  void FindAcrossLineEnds(std::string_view row, std::string_view previous, std::string_view next,
                          std::vector<ListWordSpan>& spans) const;

  // The walk of PagesOfEvery, once over the blocks of one table.
  std::vector<std::vector<int64_t>> WalkPages(PagedText& text, FilePrimitives& files,
                                              const std::function<void()>& eachBlock) const;
  // Tests a row of the loaded block (block) for every word of the list.
  void TestRow(const PagedText& text, int block, int page, int row, BlockBytes& bytes,
               ListWalk& walk) const;
  // Whether the file pass of the page test surely picks the loaded block
  // for the word, of which row r of page p holds length bytes from start.
  bool SeenByFilePass(const LineBuffer& rows, int page, int row, size_t start, size_t length,
                      size_t word, BlockBytes& block) const;
  // The same for a phrase that runs on from the row into the next.
  bool PhraseStartSeen(const LineBuffer& rows, int page, int row, const RowOccurrence& split,
                       size_t word, BlockBytes& block) const;

  std::vector<std::string> shown_;
  // As they are searched.
  std::vector<ListWord> words_;
  std::vector<CharacterPattern> characters_;
  const TextEncoding* encoding_ = nullptr;
  bool matchCase_ = false;
  // Which words hold a blank inside them, and whether any does.
  std::vector<bool> phrase_;
  bool phrases_ = false;
  // The pairs of neighbouring characters of each word (those without a
  // "?"), as CharacterPairs numbers them: pairs_ from pairStarts_[w] to
  // pairStarts_[w + 1] are word w's.
  std::vector<uint16_t> pairs_;
  std::vector<size_t> pairStarts_;
  // The words by the number of their first pair: filedWords_ from
  // byFirstPair_[n] to byFirstPair_[n + 1] are those of pair n. The words
  // without a pair, and the phrases.
  std::vector<uint32_t> byFirstPair_;
  std::vector<uint32_t> filedWords_;
  std::vector<uint32_t> everyRow_;
  std::vector<uint32_t> phraseWords_;
};
