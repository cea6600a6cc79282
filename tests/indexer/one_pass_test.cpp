// The batch run, which finds the pages of a whole group of words in one
// pass over the text, against the word-by-word run, which searches each
// word with FindNextPage page after page: on generated books and word lists
// both must write the same bytes to standard output, leave the same screen
// (the word on row 1, the scan message, the spinner's character, and with
// the output on the console every scrolled line) and the spinner in the
// same state, and take the same bytes of the word list. The batch runs
// twice: on the table that start-up made, and as the program runs it on a
// book without an index file, where its first pass makes the table in
// place of the table pass; that table must be the table pass's.

#include "indexer/one_pass.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "indexer/indexer.h"
#include "indexer/pass_characters.h"
#include "support/book_generator.h"
#include "tests/indexer/concord_book.h"
#include "tests/support/scripted_terminal.h"
#include "text/ascii.h"
#include "text/unicode.h"
#include "text/unicode_search.h"

namespace {

using namespace std::string_literals;

struct RunResult {
  std::string output;
  TextScreen screen;
  Spinner spinner;
  off_t wordsTaken = 0;
  int exitCode = 0;
  std::string errorText;  // what the run's end has for standard error
  std::string firstRow;   // the first row of the block loaded last
  // The block table: entries 1 to lastBlock + 1.
  std::vector<int64_t> table;
  int lastBlock = 0;
  int lastPage = 0;
  // The lines longer than a row, as the table's count told them.
  int64_t longLines = -1;
};

// The word-by-word run after the table pass; the batch on the table that
// start-up made; the batch that makes the table in its first pass, where
// start-up leaves it to be made; the whole program.
enum class Loop { kWordByWord, kBatch, kBatchMakingTheTable, kProgram };

class OnePassTest : public ::testing::Test {
 protected:
  // The book is a minute old, older than the index files written beside
  // it.
  void UseBook(const std::string& text) {
    bookText_ = text;
    bookPath_ = dir_.Write("book.txt", text);
    TempDir::Age(bookPath_, 60);
  }

  RunResult RunWith(const std::string& words, Loop loop, bool outputOnScreen = false,
                    const BatchLimits& limits = {},
                    const std::function<void()>& afterStartUp = nullptr) {
    RunResult run;
    // Each run starts from the whole book, whatever the run before did.
    dir_.Write("book.txt", bookText_);
    TempDir::Age(bookPath_, 60);
    Console console;
    ScriptedTerminal terminal;
    console.terminal = withoutTerminal_ ? nullptr : &terminal;
    console.io.outIsTerminal = outputOnScreen;
    const std::string input = dir_.Write("words.in", words);
    const std::string output = dir_.File("words.out");
    console.io.inFd = open(input.c_str(), O_RDONLY);
    console.io.outFd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    auto indexer = std::make_unique<Indexer>();
    Watchdog watchdog;
    try {
      if (loop == Loop::kProgram) {
        ConcordSettings settings{bookPath_, encoding_};
        settings.matchCase = matchCase_;
        RunConcord(*indexer, console, settings);
      } else {
        indexer->text.encodingChoice = encoding_;
        indexer->matchCase = matchCase_;
        const bool tableDue = StartUpToTableOnFile(*indexer, console, bookPath_);
        if (beforeTable_) beforeTable_();
        // The loops as RunConcord runs them, a failure of the store ending
        // the run as it ends Concord.
        EndingOnStoreFailure(*indexer, console, [&] {
          if (loop == Loop::kBatchMakingTheTable) {
            IndexWordList(*indexer, console, tableDue, limits);
            return;
          }
          if (tableDue) BuildTableAtStartUp(indexer->text, console.files);
          EndStartUp(*indexer, console);
          if (afterStartUp) afterStartUp();
          if (loop == Loop::kBatch) {
            BatchWordLoop(*indexer, console, limits);
          } else {
            WordLoop(*indexer, console);
          }
        });
      }
    } catch (const ProgramExit& exit) {
      run.exitCode = exit.code;
      run.errorText = exit.errorText;
    }
    ReleaseInput(console);
    run.wordsTaken = lseek(console.io.inFd, 0, SEEK_CUR);
    close(console.io.inFd);
    close(console.io.outFd);
    run.output = outputOnScreen ? "" : TempDir::Read(output);
    run.screen = console.screen;
    run.spinner = indexer->text.spinner;
    run.firstRow = std::string(indexer->text.lineBuffer.RowText(0, 0));
    const PagedText& text = indexer->text;
    run.table.assign(text.blockTable.begin() + 1, text.blockTable.begin() + text.lastBlock + 2);
    run.lastBlock = text.lastBlock;
    run.lastPage = text.lastPage;
    run.longLines = text.longLines;
    return run;
  }

  // The batch's run against the word-by-word run.
  static void ExpectSame(const RunResult& batch, const RunResult& byWord) {
    EXPECT_EQ(batch.exitCode, byWord.exitCode) << byWord.output.substr(0, 300);
    EXPECT_TRUE(batch.output == byWord.output) << FirstDifference(batch.output, byWord.output);
    for (int row = 1; row <= kScreenRows; ++row) {
      EXPECT_EQ(batch.screen.RowText(row), byWord.screen.RowText(row)) << "row " << row;
      EXPECT_EQ(batch.screen.RowGlyphs(row), byWord.screen.RowGlyphs(row)) << "row " << row;
      EXPECT_EQ(batch.screen.RowAttributes(row), byWord.screen.RowAttributes(row)) << "row " << row;
    }
    EXPECT_EQ(batch.screen.cursorRow, byWord.screen.cursorRow);
    EXPECT_EQ(batch.screen.cursorColumn, byWord.screen.cursorColumn);
    EXPECT_EQ(batch.spinner.counter, byWord.spinner.counter);
    EXPECT_EQ(batch.spinner.index, byWord.spinner.index);
  }

  // The loops on the same words; returns the batch's output. With
  // afterStartUp (a change of the text after the table pass) the batch
  // runs on the table made at start-up only.
  std::string ExpectSameRuns(const std::string& words, bool outputOnScreen = false,
                             const BatchLimits& limits = {},
                             const std::function<void()>& afterStartUp = nullptr) {
    const RunResult byWord = RunWith(words, Loop::kWordByWord, outputOnScreen, {}, afterStartUp);
    const RunResult batch = RunWith(words, Loop::kBatch, outputOnScreen, limits, afterStartUp);
    {
      SCOPED_TRACE("the batch on the table made at start-up");
      ExpectSame(batch, byWord);
      // After a read error the batch has taken the rest of its group from
      // the word list; only then may it have taken more.
      if (byWord.exitCode == 0) {
        EXPECT_EQ(batch.wordsTaken, byWord.wordsTaken);
      }
    }
    if (!afterStartUp) {
      SCOPED_TRACE("the batch that makes the table");
      const RunResult making = RunWith(words, Loop::kBatchMakingTheTable, outputOnScreen, limits);
      ExpectSame(making, byWord);
      // A table pass that fails ends the run before any word is read: the
      // words read ahead for the pass go back to the list.
      if (byWord.exitCode == 0 || beforeTable_) {
        EXPECT_EQ(making.wordsTaken, byWord.wordsTaken);
      }
      if (byWord.exitCode == 0) {
        EXPECT_EQ(making.lastBlock, byWord.lastBlock);
        EXPECT_EQ(making.lastPage, byWord.lastPage);
        EXPECT_EQ(making.table, byWord.table);
        EXPECT_EQ(making.longLines, byWord.longLines);
        // Start-up has loaded block 1 after the pass, as after the table
        // pass.
        EXPECT_EQ(making.firstRow, batch.firstRow);
      }
    }
    return batch.output;
  }

