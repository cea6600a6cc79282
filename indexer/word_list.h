#pragma once
// What a word list says beyond its words: where it ends, the byte-order
// mark that may open it, and the encoding its words are written in.

#include <string>
#include <vector>

#include "console/console.h"
#include "indexer/word_reader.h"

struct Indexer;

// Before the first word: a byte-order mark opening a list from a file or
// a pipe is passed over, and a list in a file is looked at whole to see
// whether it is UTF-8 where the text is not.
void StartWordList(Indexer& indexer, Console& console);
// Whether the word (as normalised) ends the list: END, in any case; in a
// list read with --words only as its last line that is not blank, since
// a list of words may well hold the word "end".
bool EndsTheList(Indexer& indexer, Console& console, const std::string& normalised);
// The word as it is searched (WordRead::Searched), in the text's encoding:
// a word of a UTF-8 list is converted to the text's encoding. holdable is
// false, and standard error says so once at the end of the run, when the
// encoding lacks one of its characters: no page can hold it.
// A "\\?" in the word stands for a "?" that matches only itself: the word
// holds the "?" alone, and literals the places (in characters) of those.
std::string SearchedListWord(Indexer& indexer, Console& console, const WordRead& word,
                             bool& holdable, std::vector<size_t>& literals);
