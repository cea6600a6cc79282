#pragma once
// The vocabulary of a text: every word of it by the word rule, with the
// number of its occurrences, the number of pages it stands on, its first
// and last page, and where in the book it lives.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_primitives.h"
#include "store/paged_text.h"

// The cells of the distribution bar: each stands for a twentieth of the
// pages of the book.
constexpr int kBarCells = 20;

struct VocabularyWord {
  // The word in its folded form, in the bytes of the text's encoding.
  std::string word;
  int64_t count = 0;  // occurrences
  int64_t pages = 0;  // pages it stands on
  int64_t first = 0;  // its first page and its last
  int64_t last = 0;
  uint32_t cells = 0;  // bit c set: it stands on a page of cell c of the bar
};

struct Vocabulary {
  std::vector<VocabularyWord> words;  // in no particular order
  int64_t bookPages = 0;              // the pages of the book, as Folio counts them
};

// Reads the text block by block through the store, once, and counts every
// word of every row as the page lists see it: the first 128 characters of
// each line, words made of the characters for which the encoding's InWord
// holds, compared in the encoding's folded form. The table must be made.
Vocabulary CollectVocabulary(PagedText& text, FilePrimitives& files);

// The words in the folded form of the encoding, for the stop list: one a
// line (LF or CR LF), blanks at their ends left out, empty lines skipped.
// As a word list, a list that is valid UTF-8 is converted to the text's
// encoding (the vocabulary is written in UTF-8, so it serves as a stop
// list); a word the encoding cannot hold is left out.
std::vector<std::string> FoldedWords(std::string_view list, const TextEncoding& encoding);
// The folded form of one word, in the bytes of the encoding.
std::string FoldedWord(std::string_view word, const TextEncoding& encoding);

// The word as the vocabulary shows it: its folded form in lower case (the
// PC's folding is to capitals, a Unicode one to small letters).
std::string ShownWord(const std::string& folded, const TextEncoding& encoding);

// The bar of the word: a "#" in each of the 20 cells where it stands, a
// blank elsewhere.
std::string DistributionBar(uint32_t cells);

// A word standing on more than half of the pages makes a poor index entry.
bool PoorEntry(const VocabularyWord& word, int64_t bookPages);