  // Whether the one pass stands for the search of these words on the book
  // (and the batch does not fall back on searching them one by one).
  bool OnePassApplies(const std::string& words) {
    Console console;
    auto indexer = std::make_unique<Indexer>();
    indexer->text.encodingChoice = encoding_;
    StartUpOnFile(*indexer, console, bookPath_);
    const TextEncoding& encoding = indexer->text.Encoding();
    std::vector<std::string> passWords;
    std::vector<int> lengths;
    size_t from = 0;
    for (size_t end; (end = words.find("\r\n", from)) != std::string::npos; from = end + 2) {
      const std::string typed = words.substr(from, end - from);
      const size_t first = typed.find_first_not_of(' ');
      std::string word = !matchCase_ ? NormaliseWord(typed, encoding)
                         : first == std::string::npos
                             ? std::string()
                             : typed.substr(first, typed.find_last_not_of(' ') - first + 1);
      // A "?" written "\\?" stands for itself: the automaton takes it as a
      // byte. A word that holds it and a wildcard too is not the pass's.
      size_t literals = 0;
      for (size_t at; (at = word.find("\\?")) != std::string::npos; ++literals) word.erase(at, 1);
      const bool literal = literals > 0;
      if (literal && std::count(word.begin(), word.end(), '?') != static_cast<long>(literals)) {
        continue;
      }
      const size_t length = CountCharacters(encoding, word);
      if (encoding.IsUnicode()) {
        std::string folded;
        PassBytesOf(word, encoding, matchCase_, folded);
        if (folded.find('\xFF') != std::string::npos) continue;
        word = folded;
      }
      if (word.empty() || IsEndWord(word) || length > static_cast<size_t>(kRowLength) ||
          (!literal && word.find('?') != std::string::npos) ||
          std::find(passWords.begin(), passWords.end(), word) != passWords.end()) {
        continue;
      }
      passWords.push_back(word);
      lengths.push_back(static_cast<int>(length));
    }
    WordAutomaton automaton(passWords, matchCase_);
    PageBits pages(passWords.size(), indexer->text.lastBlock);
    return FindPagesInOnePass(indexer->text, console, automaton, PassWords{lengths}, pages);
  }

  static std::string FirstDifference(const std::string& a, const std::string& b) {
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    const size_t from = at < 80 ? 0 : at - 80;
    return "first difference at byte " + std::to_string(at) + "\nbatch:        ..." +
           a.substr(from, 160) + "\nword by word: ..." + b.substr(from, 160);
  }

