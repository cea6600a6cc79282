#pragma once
// The words of a list, as the pager lights them: every whole occurrence of
// each word in a row, by the same rule that makes the indexer's page
// lists, so that a page is lit exactly when it is listed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/paged_text.h"
#include "text/occurrences.h"
#include "text/text_encoding.h"
#include "text/unicode_search.h"

// Upper case (a to z only), then blanks and zero bytes removed at the end
// and then at the start. A word for a Unicode text keeps its case: it is
// compared in its folded form, which upper-casing would spoil (the dotless
// i upper-cases to I, which folds to the dotted i).
std::string NormaliseWord(const std::string& word,
                          const TextEncoding& encoding = EncodingFor(EncodingKind::kCp437));

// A whole word of the list found in a row: its bytes, and which word.
struct ListWordSpan {
  ByteSpan span;
  size_t word = 0;
  bool operator==(const ListWordSpan&) const = default;
};

// The words of a list file's content: one a line (a line ends at CR, at
// LF, or at CR LF), the blanks around each left out, blank lines passed
// over, a byte-order mark at the start passed over, and the list ended by
// END (in any case) on its last line that is not blank, since a list may
// well hold the word "end" before it.
std::vector<std::string> WordsOfList(std::string_view content);

class WordListLights {
 public:
  WordListLights() = default;
  WordListLights(std::vector<std::string> words, const TextEncoding& encoding, bool matchCase);

  bool Empty() const { return words_.empty(); }
  // The words as the list writes them, which the index shows.
  const std::vector<std::string>& Words() const { return shown_; }
  // Every whole occurrence of every word in the row, left to right, each
  // word's own: two words may light the same bytes (a word with "?" and
  // the word it stands for), and each of them is on the page.
  std::vector<ListWordSpan> Spans(std::string_view row) const;
  // Whether the row holds the word (by its number) whole.
  bool RowHolds(std::string_view row, size_t word) const;
  // The pages (from 1) that hold the word (by its number), in order: the
  // indexer's page test, run over the whole text. It loads the text's
  // blocks, so the caller loads its own again afterwards.
  std::vector<int64_t> PagesOf(PagedText& text, FilePrimitives& files, size_t word) const;

 private:
  std::vector<std::string> shown_;
  // As they are searched.
  std::vector<std::string> words_;
  std::vector<CharacterPattern> characters_;
  const TextEncoding* encoding_ = nullptr;
  bool matchCase_ = false;
};
