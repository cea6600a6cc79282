#pragma once
// The finished index of an entries file: the terms' pages merged under
// their headings, the levels made from the keys, the headings sorted, the
// cross-references, and the index written as text, TSV or JSON.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "indexer/entries_file.h"
#include "indexer/indexer.h"

struct IndexEntry {
  std::string heading;         // in the bytes of the text's encoding
  std::vector<int64_t> pages;  // increasing, each once
  std::vector<std::string> see;
  std::vector<std::string> seeAlso;
  std::vector<IndexEntry> subentries;  // sorted
};

struct IndexTree {
  std::vector<IndexEntry> entries;  // the main headings, sorted
  // The targets of cross-references that are no main heading of the index.
  std::vector<std::string> missingReferences;
};

// The key by which a heading is sorted: its characters in UTF-8 with case
// and accents folded; word by word a blank stays (and sorts before every
// letter) where letter by letter it goes, and other punctuation goes in
// both.
std::string HeadingSortKey(const std::string& heading, HeadingOrder order,
                           const TextEncoding& encoding);

// Builds the index from the terms; pagesOf gives the pages of a term.
IndexTree BuildIndex(const EntriesFile& file,
                     const std::function<std::vector<int64_t>(const EntryTerm&)>& pagesOf,
                     HeadingOrder order, const TextEncoding& encoding);

// The pages of the term in the text, found with the page lists' search:
// see the definition for how match case and word only are met.
std::vector<int64_t> FindTermPages(Indexer& indexer, Console& console, const EntryTerm& term);

// The index in the format of the settings; ranges joins runs of pages in
// the text and TSV forms.
std::string IndexReport(const IndexTree& index, const ReportSettings& settings, bool ranges,
                        const TextEncoding& encoding);
