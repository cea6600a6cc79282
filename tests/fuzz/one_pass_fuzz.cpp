// Any text and any word list: concord's one-pass batch must write what the
// word-by-word run writes (the same output bytes, exit code, screen and
// spinner, and the same bytes taken of the list), both on the table that
// start-up made and where its first pass makes the table in place of the
// table pass; that table must then be the table pass's.
//
// The input: a byte of settings (the encoding; whether the list ends with
// END; small group limits, so that a list is cut into several groups; how
// many times the text is repeated, so that a small input makes a text of
// many blocks and of several of the pass's pieces; its top bit, whether
// case counts, in any encoding and for words holding "?" too), a byte
// with the length
// of the word list, the word list, and the text.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "indexer/indexer.h"
#include "text/ascii.h"
#include "text/byte_search.h"
#include "text/glyphs.h"
#include "text/unicode.h"

namespace {

enum class Loop { kWordByWord, kBatch, kBatchMakingTheTable };

struct Run {
  int exitCode = 0;
  std::string output;
  std::vector<std::string> rows;
  int cursorRow = 0;
  int cursorColumn = 0;
  Spinner spinner;
  off_t wordsTaken = 0;
  std::vector<int64_t> table;  // entries 1 to lastBlock + 1
  int lastPage = 0;
};

Run RunLoop(Loop loop, const std::string& book, const std::string& words, EncodingChoice encoding,
            bool matchCase, const BatchLimits& limits) {
  Run run;
  Console console;  // no terminal: the screen is kept, never shown
  console.io.inFd = open(words.c_str(), O_RDONLY);
  const std::string output = fuzz::WorkFolder() + "/words.out";
  console.io.outFd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  FUZZ_CHECK(console.io.inFd >= 0 && console.io.outFd >= 0);
  auto indexer = std::make_unique<Indexer>();
  indexer->text.encodingChoice = encoding;
  indexer->matchCase = matchCase;
  try {
    const bool tableDue = StartUpToTableOnFile(*indexer, console, book);
    EndingOnStoreFailure(*indexer, console, [&] {
      if (loop == Loop::kBatchMakingTheTable) {
        IndexWordList(*indexer, console, tableDue, limits);
        return;
      }
      if (tableDue) BuildTableAtStartUp(indexer->text, console.files);
      EndStartUp(*indexer, console);
      if (loop == Loop::kBatch) {
        BatchWordLoop(*indexer, console, limits);
      } else {
        WordLoop(*indexer, console);
      }
    });
  } catch (const ProgramExit& exit) {
    run.exitCode = exit.code;
  }
  ReleaseInput(console);
  run.wordsTaken = lseek(console.io.inFd, 0, SEEK_CUR);
  close(console.io.inFd);
  close(console.io.outFd);
  run.output = fuzz::ReadPath(output);
  for (int row = 1; row <= kScreenRows; ++row) run.rows.push_back(console.screen.RowText(row));
  run.cursorRow = console.screen.cursorRow;
  run.cursorColumn = console.screen.cursorColumn;
  run.spinner = indexer->text.spinner;
  const PagedText& text = indexer->text;
  if (text.lastBlock >= 1) {
    run.table.assign(text.blockTable.begin() + 1, text.blockTable.begin() + text.lastBlock + 2);
  }
  run.lastPage = text.lastPage;
  return run;
}

void CheckSame(const Run& batch, const Run& byWord) {
  FUZZ_CHECK(batch.exitCode == byWord.exitCode);
  FUZZ_CHECK(batch.output == byWord.output);
  FUZZ_CHECK(batch.rows == byWord.rows);
  FUZZ_CHECK(batch.cursorRow == byWord.cursorRow && batch.cursorColumn == byWord.cursorColumn);
  FUZZ_CHECK(batch.spinner.counter == byWord.spinner.counter);
  FUZZ_CHECK(batch.spinner.index == byWord.spinner.index);
  FUZZ_CHECK(batch.wordsTaken == byWord.wordsTaken);
}

// The lines of a text by the line rule: CR LF, CR or LF ends a line, and a
// last line without a line end counts.
std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\r' && text[at] != '\n') continue;
    lines.push_back(text.substr(start, at - start));
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
    start = at + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The word rule itself, worked out the plain way on a CP437 text, for a
// word without "?" or blanks: the default layout's line of the word, its
// echo and every page (24 lines) of which some line's first 128 bytes
// hold an occurrence with neither byte next to it a letter or a number.
std::string ExpectedLine(const std::vector<std::string_view>& lines, std::string_view echo) {
  std::string word(TrimBlanks(echo));
  for (char& c : word) c = AsciiUpper(c);
  auto inWord = [](char c) { return IsLetterOrNumber(GlyphOf(static_cast<uint8_t>(c))); };
  std::string line(echo);
  int listed = 0;
  for (size_t n = 0; n < lines.size(); ++n) {
    const int page = static_cast<int>(n / kLinesPerPage) + 1;
    if (page == listed) continue;
    std::string row(lines[n].substr(0, kRowLength));
    for (char& c : row) c = AsciiUpper(c);
    row.resize(kRowLength, ' ');
    for (size_t at = 0; at + word.size() <= row.size(); ++at) {
      if (row.compare(at, word.size(), word) != 0) continue;
      const bool before = at > 0 && inWord(row[at - 1]);
      const bool after = at + word.size() < row.size() && inWord(row[at + word.size()]);
      if (before || after) continue;
      line += ", " + std::to_string(page);
      listed = page;
      break;
    }
  }
  return line;
}

// The word-by-word run's output, line by line, against the rule, where the
// list is plain enough to tell each word's line: printable ASCII only (a
// list with bytes above it may be a UTF-8 list, converted, or open with a
// byte-order mark, dropped), no comma, "?" or inner blank, at most 41
// bytes a word, in a CP437 text.
void CheckTheRule(const Run& byWord, std::string_view text, std::string_view list) {
  if (byWord.exitCode != 0) return;
  const std::vector<std::string_view> words = LinesOf(list);
  for (std::string_view word : words) {
    const std::string_view trimmed = TrimBlanks(word);
    if (trimmed.size() > 41 || trimmed.find_first_of(", ?") != std::string_view::npos) return;
    for (char c : word) {
      if (static_cast<uint8_t>(c) < ' ' || static_cast<uint8_t>(c) >= 0x80) return;
    }
  }
  const std::vector<std::string_view> lines = LinesOf(text);
  const std::vector<std::string_view> output = LinesOf(byWord.output);
  // The output begins with an empty line, then a line a word up to END.
  for (size_t w = 0; w < words.size() && w + 1 < output.size(); ++w) {
    if (IsEndWord(NormaliseWord(std::string(words[w])))) break;
    if (TrimBlanks(words[w]).empty()) continue;
    FUZZ_CHECK(output[w + 1] == ExpectedLine(lines, words[w]));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t settings = data[0];
  const size_t listLength = std::min<size_t>(data[1], size - 2);
  std::string list(reinterpret_cast<const char*>(data + 2), listLength);
  const std::string_view once(reinterpret_cast<const char*>(data + 2 + listLength),
                              size - 2 - listLength);
  // Start-up turns an empty text away before any word is read.
  if (once.empty()) return 0;

  static constexpr EncodingChoice kEncodings[] = {EncodingChoice::kAuto, EncodingChoice::kCp437,
                                                  EncodingChoice::kUtf8, EncodingChoice::kLatin1};
  const EncodingChoice encoding = kEncodings[settings & 3];
  if (settings & 4) list += "\r\nEND\r\n";
  BatchLimits limits;
  if (settings & 8) {
    // Groups of a few words: several passes, and the cut between them.
    limits.tableBytes = 4096;
    limits.pageBytes = 256;
    limits.wordTextBytes = 64;
  }
  // 1 to 64 copies of the text: up to a few hundred kilobytes.
  const int copies = 1 << ((settings >> 4) % 7);
  std::string text;
  text.reserve(once.size() * static_cast<size_t>(copies));
  for (int i = 0; i < copies; ++i) text += once;

  const std::string book = fuzz::WriteFile("book.txt", text);
  const std::string words = fuzz::WriteFile("words.in", list);

  // The top bit also compares the words exactly (--match-case).
  const bool matchCase = (settings & 0x80) != 0;
  const Run byWord = RunLoop(Loop::kWordByWord, book, words, encoding, matchCase, {});
  if (encoding == EncodingChoice::kCp437 && !matchCase) CheckTheRule(byWord, text, list);
  const Run batch = RunLoop(Loop::kBatch, book, words, encoding, matchCase, limits);
  CheckSame(batch, byWord);
  const Run making = RunLoop(Loop::kBatchMakingTheTable, book, words, encoding, matchCase, limits);
  CheckSame(making, byWord);
  if (byWord.exitCode == 0) {
    FUZZ_CHECK(making.table == byWord.table);
    FUZZ_CHECK(making.lastPage == byWord.lastPage);
  }
  return 0;
}
