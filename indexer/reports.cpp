// The reports: the page lists in a format for programs, the vocabulary,
// and the index of an entries file, from start-up to the written output.

#include "indexer/reports.h"

#include <algorithm>
#include <charconv>

#include "console/error_exit.h"
#include "console/standard_io.h"
#include "files/list_file.h"
#include "indexer/context_lines.h"
#include "indexer/entries.h"
#include "indexer/output_format.h"
#include "indexer/word_list.h"

namespace {

std::string Number(int64_t number) {
  char digits[24];
  return {digits,
          static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, number).ptr - digits)};
}

// A number right-aligned in a column of width.
void AppendColumn(std::string& out, int64_t number, size_t width) {
  const std::string digits = Number(number);
  if (digits.size() < width) out.append(width - digits.size(), ' ');
  out += digits;
}

std::string ReadNamedList(Console& console, const std::string& name) {
  std::string content;
  std::string cause;
  bool missing = false;
  if (!ReadListFile(name, content, cause, missing)) {
    ErrorExit(console, missing ? ErrorReason::kNotFound : ErrorReason::kReadError, ConcordUsage(),
              name, cause);
  }
  return content;
}

// ---- The page lists ----

// Writes the page lists as they are found, a word at a time, so that the
// memory holds one word's pages rather than the whole output. What opens
// the output (TSV's header, JSON's bracket) goes out with the first word,
// or at the end for a list without one, so that a run that fails before
// it has found anything writes nothing.
class FormattedPageLists {
 public:
  FormattedPageLists(Console& console, const ReportSettings& settings, bool ranges,
                     EncodingKind encoding)
      : console_(console),
        tsv_(settings.format == OutputFormat::kTsv),
        ranges_(ranges),
        encoding_(encoding),
        style_(RangeStyleFor(settings, encoding)) {}

  void Add(const std::string& word, const std::vector<int64_t>& pages) {
    std::string out;
    if (tsv_) {
      if (words_ == 0) out += "word\tpages\n";
      AppendTsvField(out, word);
      out += '\t';
      AppendPageText(out, pages, ranges_, style_);
      out += '\n';
    } else {
      out += words_ == 0 ? "[\n  " : ",\n  ";
      out += "{\"word\": ";
      AppendJsonString(out, word, encoding_);
      out += ", \"pages\": ";
      AppendJsonPages(out, pages);
      out += "}";
    }
    ++words_;
    WriteText(console_, out);
  }

  void Finish() {
    if (tsv_) {
      if (words_ == 0) WriteText(console_, "word\tpages\n");
      return;
    }
    WriteText(console_, words_ == 0 ? "[]\n" : "\n]\n");
  }

 private:
  Console& console_;
  bool tsv_;
  bool ranges_;
  EncodingKind encoding_;
  RangeStyle style_;
  size_t words_ = 0;
};

// The page lists of the words of the list, as the default layout finds
// them: a list in a file through the batch, which finds a group of words
// in one pass over the text; typed words and a pipe word by word, read as
// the word loop reads them.
void ReadAndFind(Indexer& indexer, Console& console, FormattedPageLists& writer) {
  if (InputIsFile(console)) {
    const PageListSink sink = [&](const std::string& word, const std::vector<int64_t>& pages) {
      writer.Add(word, pages);
    };
    BatchWordLoop(indexer, console, {}, /*tableDue=*/false, &sink);
    return;
  }
  StartWordList(indexer, console);
  bool afterCr = false;
  for (;;) {
    WordRead read;
    const WordEnd end = ReadWord(console, read, afterCr, Echo::kNone);
    bool holdable = true;
    indexer.indexWord = SearchedListWord(indexer, console, read, holdable, indexer.literalMarks);
    if (EndsTheList(indexer, console, indexer.indexWord)) break;
    if (read.overlong()) NoteOverlongWord(indexer, console);
    if (!indexer.indexWord.empty()) {
      std::string word;
      read.echo().Write([&](std::string_view text) { word += text; }, /*trimmed=*/true);
      writer.Add(word, holdable ? FindIndexWordPages(indexer, console) : std::vector<int64_t>());
    }
    if (end == WordEnd::kEndOfInput) break;
  }
}

