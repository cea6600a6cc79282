#pragma once
// Concord's reports besides the page lists of the default layout and of
// --plain: the page lists as TSV or JSON, the vocabulary of the text and
// the finished index of an entries file. They read no word at a prompt and
// write to standard output in one piece at the end.

#include <cstdint>
#include <string>
#include <vector>

#include "indexer/indexer.h"
#include "indexer/vocabulary.h"

// The pages on which the word (normalised, as NormaliseWord makes it)
// stands as a whole word, found as the word-by-word run finds them.
std::vector<int64_t> FindWordPages(Indexer& indexer, Console& console, const std::string& word);

// The vocabulary report of the words, as the settings ask for it: the
// stop list and the minimum count applied, sorted, in the format.
std::string VocabularyReport(Vocabulary vocabulary, const std::vector<std::string>& stopWords,
                             const ReportSettings& settings, const TextEncoding& encoding);

// The report the settings ask for (ReportSettings::OwnReport), start-up
// and all.
void RunReport(Indexer& indexer, Console& console, const ConcordSettings& settings);