  TempDir dir_;
  std::string bookText_;
  std::string bookPath_;
  EncodingChoice encoding_ = EncodingChoice::kAuto;
  bool matchCase_ = false;  // --match-case
  // Called in every run once start-up has come as far as the table pass.
  std::function<void()> beforeTable_;
  // The runs have no terminal, as concord in a pipeline.
  bool withoutTerminal_ = false;
};

// Words that every list gets besides those drawn from the book: empty and
// blank lines, a word that reads END only in part, the same word twice in
// two spellings, words of "?" and blanks only, one longer than a row,
// control codes (dropped), zero bytes (kept inside a word) and a word with
// blanks around it.
const std::string kOddWords = "\r\n   \r\nENDING\r\nthe\r\nThE\r\n?\r\n??\r\n? ?\r\n?  ??\r\n" +
                              std::string(130, 'w') +
                              "\r\nt\th\x01"
                              "e\r\n\0the\0\r\nt\0he\r\n?\0?\r\n  of  \r\n"s;

// Words whose "?" stand for themselves, written "\?", made of the first
// plain words of the list: the book ends some sentences with a question
// mark, so "WORD\?" is found where a question ends with the word; and
// words where a literal "?" stands with a wildcard, which only the
// word-by-word search takes.
std::string LiteralWords(const std::string& list) {
  std::string words = "\\?\r\n\\?\\?\r\n?\\?\r\n";
  int made = 0;
  for (size_t from = 0, end; made < 12 && (end = list.find("\r\n", from)) != std::string::npos;
       from = end + 2) {
    const std::string word = list.substr(from, end - from);
    if (word.empty() || word.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos)
      continue;
    words += word + "\\?\r\n";
    if (made % 3 == 0) {
      words += "\\?" + word + "\r\n";
      words += word + "\\?\\?\r\n";
    }
    if (made % 4 == 0) words += word.substr(0, word.size() - 1) + "?\\?\r\n";
    ++made;
  }
  return words;
}

std::string DrawnWords(const std::string& text, int count, uint64_t seed) {
  book::WordListOptions options;
  // The words holding "?" come on top of the plain words.
  options.count = count + 21;
  options.seed = seed;
  options.questionWords = 24;
  options.blankWords = 6;
  options.longWords = 6;
  options.absentWords = 3;
  std::string list = book::MakeWordList(text, options);
  // The generator ends the list with END; the odd words go before it.
  const std::string words = list.substr(0, list.size() - 5);
  return words + LiteralWords(words) + kOddWords + "END\r\n";
}

struct BookCase {
  const char* name;
  int64_t lines;
  bool crlf;
  uint64_t seed;
  bool crAlone = false;  // every CR LF made a CR alone
  bool finalLineEnd = true;
};

class GeneratedBooks : public OnePassTest, public ::testing::WithParamInterface<BookCase> {};

std::string BookText(const BookCase& c) {
  std::string text = book::MakeBook({.lines = c.lines, .seed = c.seed, .crlf = c.crlf});
  if (c.crAlone) {
    std::string alone;
    for (char byte : text) {
      if (byte != '\n') alone.push_back(byte);
    }
    text = alone;
  }
  if (!c.finalLineEnd) {
    while (text.back() == '\r' || text.back() == '\n') text.pop_back();
  }
  return text;
}

TEST_P(GeneratedBooks, TheBatchWritesWhatTheWordByWordRunWrites) {
  const BookCase& c = GetParam();
  const std::string text = BookText(c);
  UseBook(text);
  const std::string words = DrawnWords(text, 120, c.seed + 1);
  EXPECT_TRUE(OnePassApplies(words));
  const std::string output = ExpectSameRuns(words);
  // The lists are not all empty: the test compares something.
  EXPECT_GT(std::count(output.begin(), output.end(), ','), 200);
}

// Where case counts the pass compares the bytes exactly: the words as the
// book writes them, in capitals and in odd cases, each its own.
TEST_P(GeneratedBooks, TheBatchWithCaseCountingWritesWhatTheWordByWordRunWrites) {
  const std::string text = BookText(GetParam());
  UseBook(text);
  matchCase_ = true;
  std::string words = DrawnWords(text, 120, GetParam().seed + 1);
  words.resize(words.size() - 5);  // END
  std::string upper = words;
  std::transform(upper.begin(), upper.end(), upper.begin(), AsciiUpper<char>);
  words += upper.substr(0, 600) + "the\r\nThe\r\nTHE\r\ntHe\r\nEND\r\n";
  EXPECT_TRUE(OnePassApplies(words));
  const std::string output = ExpectSameRuns(words);
  EXPECT_GT(std::count(output.begin(), output.end(), ','), 200);
}

// The pages' codes held in memory within so small a budget that they go
// to the temporary file many times in a group, and TMPDIR as a test sets
// it; both as they were once the test ends.
class SmallPageBudget {
 public:
  explicit SmallPageBudget(size_t bytes, const char* tmpdir = nullptr)
      : before_(PageBits::SetHeldBudget(bytes)) {
    const char* folder = std::getenv("TMPDIR");
    hadFolder_ = folder != nullptr;
    if (hadFolder_) folder_ = folder;
    if (tmpdir != nullptr) setenv("TMPDIR", tmpdir, 1);
  }
  ~SmallPageBudget() {
    PageBits::SetHeldBudget(before_);
    if (hadFolder_) {
      setenv("TMPDIR", folder_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  SmallPageBudget(const SmallPageBudget&) = delete;
  SmallPageBudget& operator=(const SmallPageBudget&) = delete;

 private:
  size_t before_;
  bool hadFolder_ = false;
  std::string folder_;
};

INSTANTIATE_TEST_SUITE_P(
    Books, GeneratedBooks,
    ::testing::Values(BookCase{"CrLf", 3000, true, 1}, BookCase{"LfAlone", 2000, false, 2},
                      BookCase{"CrAlone", 2600, true, 16, /*crAlone=*/true},
                      // The line count a multiple of 240: the last block is empty.
                      BookCase{"EmptyLastBlock", 2400, true, 3}, BookCase{"OneBlock", 200, true, 4},
                      // A last line without a line end, and one that
                      // completes a block.
                      BookCase{"NoFinalLineEnd", 1700, false, 17, false, false},
                      BookCase{"FinalLineCompletesABlock", 1920, true, 18, false, false}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// ---- Unicode books

// The book and its words in UTF-8 (or, with latin1, the same with every
// character that Latin-1 lacks written as "?").
std::string Latin1Of(const std::string& utf8) {
  std::string out;
  for (size_t pos = 0; pos < utf8.size();) {
    const Decoded character = DecodeUtf8(utf8.data() + pos, utf8.size() - pos);
    pos += character.length;
    out.push_back(character.code <= 0xFF ? static_cast<char>(character.code) : '?');
  }
  return out;
}

// The page of the line that holds the first occurrence of the bytes.
int PageOf(const std::string& text, const std::string& bytes) {
  const size_t at = text.find(bytes);
  const auto lines = std::count(text.begin(), text.begin() + static_cast<long>(at), '\n');
  return static_cast<int>(lines / kLinesPerPage) + 1;
}

struct UnicodeBookCase {
  const char* name;
  int64_t lines;
  bool crlf;
  uint64_t seed;
  EncodingChoice encoding;
  bool byteOrderMark;
};

class UnicodeBooks : public OnePassTest, public ::testing::WithParamInterface<UnicodeBookCase> {};

TEST_P(UnicodeBooks, TheBatchWritesWhatTheWordByWordRunWrites) {
  const UnicodeBookCase& c = GetParam();
  const std::string ascii = book::MakeBook({.lines = c.lines, .seed = c.seed, .crlf = c.crlf});
  const bool latin1 = c.encoding == EncodingChoice::kLatin1;
  std::string text = book::ToUtf8(ascii, {.seed = c.seed, .oddities = !latin1});
  if (c.byteOrderMark) text = "\xEF\xBB\xBF" + DrawnWords(ascii, 1, 99).substr(0, 3) + text;
  const std::string list = DrawnWords(ascii, 150, c.seed + 1);
  // END stays END; the words before it are written as the book writes them,
  // and some more are typed in other cases and with odd characters.
  std::string words = book::ToUtf8(list.substr(0, list.size() - 5), {.seed = c.seed});
  words +=
      "\xC3\x84RGER\r\n\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x99\xCE\x91\r\nbad\xFF\r\n"
      "\xE6\xBC?\r\n" +
      std::string(129, 'x') + "\r\n" + "\xC3\xA9" + std::string(127, 'y') + "\r\nEND\r\n";
  if (latin1) {
    text = Latin1Of(text);
    words = Latin1Of(words);
  }
  UseBook(text);
  encoding_ = c.encoding;
  EXPECT_TRUE(OnePassApplies(words));
  const std::string output = ExpectSameRuns(words);
  EXPECT_GT(std::count(output.begin(), output.end(), ','), 200);
}

// Where case counts the pass compares the characters as they are: the
// words as the book writes them, in capitals, and in the other case of
// letters above ASCII, each its own; the Kelvin sign and the long s,
// which fold to ASCII letters, match only themselves.
TEST_P(UnicodeBooks, TheBatchWithCaseCountingWritesWhatTheWordByWordRunWrites) {
  const UnicodeBookCase& c = GetParam();
  const std::string ascii = book::MakeBook({.lines = c.lines, .seed = c.seed, .crlf = c.crlf});
  const bool latin1 = c.encoding == EncodingChoice::kLatin1;
  std::string text = book::ToUtf8(ascii, {.seed = c.seed, .oddities = !latin1});
  if (c.byteOrderMark) text = "\xEF\xBB\xBF" + DrawnWords(ascii, 1, 99).substr(0, 3) + text;
  std::string list = DrawnWords(ascii, 150, c.seed + 1);
  list.resize(list.size() - 5);  // END
  std::string upper = list;
  std::transform(upper.begin(), upper.end(), upper.begin(), AsciiUpper<char>);
  std::string words = book::ToUtf8(list + upper.substr(0, 900), {.seed = c.seed});
  words +=
      "\xC3\x84RGER\r\n\xC3\xA4rger\r\n\xC3\xA4RGER\r\n\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x99\xCE\x91\r\n"
      "\xE2\x84\xAAing\r\nking\r\nKing\r\n\xC5\xBFo\r\nso\r\nbad\xFF\r\n" +
      std::string(129, 'x') + "\r\nEND\r\n";
  if (latin1) {
    text = Latin1Of(text);
    words = Latin1Of(words);
  }
  UseBook(text);
  encoding_ = c.encoding;
  matchCase_ = true;
  EXPECT_TRUE(OnePassApplies(words));
  const std::string output = ExpectSameRuns(words);
  EXPECT_GT(std::count(output.begin(), output.end(), ','), 200);
}

INSTANTIATE_TEST_SUITE_P(
    Books, UnicodeBooks,
    ::testing::Values(UnicodeBookCase{"Utf8Lf", 3000, false, 21, EncodingChoice::kUtf8, false},
                      UnicodeBookCase{"Utf8CrLfAuto", 2400, true, 22, EncodingChoice::kAuto, true},
                      UnicodeBookCase{"Latin1", 2000, true, 23, EncodingChoice::kLatin1, false}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// Lists of one or two words, which the pass skips to the bytes that may
// start, on a UTF-8 text with characters that fold across their first
// byte (capital Greek and Cyrillic letters, the Kelvin sign, the long s,
// the final sigma): each list alone, in the cases the book has and in
// capitals.
TEST_F(OnePassTest, ShortListsOnAUnicodeText) {
  const std::string ascii = book::MakeBook({.lines = 2600, .seed = 25, .crlf = false});
  UseBook(book::ToUtf8(ascii, {.seed = 25, .oddities = true}));
  encoding_ = EncodingChoice::kUtf8;
  const std::string list = DrawnWords(ascii, 40, 26);
  std::vector<std::string> words;
  for (size_t from = 0, end; (end = list.find("\r\n", from)) != std::string::npos; from = end + 2) {
    const std::string word = list.substr(from, end - from);
    if (word.size() >= 3 &&
        word.find_first_not_of("abcdefghijklmnopqrstuvwxyz"
                               "ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos &&
        word != "END") {
      words.push_back(word);
    }
  }
  ASSERT_GE(words.size(), 12u);
  size_t found = 0;
  for (size_t i = 0; i < 12; ++i) {
    std::string lower = words[i];
    std::string upper = words[(i + 1) % 12];
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string one = ExpectSameRuns(book::ToUtf8(lower, {}) + "\r\nEND\r\n");
    found += static_cast<size_t>(std::count(one.begin(), one.end(), ','));
    ExpectSameRuns(book::ToUtf8(upper, {}) + "\r\nEND\r\n");
    ExpectSameRuns(book::ToUtf8(lower, {}) + "\r\n" + book::ToUtf8(upper, {}) + "\r\nEND\r\n");
  }
  // The lists are not all empty: the test compares something.
  EXPECT_GT(found, 20u);
}

TEST_F(OnePassTest, OutputOnTheConsoleScrollsTheSame) {
  const std::string text = book::MakeBook({.lines = 1500, .seed = 5, .crlf = true});
  UseBook(text);
  // The run ends with the input after a word found up to the last block,
  // whose long list scrolls the screen under the search's last message.
  std::string words = DrawnWords(text, 60, 6);
  ExpectSameRuns(words.substr(0, words.size() - 5) + "the", /*outputOnScreen=*/true);
}

// The last search of a word found in the last block still shows its
// message: on the console, when the word's last entry scrolled the screen,
// the message stands on row 1 again, and a run that ends with the input
// right after leaves it there.
TEST_F(OnePassTest, TheLastSearchShowsItsMessageAfterTheLastEntry) {
  std::string text;
  for (int line = 1; line <= 250; ++line) text += line == 245 ? "Qfinal\r\n" : "filler\r\n";
  UseBook(text);
  std::string words;
  for (int i = 0; i < 30; ++i) words += "Qnone\r\n";
  // The echo of 78 characters puts ", 11" across column 80 of row 25.
  words += "Qfinal" + std::string(72, ' ');
  ExpectSameRuns(words, /*outputOnScreen=*/true);
}

TEST_F(OnePassTest, ManySmallGroupsAndTheEndOfTheInput) {
  const std::string text = book::MakeBook({.lines = 1200, .seed = 7, .crlf = true});
  UseBook(text);
  std::string words = DrawnWords(text, 80, 8);
  // No END: the list runs to the end of the input, its last word without
  // a line end.
  words = words.substr(0, words.size() - 5) + "the";
  BatchLimits tiny;
  tiny.tableBytes = 600;
  tiny.pageBytes = 64;
  tiny.wordTextBytes = 40;
  ExpectSameRuns(words, false, tiny);
  // Words after END are never read.
  ExpectSameRuns("of\r\nEND\r\nthe\r\n", false, tiny);
}

// A word of 50 characters on page 9 of block 2 and, across a window edge,
// on page 0 of block 3. No window of block 3 holds it whole, so the file
// pass never makes block 3 a candidate; but the find on page 9 makes the
// next search start at page 0 of block 3, which lists its page too.
TEST_F(OnePassTest, AFindOnPage9CarriesIntoTheNextBlock) {
  const std::string word = "Q" + std::string(48, 'z') + "Q";
  std::string text;
  for (int line = 1; line <= 240 + 230; ++line) text += "filler line of a book\r\n";
  text += word + "\r\n";  // line 471: block 2, page 9
  for (int line = 472; line <= 480; ++line) text += "filler\r\n";
  // Block 3: 23 lines, the last of which ends 46 bytes before the first
  // window edge, where the word begins as line 24, row 23 of page 0.
  const size_t blockStart = text.size();
  constexpr size_t kWordAt = kChunkSize - 46;
  for (int line = 0; line < 22; ++line) text += std::string(176, 'y') + "\r\n";
  text += std::string(kWordAt - (text.size() - blockStart) - 2, 'y') + "\r\n";
  text += word + "\r\n";
  for (int line = 0; line < 300; ++line) text += "more filler\r\n";
  ASSERT_EQ(text.substr(blockStart + kWordAt, word.size()), word);
  UseBook(text);
  EXPECT_TRUE(OnePassApplies(word + "\r\n"));
  // The same with "?" for some of its letters, at its ends too.
  std::string marked = word;
  for (size_t at : {size_t{0}, size_t{7}, size_t{8}, size_t{30}, word.size() - 1}) marked[at] = '?';
  const std::string words = word + "\r\n" + marked + "\r\nEND\r\n";
  EXPECT_EQ(ExpectSameRuns(words), "\r\n" + word + ", 20, 21\r\n" + marked + ", 20, 21\r\nEND");
  // Without the find on page 9 the occurrence in block 3 is never seen.
  text.replace(text.find(word), word.size(), std::string(word.size(), 'x'));
  UseBook(text);
  EXPECT_EQ(ExpectSameRuns(words), "\r\n" + word + "\r\n" + marked + "\r\nEND");
}

// Long words at the start of a line, across the first window edge of a
// block, a byte on either side of where a window still holds them whole;
// and short words ending in the last column of a row or one past it. Only
// the search of a block that a window or page 9 before it leads to lists
// its pages.
TEST_F(OnePassTest, WindowEdgesAndTheLastColumnOfARow) {
  struct Placement {
    std::string word;
    int64_t at;  // from the start of its block
    bool listed;
  };
  const std::string word42 = "Q" + std::string(40, 'k') + "Q";
  const std::string word60 = "Q" + std::string(58, 'm') + "Q";
  const int64_t edge = kChunkSize;
  const std::vector<Placement> placements = {
      {word42, edge - 40, true},
      {word42, edge - 41, false},
      {word60, edge - 40, true},
      {word60, edge - 41, false},
      {word60, edge - 39, true},
      // Ending in the last byte of the first window, it lies inside it.
      {word42, edge - 42, true},
  };
  std::string text;
  for (int line = 0; line < kLinesPerBlock; ++line) text += "block one\r\n";
  for (const Placement& p : placements) {
    const size_t blockStart = text.size();
    // Lines of 100 bytes up to the line that puts the word in its place.
    int lines = 0;
    while (static_cast<int64_t>(text.size() - blockStart) + 100 < p.at) {
      text += std::string(98, 'f') + "\r\n";
      ++lines;
    }
    text += std::string(static_cast<size_t>(p.at) - (text.size() - blockStart) - 2, 'f') + "\r\n";
    text += p.word + "\r\n";
    lines += 2;
    for (; lines < kLinesPerBlock; ++lines) text += "filler\r\n";
  }
  // A block whose rows hold a word ending in column 128 and one ending in
  // column 129, where no row holds it.
  text += std::string(122, 'g') + " Qlast\r\n";
  text += std::string(123, 'g') + " Qpast\r\n";
  UseBook(text);
  // The long words once more with "?" in place of letters, which the
  // windows must hold as they hold the words.
  auto marked = [](std::string word) {
    word[1] = '?';
    word[word.size() - 1] = '?';
    return word;
  };
  const std::string words = word42 + "\r\n" + word60 + "\r\n" + marked(word42) + "\r\n" +
                            marked(word60) + "\r\nQlast\r\nQpast\r\nEND\r\n";
  EXPECT_TRUE(OnePassApplies(words));
  const std::string output = ExpectSameRuns(words);
  std::string expected = "\r\n";
  for (const std::string& word : {word42, word60, marked(word42), marked(word60)}) {
    expected += word;
    for (size_t b = 0; b < placements.size(); ++b) {
      // The word stands on page 0, 1 or 2 of block b + 2.
      if ((placements[b].word == word || marked(placements[b].word) == word) &&
          placements[b].listed) {
        const int page = static_cast<int>(b + 1) * kPagesPerBlock +
                         static_cast<int>(placements[b].at / (int64_t{100} * kLinesPerPage)) + 1;
        expected += ", " + std::to_string(page);
      }
    }
    expected += "\r\n";
  }
  const int lastPage = static_cast<int>(placements.size() + 1) * kPagesPerBlock + 1;
  EXPECT_EQ(output.substr(0, expected.size()), expected);
  EXPECT_EQ(output.substr(expected.size()),
            "Qlast, " + std::to_string(lastPage) + "\r\nQpast\r\nEND");
}

// The key of a word holding "?": its longest run without "?" or a blank
// (the first of several as long), as the automaton takes it.
TEST(WildcardKey, TheLongestRunWithoutQuestionMarksOrBlanks) {
  struct Case {
    std::string word;
    EncodingKind encoding;
    std::string key;
    bool matchCase = false;
  };
  const std::vector<Case> cases = {
      {"?HE", EncodingKind::kCp437, "HE"},
      {"TH?", EncodingKind::kCp437, "TH"},
      {"T?E", EncodingKind::kCp437, "T"},
      {"F??LER LINE ?", EncodingKind::kCp437, "LINE"},
      {"AB?CD", EncodingKind::kCp437, "AB"},
      {"???", EncodingKind::kCp437, ""},
      {"? ?", EncodingKind::kCp437, ""},
      {"A\0B?C"s, EncodingKind::kCp437, "A\0B"s},
      // In a Unicode text, the UTF-8 of the run's folded characters.
      {"?\xC3\x84RGER", EncodingKind::kUtf8, "\xC3\xA4rger"},
      {"\xCE\xA3\xCE\x9F?", EncodingKind::kUtf8, "\xCF\x83\xCE\xBF"},
      {"caf\xC9?", EncodingKind::kLatin1, "caf\xC3\xA9"},
      // Where case counts, the UTF-8 of the characters themselves; a byte
      // that is no character as 0xFF.
      {"?\xC3\x84RGER", EncodingKind::kUtf8, "\xC3\x84RGER", true},
      {"Caf\xC9?", EncodingKind::kLatin1, "Caf\xC3\x89", true},
      {"ab\xFF?", EncodingKind::kUtf8, "ab\xFF", true},
      {"TheY?", EncodingKind::kCp437, "TheY", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WildcardKey(c.word, EncodingFor(c.encoding), c.matchCase), c.key) << c.word;
  }
}

// Words holding "?", which the pass finds through their keys, on a book
// made for them: a row shows where a word stands, but the search lists it
// only where the block's windows hold it too, and the blanks that pad a
// short row are no bytes of the block. The words are those of the table
// below, mixed with plain words that share their keys, and each list runs
// alone, all together, and in groups of a few words.
TEST_F(OnePassTest, WordsHoldingQuestionMarks) {
  // Block 4 has 40 lines: its rows after them are blank.
  std::string text;
  for (int line = 1; line <= 760; ++line) {
    std::string content = "filler line " + std::to_string(line) + ".";
    if (line == 10) content = "Qrun Qcat";  // block 1, page 1
    // The last line of block 2 (page 20): its line end is the block's
    // last two bytes.
    if (line == 480) content = "Qcat";
    if (line == 500) content = "Qzebra";  // block 3, page 21
    if (line == 600) content = "a b c";   // block 3, page 25
    text += content + "\r\n";
  }
  UseBook(text);
  std::string everyPage;
  for (int page = 1; page <= 40; ++page) everyPage += ", " + std::to_string(page);
  struct Case {
    std::string word;
    const char* listed;  // the pages, where the fixture decides them
  };
  const std::vector<Case> cases = {
      // Within the line, or into the padding of row 10; the two bytes of
      // the last line end of block 2 hold two "?", not three.
      {"Qcat?", ", 1, 20"},
      {"Qcat??", ", 1, 20"},
      {"Qcat???", ", 1"},
      // The blank that pads the row is no blank of the block's bytes, but
      // a phrase may go on past a line end, so a block in which its first
      // part ends a line is searched: its row holds "Qzebra" and blanks.
      {"Qzebra?", ", 21"},
      {"Qzebra ?", ", 21"},
      // No key: the blanks that pad every short row stand between blanks,
      // though the first occurrence in each row lies between letters.
      {"? ?", everyPage.c_str()},
      // The row of zero bytes under every page holds these.
      {"?", nullptr},
      {"???", nullptr},
      // Some "?" inside, at the start and at the end, and several.
      {"?iller", nullptr},
      {"fille?", nullptr},
      {"f??ler", nullptr},
      {"?i?l?r ?ine", nullptr},
      {"?ILLER LINE 2?.", ", 1, 2"},
      {"filler line 75?", ", 4, 32"},
      {"?cat", ", 1, 20"},
      {"?cat?", ", 1, 20"},
      {"q?ebr?", ", 21"},
      // Longer than a row: no row holds it.
      {std::string(130, '?'), ""},
  };
  const std::string plain = "filler\r\nQcat\r\ncat\r\nline\r\n";
  std::string all = plain;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const std::string output = ExpectSameRuns(c.word + "\r\nEND\r\n");
    if (c.listed != nullptr) {
      EXPECT_EQ(output, "\r\n" + c.word + c.listed + "\r\nEND");
    }
    all += c.word + "\r\n" + plain;
  }
  const std::string output = ExpectSameRuns(all + "?HE\r\n?iller\r\nEND\r\n");
  EXPECT_NE(output.find("\r\n?" + everyPage + "\r\n"), std::string::npos);
  EXPECT_NE(output.find("\r\n???" + everyPage + "\r\n"), std::string::npos);
  BatchLimits tiny;
  tiny.tableBytes = 400;
  tiny.pageBytes = 24;
  tiny.wordTextBytes = 30;
  ExpectSameRuns(all + "END\r\n", false, tiny);
}

// More than 176,400 lines: the table goes on past block 735 to the end.
// Short lines keep the book small; the last blocks hold the generator's
// long lines, and the words past line 176,400 are listed as any others.
TEST_F(OnePassTest, TheBookPastBlock735) {
  const std::string sample = book::MakeBook({.lines = 4000, .seed = 9, .crlf = true});
  std::string text;
  text.reserve(2 << 20);
  size_t from = 0;
  int64_t line = 0;
  while (line < kMaxLines + 400) {
    size_t end = sample.find("\r\n", from);
    if (end == std::string::npos) {
      from = 0;
      continue;
    }
    std::string piece = sample.substr(from, end - from);
    from = end + 2;
    ++line;
    if (line <= kMaxLines - 2 * kLinesPerBlock) piece = piece.substr(0, 7);
    if (line == kMaxLines + 1) piece = "Pastthecap";
    text += piece + "\r\n";
  }
  UseBook(text);
  std::string words = DrawnWords(text.substr(text.size() - 200000), 25, 10);
  words = "Pastthecap\r\n" + words;
  EXPECT_TRUE(OnePassApplies(words));
  ExpectSameRuns(words);
}

// The pass reads the text in pieces. A CR LF pair split between two of
// them, a lone CR or LF at the end of one, and lines longer than a piece
// must leave the rows where the loader puts them: here every line after
// such a boundary holds a word that ends in the last column of its row.
TEST_F(OnePassTest, LinesAcrossThePiecesOfThePass) {
  // The word, Qrow and a letter, ends in column 128.
  const std::string tail = std::string(122, 'x') + " Qrow";
  std::string text;
  std::string words;
  int piece = 1;
  for (const std::string ending : {"\r\n", "\r", "\n"}) {
    for (int shift : {-1, 0, 1}) {
      // Short lines up to the boundary, then the line end across it.
      const size_t boundary = static_cast<size_t>(piece++) * kOnePassReadSize;
      while (text.size() + 30 < boundary) text += "short line\r\n";
      text += std::string(boundary - text.size() - 1 + static_cast<size_t>(shift + 1), 'y');
      text += ending;
      const char letter = static_cast<char>('a' + piece);
      text += tail + letter + "\r\n";
      words += std::string("Qrow") + letter + "\r\n";
    }
  }
  // A line longer than a piece, its row at its start, and one after it.
  text += "Qlong " + std::string(kOnePassReadSize + 500, 'z') + "\r\nQafter\r\n";
  words += "Qlong\r\nQafter\r\n";
  for (int line = 0; line < 300; ++line) text += "the end\r\n";
  // The last line has no line end, and is a row like any other.
  text += "Qfinal line";
  words += "Qfinal\r\n";
  UseBook(text);
  EXPECT_TRUE(OnePassApplies(words));
  const std::string output = ExpectSameRuns(words + "END\r\n");
  // Every word is found: none fell out of its row.
  EXPECT_EQ(std::count(output.begin(), output.end(), ','), 12);
}

// A UTF-8 character across the edge of two pieces of the pass, at the end
// of a word, inside it and at its start; a Kelvin sign that folds to k where
// a one-word list skips to the bytes that start it; and a row of 128
// characters whose bytes pass 128.
TEST_F(OnePassTest, CharactersAcrossThePiecesOfThePass) {
  const std::string han = "\xE6\xBC\xA2";
  const std::string smile = "\xF0\x9F\x99\x82";
  const struct {
    std::string before;  // the bytes up to the edge, then
    std::string after;   // those from it
    std::string word;
  } edges[] = {
      {"caf\xC3", "\xA9 one", "CAF\xC3\x89"},
      {"x\xE6", "\xBC\xA2 two", "x" + han},
      {"y\xE6\xBC", "\xA2 three", "y" + han},
      {"z\xF0\x9F\x99", "\x82 four", "z" + smile},
      {"\xC3", "\xA9t\xC3\xA9 five", "\xC3\xA9t\xC3\xA9"},
      {"\xE6\xBC", "\xA2mid\xE6\xBC\xA2 six", han + "mid" + han},
  };
  std::string text;
  std::string words;
  size_t piece = 1;
  for (const auto& edge : edges) {
    const size_t boundary = piece++ * kOnePassReadSize;
    while (text.size() + 30 < boundary) text += "short line\n";
    text += std::string(boundary - text.size() - edge.before.size() - 1, 'y') + " ";
    text += edge.before + edge.after + "\n";
    words += edge.word + "\r\n";
  }
  text += "the \xE2\x84\xAAind one\n";  // Kelvin sign, k, i, n, d
  text += std::string(127, 'k') + "\xC3\xA9 " + "Qafter\n";
  for (int line = 0; line < 300; ++line) text += "the end\n";
  UseBook(text);
  encoding_ = EncodingChoice::kUtf8;
  EXPECT_TRUE(OnePassApplies(words));
  const std::string output = ExpectSameRuns(words + "END\r\n");
  EXPECT_EQ(std::count(output.begin(), output.end(), ','), 6);
  // One word alone: the pass skips to the bytes that can start it, and
  // every byte above ASCII is one of them.
  EXPECT_EQ(ExpectSameRuns("KIND\r\nEND\r\n"),
            "\r\nKIND, " + std::to_string(PageOf(text, "the \xE2")) + "\r\nEND");
  // The 128th character ends past byte 128; Qafter is past the row.
  EXPECT_EQ(ExpectSameRuns("\xC3\xA9\r\nQafter\r\nEND\r\n"), "\r\n\xC3\xA9\r\nQafter\r\nEND");
}

// A text whose words, line ends and block starts stand at the edges of the
// one pass's pieces, and the list of its words. At every edge of a piece
// the 240th line of a block ends, the word that opens it ending two bytes
// before the edge (the line end then ends the piece, and the next block
// starts the next one), one byte before it (a CR LF across the edge), on
// it, one or two bytes after it (across the edge), or starting on it. A
// UTF-8 text ends each word with characters of two and three bytes.
std::string PieceEdgeBook(const std::string& wide, std::string& words) {
  std::string text;
  auto add = [&](const std::string& line) { text += line + "\r\n"; };
  for (int edge = 1; edge <= 12; ++edge) {
    const size_t boundary = static_cast<size_t>(edge) * kOnePassReadSize;
    const std::string word = "Qe" + std::string(1, static_cast<char>('a' + edge)) + wide;
    const int shifts[] = {-2, -1, 0, 1, 2, static_cast<int>(word.size())};
    const size_t wordEnd = boundary + static_cast<size_t>(shifts[edge % 6]);
    // The block's first 239 lines share the bytes up to the word's line.
    const size_t filler = wordEnd - word.size() - text.size();
    for (int line = 0; line < kLinesPerBlock - 1; ++line) {
      const size_t share = filler / (kLinesPerBlock - 1) +
                           (line == kLinesPerBlock - 2 ? filler % (kLinesPerBlock - 1) : 0);
      add(std::string(share - 2, 'y'));
    }
    add(word);
    words += word + "\r\n";
  }
  for (int line = 0; line < 300; ++line) add("the end " + wide);
  return text;
}

// The pass reads the pieces of a text ahead of its feed, in a thread of
// their own that also counts the table, unless it seeks words holding "?".
// Read ahead or in turn it must write what the word-by-word run writes, and
// the same bytes both ways: on texts whose words, line ends and block
// starts stand at the edges of the pieces, in CP437 and in UTF-8, with
// lists with and without words holding "?".
TEST_F(OnePassTest, ReadAheadOrInTurnTheSame) {
  struct ReadingCase {
    const char* name;
    bool utf8;
    bool wildcards;
  };
  const ReadingCase cases[] = {
      {"CP437", false, false},
      {"CP437, words holding ?", false, true},
      {"UTF-8", true, false},
  };
  for (const ReadingCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string words;
    const std::string wide = c.utf8 ? "\xC3\xA9\xE6\xBC\xA2" : "ee";
    UseBook(PieceEdgeBook(wide, words));
    encoding_ = c.utf8 ? EncodingChoice::kUtf8 : EncodingChoice::kAuto;
    if (c.wildcards) words += "Qe?" + wide + "\r\nQ?b\r\n";
    words += "the\r\nend\r\n" + wide + "\r\nEND\r\n";
    EXPECT_TRUE(OnePassApplies(words));
    std::string outputs[2];
    for (int way = 0; way < 2; ++way) {
      const PassReading before =
          SetPassReading(way == 0 ? PassReading::kAhead : PassReading::kInTurn);
      outputs[way] = ExpectSameRuns(words);
      SetPassReading(before);
    }
    EXPECT_EQ(outputs[0], outputs[1]);
    // Every word of the edges is found.
    EXPECT_GE(std::count(outputs[0].begin(), outputs[0].end(), ','), 12);
  }
}

// The same on a text cut short after start-up, ahead of where the feed
// stands, where the reads ahead meet the cut before the feed does.
TEST_F(OnePassTest, ReadAheadOrInTurnTheSameOnACutText) {
  const std::string longText = book::MakeBook({.lines = 12000, .seed = 31, .crlf = true});
  UseBook(longText);
  book::WordListOptions options;
  options.count = 60;
  options.seed = 32;
  const std::string words = book::MakeWordList(longText, options);
  const std::string cut = dir_.File("book.txt");
  for (off_t length : {off_t{70000}, static_cast<off_t>(longText.size() / 2)}) {
    SCOPED_TRACE(length);
    std::string outputs[2];
    for (int way = 0; way < 2; ++way) {
      const PassReading before =
          SetPassReading(way == 0 ? PassReading::kAhead : PassReading::kInTurn);
      outputs[way] =
          ExpectSameRuns(words, false, {}, [&] { ASSERT_EQ(truncate(cut.c_str(), length), 0); });
      SetPassReading(before);
    }
    EXPECT_EQ(outputs[0], outputs[1]);
  }
}

// Without a terminal the batch writes the lines of many words at once: what it writes must be what
// it writes with one, and what the word-by-word run writes without one, in both layouts of the
// list, with words that the pass leaves to the word-by-word search.
TEST_F(OnePassTest, WithoutATerminalTheSameOutput) {
  const std::string text = book::MakeBook({.lines = 2500, .seed = 41, .crlf = true});
  UseBook(text);
  // Common words, on most pages, many times over: the output passes what
  // the batch holds before it writes.
  std::string words = DrawnWords(text, 300, 42);
  std::string common;
  for (int i = 0; i < 100; ++i) common += "the\r\nand\r\nof\r\n";
  words.insert(words.size() - 5, common);
  const std::string withTerminal = RunWith(words, Loop::kBatch).output;
  // The screen, which nobody sees, is left out of the comparison.
  withoutTerminal_ = true;
  const RunResult byWord = RunWith(words, Loop::kWordByWord);
  for (const Loop loop : {Loop::kBatch, Loop::kBatchMakingTheTable}) {
    const RunResult batch = RunWith(words, loop);
    EXPECT_EQ(batch.exitCode, byWord.exitCode);
    EXPECT_TRUE(batch.output == byWord.output) << FirstDifference(batch.output, byWord.output);
    EXPECT_EQ(batch.wordsTaken, byWord.wordsTaken);
  }
  withoutTerminal_ = false;
  EXPECT_TRUE(byWord.output == withTerminal) << FirstDifference(withTerminal, byWord.output);
  EXPECT_GT(withTerminal.size(), size_t{64} << 10);  // more than one write's worth
}

// A list of one word skips to the rarest pair of the word's bytes, which may
// stand anywhere in it: the skip must then go back to where the word can
// start. Each case puts the word on lines whose pair stands before, on and
// after the edge of a piece, the word starting in one piece and its pair
// in the next, and in UTF-8 behind characters of several bytes that fold to
// one (the Kelvin sign to k, the long s to s), and near misses that hold
// the pair alone; every line holding the word is found, on its page.
TEST_F(OnePassTest, AOneWordListSkipsToItsRarestPair) {
  const struct {
    const char* name;
    bool utf8;
    std::string word;                  // as listed
    std::vector<std::string> holders;  // text that holds the word
    std::vector<std::string> misses;   // text that holds its pair alone
  } cases[] = {
      {"CP437", false, "etaoqz", {"etaoqz", "ETAOQZ", "(EtAoQz)"}, {"qz", "taoqz", "etaoq z"}},
      {"UTF-8",
       true,
       "etaoqz",
       {"etaoqz", "\xC3\xA9 etaoqz",
        "\xE2\x80\x99"
        "etaoqz\xE2\x80\x99"},
       {"qz", "\xC3\xA9taoqz"}},
      {"UTF-8, folded",
       true,
       "kessjqzx",
       {"\xE2\x84\xAA"
        "e\xC5\xBFsjqzx",
        "KESSJQZX",
        "\xE2\x84\xAA"
        "E\xC5\xBF\xC5\xBFJQZX"},
       {"jqzx", "kessjq zx"}},
      // The rarest pair holds k, which the Kelvin sign folds to: the skip
      // must take another.
      {"UTF-8, a pair with k",
       true,
       "ekzao",
       {"e\xE2\x84\xAA"
        "zao",
        "EKZAO", "ekzao"},
       {"zao", "ekza o"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    std::vector<size_t> found;  // where each holder line starts
    size_t holder = 0;
    for (int edge = 1; edge <= 6; ++edge) {
      const size_t boundary = static_cast<size_t>(edge) * kOnePassReadSize;
      const std::string& line = c.holders[holder++ % c.holders.size()];
      // The pair, at the line's end, ends 3 bytes before the edge, 1 before
      // it, on it, 1 after it, and starts 2 and 6 bytes after it.
      const int shifts[] = {-3, -1, 0, 1, 3, 7};
      while (text.size() + 100 < boundary) {
        text += c.misses[text.size() % c.misses.size()] + " filler text\n";
      }
      const size_t end = boundary + static_cast<size_t>(shifts[edge - 1]);
      text += std::string(end - text.size() - line.size() - 1, 'y') + " ";
      found.push_back(text.size());
      text += line + "\n";
    }
    for (int i = 0; i < 300; ++i) text += c.misses[static_cast<size_t>(i) % c.misses.size()] + "\n";
    UseBook(text);
    encoding_ = c.utf8 ? EncodingChoice::kUtf8 : EncodingChoice::kAuto;
    const std::string words = c.word + "\r\nEND\r\n";
    EXPECT_TRUE(OnePassApplies(words));
    std::string expected = "\r\n" + c.word;
    int last = 0;
    for (size_t at : found) {
      const int page =
          static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n') /
                           kLinesPerPage) +
          1;
      if (page != last) expected += ", " + std::to_string(page);
      last = page;
    }
    for (const PassReading reading : {PassReading::kAhead, PassReading::kInTurn}) {
      const PassReading before = SetPassReading(reading);
      EXPECT_EQ(ExpectSameRuns(words), expected + "\r\nEND");
      SetPassReading(before);
    }
  }
  encoding_ = EncodingChoice::kAuto;
}

// The skip to a pair of a word's bytes in a UTF-8 text passes by every
// character above ASCII: it takes no pair holding a letter that such a
// character folds to, and only the Kelvin sign and the long s fold to ASCII.
TEST(FarPair, OnlyTwoCharactersAboveAsciiFoldToAscii) {
  std::string folding;
  for (char32_t code = 0x80; code < 0x110000; ++code) {
    if (code >= 0xD800 && code < 0xE000) continue;
    const char32_t folded = SimpleFold(code);
    if (folded < 0x80) folding += static_cast<char>(folded);
  }
  EXPECT_EQ(folding, "sk");
}

// In a CP437 text a byte above ASCII is a character like any other: a
// list of one or two words, which the pass skips to the bytes that start,
// finds the words that start with such a byte.
TEST_F(OnePassTest, AWordThatStartsAboveAsciiInACp437Text) {
  std::string text = book::MakeBook({.lines = 1300, .seed = 24, .crlf = true});
  text.insert(text.find("\r\n", 30000) + 2,
              "\x82t\x82 and \x9A"
              "ber\r\n");
  UseBook(text);
  const std::string output = ExpectSameRuns("\x82t\x82\r\nEND\r\n");
  EXPECT_NE(output.find(", "), std::string::npos);
  EXPECT_NE(ExpectSameRuns("\x9A"
                           "ber\r\n\x82T\x82\r\nEND\r\n")
                .find(", "),
            std::string::npos);
}

// Where the text is not what the table says, the batch searches the words
// one by one, with the same output, errors included.
class MismatchTest : public OnePassTest {
 protected:
  // An index file beside the book, with the table start-up would build
  // changed by forge: the loads and the file pass follow it.
  void ForgeIndexFile(const std::function<void(PagedText&)>& forge) {
    ASSERT_EQ(unlink(dir_.File("book.NDX").c_str()) == 0 || errno == ENOENT, true);
    Console console;
    auto indexer = std::make_unique<Indexer>();
    StartUpOnFile(*indexer, console, bookPath_);
    // Room for a forged table longer than the text's own.
    indexer->text.blockTable.resize(indexer->text.blockTable.size() + 8, 0);
    forge(indexer->text);
    dir_.Write("book.NDX", IndexFileContent(indexer->text, ViewPosition{}));
  }
};

// An index file whose table the text does not bear out (crafted, or of
// another text of the same length) is not followed: the table is rebuilt
// from the text, and both runs list the pages that they list without it.
TEST_F(MismatchTest, AnIndexFileThatDoesNotMatchTheText) {
  std::string text = book::MakeBook({.lines = 1500, .seed = 13, .crlf = true});
  text += "Qtail";  // a final line without a line end
  UseBook(text);
  std::string words = DrawnWords(text, 40, 14);
  words.insert(words.size() - 5, "Qtail\r\n");
  EXPECT_TRUE(OnePassApplies(words));
  const std::string unindexed = ExpectSameRuns(words);
  // Block 3 begins a line late.
  ForgeIndexFile([&](PagedText& table) {
    table.blockTable[3] = static_cast<int64_t>(text.find("\r\n", table.blockTable[3]) + 2);
  });
  EXPECT_EQ(ExpectSameRuns(words), unindexed);
  // The table ends before the text: the index file is invalid as read.
  ForgeIndexFile([](PagedText& table) { table.blockTable[table.lastBlock + 1] -= 3; });
  EXPECT_TRUE(OnePassApplies(words));
  EXPECT_EQ(ExpectSameRuns(words), unindexed);
}

TEST_F(MismatchTest, AnIndexFileWithMoreBlocksThanTheTextHasLines) {
  // 230 lines, and a table in which block 2 begins at line 100: block 1
  // holds 99 lines, so the table is rebuilt, and the word is found on its
  // page only, not again where the table would have shown line 150 twice.
  std::string text;
  for (int line = 1; line <= 230; ++line) text += line == 150 ? "Qtwice\r\n" : "filler\r\n";
  UseBook(text);
  ForgeIndexFile([&](PagedText& table) {
    table.lastBlock = 2;
    table.blockTable[2] = static_cast<int64_t>(99 * std::string("filler\r\n").size());
    table.blockTable[3] = static_cast<int64_t>(text.size());
  });
  EXPECT_TRUE(OnePassApplies("Qtwice\r\n"));
  EXPECT_EQ(ExpectSameRuns("Qtwice\r\nEND\r\n"), "\r\nQtwice, 7\r\nEND");
}

TEST_F(MismatchTest, ATextCutAfterStartUp) {
  const std::string text = book::MakeBook({.lines = 1500, .seed = 15, .crlf = true});
  UseBook(text);
  const std::string words = DrawnWords(text, 40, 16);
  // Both runs end where a load meets the cut.
  const std::string cut = dir_.File("book.txt");
  const std::string output =
      ExpectSameRuns(words, false, {}, [&] { ASSERT_EQ(truncate(cut.c_str(), 30000), 0); });
  // The output is a file, so the message is on standard error only.
  EXPECT_EQ(output.find("Unexpected File Read Error"), std::string::npos);
  EXPECT_EQ(
      RunWith(words, Loop::kBatch, false, {}, [&] { ASSERT_EQ(truncate(cut.c_str(), 30000), 0); })
          .exitCode,
      1);
}

// A text cut short after start-up has taken its length, before the table
// pass: both runs end where the table pass fails, with nothing written,
// the table pass's marks on the screen and no word taken from the list.
TEST_F(OnePassTest, ATableThatCannotBeMade) {
  const std::string text = book::MakeBook({.lines = 3000, .seed = 19, .crlf = true});
  UseBook(text);
  const std::string words = DrawnWords(text, 40, 20);
  const std::string cut = dir_.File("book.txt");
  for (off_t length : {off_t{0}, off_t{150000}, static_cast<off_t>(text.size() - 1)}) {
    SCOPED_TRACE(length);
    beforeTable_ = [&] { ASSERT_EQ(truncate(cut.c_str(), length), 0); };
    EXPECT_EQ(ExpectSameRuns(words), "");
    EXPECT_EQ(RunWith(words, Loop::kBatchMakingTheTable).exitCode, 1);
  }
  beforeTable_ = nullptr;
}

// Pages whose codes went to the temporary file and came back write the
// same bytes as the word-by-word run, and so as the batch that kept them
// in memory. The books are long enough for a word's code to go to the
// file in many pieces.
TEST_F(OnePassTest, PagesKeptInATemporaryFileWriteTheSame) {
  for (const BookCase& c : {BookCase{"CrLf", 30000, true, 21},
                            BookCase{"LfAloneNoFinalLineEnd", 20000, false, 22, false, false}}) {
    SCOPED_TRACE(c.name);
    const std::string text = BookText(c);
    UseBook(text);
    const std::string words = DrawnWords(text, 120, c.seed + 1);
    const std::string held = RunWith(words, Loop::kBatch).output;
    SmallPageBudget budget(64);
    const std::string output = ExpectSameRuns(words);
    EXPECT_TRUE(output == held) << FirstDifference(output, held);
    EXPECT_GT(std::count(output.begin(), output.end(), ','), 2000);
  }
}

// Where the pages must go to a temporary file and TMPDIR cannot take one,
// the run ends with the folder and the cause for standard error and exit
// status 1, before it writes any page list; the same run within its
// budget never looks at the folder.
TEST_F(OnePassTest, ATemporaryFileThatCannotBeMadeEndsTheBatch) {
  const std::string text = book::MakeBook({.lines = 2000, .seed = 5, .crlf = true});
  UseBook(text);
  const std::string words = DrawnWords(text, 60, 6);
  const std::string missing = dir_.File("no-such-folder");
  SmallPageBudget badFolder(PageBits::kHeldBudget, missing.c_str());
  const RunResult within = RunWith(words, Loop::kBatch);
  EXPECT_EQ(within.exitCode, 0);
  EXPECT_GT(std::count(within.output.begin(), within.output.end(), ','), 50);
  PageBits::SetHeldBudget(64);
  for (const Loop loop : {Loop::kBatch, Loop::kBatchMakingTheTable, Loop::kProgram}) {
    SCOPED_TRACE(static_cast<int>(loop));
    const RunResult run = RunWith(words, loop);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, "");
    EXPECT_NE(run.errorText.find("concord: "), std::string::npos) << run.errorText;
    EXPECT_NE(run.errorText.find(missing + ": No such file or directory\n"), std::string::npos)
        << run.errorText;
  }
}

TEST_F(OnePassTest, TheProgramTakesTheBatchForAWordListInAFile) {
  // The last word stands only in block 3: the word-by-word run ends with
  // that block loaded, the batch loads no block after start-up's block 1.
  std::string text = book::MakeBook({.lines = 800, .seed = 11, .crlf = true});
  text.insert(text.find("\r\n", text.size() - 20000) + 2, "Onlyinblockthree\r\n");
  UseBook(text);
  const std::string words = "the\r\napple\r\nOnlyinblockthree\r\nEND\r\n";
  const RunResult program = RunWith(words, Loop::kProgram);
  const RunResult byWord = RunWith(words, Loop::kWordByWord);
  EXPECT_EQ(program.exitCode, 0);
  EXPECT_TRUE(program.output == byWord.output);
  EXPECT_EQ(program.wordsTaken, byWord.wordsTaken);
  EXPECT_EQ(program.firstRow.substr(0, 10), text.substr(0, 10));
  EXPECT_NE(byWord.firstRow.substr(0, 10), text.substr(0, 10));
}

}  // namespace