// ---- The vocabulary ----

void AppendJsonVocabularyWord(std::string& out, const VocabularyWord& word, int64_t bookPages,
                              const TextEncoding& encoding) {
  out += "{\"word\": ";
  AppendJsonString(out, word.word, encoding.Kind());
  out += ", \"count\": " + Number(word.count);
  out += ", \"pages\": " + Number(word.pages);
  out += ", \"first\": " + Number(word.first);
  out += ", \"last\": " + Number(word.last);
  out += R"(, "bar": ")" + DistributionBar(word.cells) + "\"";
  out += PoorEntry(word, bookPages) ? ", \"poor\": true}" : ", \"poor\": false}";
}

// The words as a JSON array.
void AppendJsonVocabulary(std::string& out, const std::vector<VocabularyWord>& words,
                          int64_t bookPages, const TextEncoding& encoding) {
  out += "[";
  for (size_t i = 0; i < words.size(); ++i) {
    out += i == 0 ? "\n  " : ",\n  ";
    AppendJsonVocabularyWord(out, words[i], bookPages, encoding);
  }
  out += words.empty() ? "]\n" : "\n]\n";
}

// The words as tab-separated rows under a row of column names.
void AppendTsvVocabulary(std::string& out, const std::vector<VocabularyWord>& words,
                         int64_t bookPages) {
  out += "word\tcount\tpages\tfirst\tlast\tbar\tpoor\n";
  for (const VocabularyWord& word : words) {
    AppendTsvField(out, word.word);
    out += '\t' + Number(word.count) + '\t' + Number(word.pages) + '\t' + Number(word.first) +
           '\t' + Number(word.last) + '\t' + DistributionBar(word.cells) + '\t' +
           (PoorEntry(word, bookPages) ? "1" : "0") + '\n';
  }
}

// The text form: the words in a column as wide as the longest (up to a
// point), the numbers right-aligned, the bar between bars, and "poor"
// after the words that stand on more than half of the pages.
void AppendTextVocabulary(std::string& out, const std::vector<VocabularyWord>& words,
                          int64_t bookPages, const TextEncoding& encoding) {
  constexpr size_t kWidestColumn = 24;
  size_t width = 4;
  for (const VocabularyWord& word : words) {
    width = std::max(width, std::min(kWidestColumn, CountCharacters(encoding, word.word)));
  }
  constexpr size_t kNumberWidth = 7;
  out += "word";
  out.append(width - 4, ' ');
  out += "  count  pages  first   last  where\n";
  for (const VocabularyWord& word : words) {
    out += word.word;
    const size_t characters = CountCharacters(encoding, word.word);
    if (characters < width) out.append(width - characters, ' ');
    for (int64_t number : {word.count, word.pages, word.first, word.last}) {
      AppendColumn(out, number, kNumberWidth);
    }
    out += "  |" + DistributionBar(word.cells) + "|";
    if (PoorEntry(word, bookPages)) out += " poor";
    out += '\n';
  }
}

}  // namespace

std::vector<int64_t> FindWordPages(Indexer& indexer, Console& console, const std::string& word) {
  std::vector<int64_t> pages;
  int block = 1;
  int page = 0;
  while (FindNextPage(indexer.text, console.files, word, block, page)) {
    pages.push_back(static_cast<int64_t>(block - 1) * kPagesPerBlock + page + 1);
    // The next search starts on the following page; page 10 is page 0 of
    // the next block to the scan.
    ++page;
  }
  return pages;
}

