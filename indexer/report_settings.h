#pragma once
// The options of Concord's reports: the form of the page lists and runs,
// the vocabulary of the text, and the index made from an entries file.

#include <cstdint>
#include <string>
#include <vector>

#include "console/command_line.h"
#include "indexer/page_ranges.h"

enum class OutputFormat : uint8_t { kText, kTsv, kJson };

// How the vocabulary is ordered: by count, most first, or by the words.
enum class VocabularyOrder : uint8_t { kCount, kAlpha };
// How the headings of an index are ordered: word by word (a blank comes
// before every letter, so "New York" before "Newark") or letter by letter
// (blanks and punctuation ignored).
enum class HeadingOrder : uint8_t { kWordByWord, kLetterByLetter };
// How the context lines are ordered: as in the text, or by the word just
// before the occurrence or just after it.
enum class ContextOrder : uint8_t { kPage, kLeft, kRight };

// The narrowest and the widest context line that --kwic=WIDTH accepts, and
// the width of --kwic alone.
constexpr int kNarrowestContextLine = 40;
constexpr int kWidestContextLine = 1000;
constexpr int kDefaultContextLine = 80;

struct ReportSettings {
  OutputFormat format = OutputFormat::kText;
  RangeForm rangeForm = RangeForm::kFull;  // --ranges=chicago
  bool dash = false;                       // --dash: an en dash in runs
  bool vocabulary = false;                 // --vocabulary
  VocabularyOrder vocabularyOrder = VocabularyOrder::kCount;
  int64_t minCount = 1;          // --min-count=N
  std::string stopFile = {};     // --stop=FILE
  std::string entriesFile = {};  // --entries=FILE
  HeadingOrder headingOrder = HeadingOrder::kWordByWord;
  bool groups = false;  // --groups
  int kwic = 0;         // --kwic[=WIDTH]: 0, or the width of a context line
  ContextOrder contextOrder = ContextOrder::kPage;

  // A report other than the page lists of the default layout or --plain:
  // it reads no word typed at a prompt and draws nothing on the terminal.
  bool OwnReport() const {
    return vocabulary || !entriesFile.empty() || kwic > 0 || format != OutputFormat::kText;
  }
};

// The form of the runs that the settings ask for in a text of the encoding.
RangeStyle RangeStyleFor(const ReportSettings& settings, EncodingKind encoding);

// Whether the command line asks for a report of its own (OwnReport), which
// writes to standard output even where that is the terminal.
bool AsksOwnReport(const CommandLine& line);

// The options of the reports, for Concord's list of options.
const std::vector<OptionSpec>& ReportOptions();
// Reads them; false, with the message, when a value cannot be used.
bool ReadReportSettings(const CommandLine& line, ReportSettings& settings, std::string& error);
