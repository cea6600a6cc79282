#pragma once
// The context lines of a word list (--kwic): every occurrence of every
// word, with its page, its line and the text around it, as the page lists
// find them.

#include <cstdint>
#include <string>
#include <vector>

#include "indexer/indexer.h"
#include "indexer/report_settings.h"

// One occurrence: where it stands and the row's text around it, in the
// bytes of the text's encoding (the padding at the row's end left out).
struct ContextLine {
  int64_t page = 0;
  int64_t line = 0;  // from 1, in the text
  std::string before;
  std::string word;  // as it stands in the text; a phrase across a line end with a blank
  std::string after;
  size_t order = 0;  // its place in the order of the text
};

// Every occurrence of the word (as SearchedListWord makes it), in the
// order of the text, by the test of the page lists.
std::vector<ContextLine> FindContextLines(Indexer& indexer, Console& console,
                                          const std::string& word,
                                          const std::vector<size_t>& literals);

// The lines put in the order asked for: the text's, or by the word before
// or after the occurrence (folded), the text's order among equals.
void SortContextLines(std::vector<ContextLine>& lines, ContextOrder order,
                      const TextEncoding& encoding);

// The report in the format asked for; width is that of a whole line of
// the text form, in columns.
std::string ContextReport(const std::vector<ContextLine>& lines, OutputFormat format, int width,
                          const TextEncoding& encoding);

// The context lines of the words read from the list, start-up done.
std::string RunContextLines(Indexer& indexer, Console& console, const ReportSettings& settings);
