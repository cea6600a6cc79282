#pragma once
// Concord, the word indexer: start-up, the word loop and the page lists.

#include <string>
#include <vector>

#include "console/command_line.h"
#include "console/console.h"
#include "store/paged_text.h"

// What the command line asks of Concord; its options are read in one
// place, ReadConcordSettings.
struct ConcordSettings {
  std::string fileName;  // the command tail
  EncodingChoice encoding = EncodingChoice::kAuto;
};

// The options Concord takes besides --help and --version.
const std::vector<OptionSpec>& ConcordOptions();
// The settings of the command line; false, with the message, when an
// option's value cannot be used.
bool ReadConcordSettings(const CommandLine& line, ConcordSettings& settings, std::string& error);

struct Indexer {
  PagedText text;
  int scanBlock = 1;
  int scanPage = 0;
  std::string indexWord;
};

// The usage text of ErrorExit reason 1.
const std::vector<std::string>& ConcordUsage();

// Upper case (a to z only), then blanks and zero bytes removed at the end
// and then at the start. A word for a Unicode text keeps its case: it is
// compared in its folded form, which upper-casing would spoil (the dotless
// i upper-cases to I, which folds to the dotted i).
std::string NormaliseWord(const std::string& word,
                          const TextEncoding& encoding = EncodingFor(EncodingKind::kCp437));

// Writes ", " and the page number for every page on which indexWord stands
// as a whole word, in increasing order, as the pages are found.
void WritePageList(Indexer& indexer, Console& console);

// Prompts for words on standard input until END. A word ends at CR, or at
// an LF that does not directly follow a CR; the end of the input completes
// the word in progress and then ends the loop as END does.
void WordLoop(Indexer& indexer, Console& console);

// What a group of words of the batch may take while it waits to be
// written: the automaton's table, the pages found and the words as read. A
// list of a thousand words on the longest book is one group.
struct BatchLimits {
  size_t tableBytes = 1 << 20;
  size_t pageBytes = 1 << 20;
  size_t wordTextBytes = 1 << 20;
};

// The same run for a word list in a file: the words are read ahead a group
// at a time, the page lists of a group are found in one pass over the text,
// and the output and the screen are then written exactly as WordLoop writes
// them. Words holding "?" are searched one by one as WordLoop searches
// them, and so are all words of a group whenever the text does not match
// the block table (for instance a file cut since the table was made).
void BatchWordLoop(Indexer& indexer, Console& console, const BatchLimits& limits = {});

// The steps of the word loop that the batch shares.
enum class WordEnd { kEnter, kEndOfInput };
// Reads the characters of one word until it is complete, echoing every
// printable one to standard output when echo is set.
WordEnd ReadWord(Console& console, std::string& word, bool& afterCr, bool echo);
// Ends the previous output line, prompts on row 1 and blanks the word field.
void PromptForWord(Console& console);
// Shows the word as it was read in the word field.
void ShowWordRead(Console& console, const std::string& word);
// END, in any case.
bool IsEndWord(const std::string& normalised);

// The whole life of Concord: start-up, the word loop and the closing screen.
void RunConcord(Indexer& indexer, Console& console, const ConcordSettings& settings);