std::string VocabularyReport(Vocabulary vocabulary, const std::vector<std::string>& stopWords,
                             const ReportSettings& settings, const TextEncoding& encoding) {
  std::vector<VocabularyWord>& words = vocabulary.words;
  std::erase_if(words, [&](const VocabularyWord& word) {
    return word.count < settings.minCount ||
           std::find(stopWords.begin(), stopWords.end(), word.word) != stopWords.end();
  });
  for (VocabularyWord& word : words) word.word = ShownWord(word.word, encoding);
  const auto alphabetical = [](const VocabularyWord& a, const VocabularyWord& b) {
    return a.word < b.word;
  };
  if (settings.vocabularyOrder == VocabularyOrder::kAlpha) {
    std::sort(words.begin(), words.end(), alphabetical);
  } else {
    std::sort(words.begin(), words.end(), [&](const VocabularyWord& a, const VocabularyWord& b) {
      return a.count != b.count ? a.count > b.count : alphabetical(a, b);
    });
  }
  // The words are written in UTF-8 in every form, as JSON has them: a word
  // list that is valid UTF-8 is read as UTF-8, so only then does a word
  // taken from the vocabulary into a list name the word it counted. In the
  // text's own bytes the CP437 word "ffΓÇö" reads as the UTF-8 "ff—", which
  // no CP437 page can hold. The order stays that of the text's bytes.
  const TextEncoding& shown = EncodingFor(EncodingKind::kUtf8);
  if (encoding.Kind() != EncodingKind::kUtf8) {
    for (VocabularyWord& word : words) word.word = ToUtf8(word.word, encoding.Kind());
  }
  const int64_t bookPages = vocabulary.bookPages;
  std::string out;
  if (settings.format == OutputFormat::kJson) {
    AppendJsonVocabulary(out, words, bookPages, shown);
  } else if (settings.format == OutputFormat::kTsv) {
    AppendTsvVocabulary(out, words, bookPages);
  } else {
    AppendTextVocabulary(out, words, bookPages, shown);
  }
  return out;
}

void RunReport(Indexer& indexer, Console& console, const ConcordSettings& settings) {
  const ReportSettings& report = settings.report;
  indexer.text.encodingChoice = settings.encoding;
  // The reports read the text in the layout and with the index files that
  // the page lists would.
  indexer.text.indexPlace = settings.indexPlace;
  indexer.text.wrapWidth = settings.wrap;
  indexer.matchCase = settings.matchCase;
  if (!settings.wordsFile.empty()) indexer.wordListName = settings.wordsFile;
  const bool readsWords = !report.vocabulary && report.entriesFile.empty();
  struct WordsRelease {
    int handle = -1;
    ~WordsRelease() { CloseWordList(handle); }
  } words;
  if (readsWords && !settings.wordsFile.empty() && !settings.fileName.empty()) {
    UseWordsFile(console, settings.wordsFile);
    words.handle = console.io.inFd;
  }
  std::string entriesText;
  std::string stopText;
  if (!settings.fileName.empty()) {
    if (!report.entriesFile.empty()) entriesText = ReadNamedList(console, report.entriesFile);
    if (!report.stopFile.empty()) stopText = ReadNamedList(console, report.stopFile);
  }
  StartUpOnFile(indexer, console, settings.fileName);
  const TextEncoding& encoding = indexer.text.Encoding();
  std::string out;
  if (report.vocabulary) {
    out = VocabularyReport(CollectVocabulary(indexer.text, console.files),
                           FoldedWords(stopText, encoding), report, encoding);
  } else if (!report.entriesFile.empty()) {
    const EntriesFile file = ReadEntriesFile(entriesText);
    for (const std::string& problem : file.problems) {
      indexer.notes += "concord: " + report.entriesFile + ": " + problem + "\n";
    }
    const IndexTree index = BuildIndex(
        file, [&](const EntryTerm& term) { return FindTermPages(indexer, console, term); },
        report.headingOrder, encoding);
    for (const std::string& missing : index.missingReferences) {
      indexer.notes += "concord: " + report.entriesFile + ": the cross-reference to \"" + missing +
                       "\" names no heading of the index\n";
    }
    out = IndexReport(index, report, settings.ranges, encoding);
  } else if (report.kwic > 0) {
    indexer.matchCase = settings.matchCase;
    indexer.endOnlyAsLastLine = !settings.wordsFile.empty();
    out = RunContextLines(indexer, console, report);
  } else {
    indexer.endOnlyAsLastLine = !settings.wordsFile.empty();
    FormattedPageLists writer(console, report, settings.ranges, indexer.text.encoding);
    ReadAndFind(indexer, console, writer);
    writer.Finish();
  }
  WriteText(console, out);
  if (!indexer.notes.empty()) throw ProgramExit{0, indexer.notes};
}
