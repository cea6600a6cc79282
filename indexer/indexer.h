#pragma once
// Concord, the word indexer: start-up, the word loop and the page lists.

#include <string>
#include <vector>

#include "console/console.h"
#include "store/paged_text.h"

struct Indexer {
  PagedText text;
  int scanBlock = 1;
  int scanPage = 0;
  std::string indexWord;
};

// The usage text of ErrorExit reason 1.
const std::vector<std::string>& ConcordUsage();

// Upper case (a to z only), then blanks and zero bytes removed at the end
// and then at the start.
std::string NormaliseWord(const std::string& word);

// Writes ", " and the page number for every page on which indexWord stands
// as a whole word, in increasing order, as the pages are found.
void WritePageList(Indexer& indexer, Console& console);

// Prompts for words on standard input until END. A word ends at CR, or at
// an LF that does not directly follow a CR; the end of the input completes
// the word in progress and then ends the loop as END does.
void WordLoop(Indexer& indexer, Console& console);

// The whole life of Concord: start-up, the word loop and the closing screen.
void RunConcord(Indexer& indexer, Console& console, const std::string& commandTail);
