// The context lines: the occurrences that the page lists' own row test
// finds, each with its page, its line and the row around it, ordered and
// written in one of the report formats.

#include "indexer/context_lines.h"

#include <algorithm>
#include <charconv>

#include "indexer/output_format.h"
#include "indexer/vocabulary.h"
#include "indexer/word_list.h"
#include "text/unicode.h"

namespace {

// The page and the line take fixed columns in front of the context, so
// that the words of a page line up with those of the next.
constexpr size_t kPageColumn = 5;
constexpr size_t kLineColumn = 7;

std::string Number(int64_t number) {
  char digits[24];
  return {digits,
          static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, number).ptr - digits)};
}

// A row ends in blanks to its full length, and a row no line reached is
// zero bytes: neither belongs to the context.
std::string_view TrimRowEnd(std::string_view row) {
  const size_t last = row.find_last_not_of(std::string_view(" \0", 2));
  return last == std::string_view::npos ? std::string_view{} : row.substr(0, last + 1);
}

// The columns a character takes: a wide one two, a mark none; in the
// one-byte encodings every character one.
size_t ColumnsOf(char32_t code, const TextEncoding& encoding) {
  if (encoding.Kind() != EncodingKind::kUtf8) return 1;
  return static_cast<size_t>(std::max(0, CharacterWidth(code)));
}

// A control character (a tab, say) would move the columns on a terminal:
// it is written as a blank.
char32_t Shown(char32_t code, char byte) {
  return code < 0x20 || byte == '\x7f' ? U' ' : code;
}

struct Piece {
  size_t start;  // bytes
  size_t length;
  size_t columns;
};

std::vector<Piece> Pieces(std::string_view bytes, const TextEncoding& encoding) {
  std::vector<Piece> pieces;
  ForEachCharacter(encoding, bytes, [&](char32_t code, size_t at, size_t length) {
    pieces.push_back({at, length, ColumnsOf(Shown(code, bytes[at]), encoding)});
  });
  return pieces;
}

void AppendShown(std::string& out, std::string_view bytes, const TextEncoding& encoding) {
  ForEachCharacter(encoding, bytes, [&](char32_t code, size_t at, size_t length) {
    if (Shown(code, bytes[at]) == U' ' && code != U' ') {
      out += ' ';
    } else {
      out.append(bytes.substr(at, length));
    }
  });
}

size_t Columns(std::string_view bytes, const TextEncoding& encoding) {
  size_t columns = 0;
  for (const Piece& piece : Pieces(bytes, encoding)) columns += piece.columns;
  return columns;
}

// The last columns of the text, at most width of them, right-aligned in
// width columns.
void AppendRightAligned(std::string& out, std::string_view bytes, size_t width,
                        const TextEncoding& encoding) {
  const std::vector<Piece> pieces = Pieces(bytes, encoding);
  size_t used = 0;
  size_t first = pieces.size();
  while (first > 0 && used + pieces[first - 1].columns <= width) {
    used += pieces[first - 1].columns;
    --first;
  }
  out.append(width - used, ' ');
  if (first < pieces.size()) AppendShown(out, bytes.substr(pieces[first].start), encoding);
}

// The first columns of the text, at most width of them.
void AppendCut(std::string& out, std::string_view bytes, size_t width,
               const TextEncoding& encoding) {
  size_t used = 0;
  size_t end = 0;
  for (const Piece& piece : Pieces(bytes, encoding)) {
    if (used + piece.columns > width) break;
    used += piece.columns;
    end = piece.start + piece.length;
  }
  AppendShown(out, bytes.substr(0, end), encoding);
}

void AppendColumn(std::string& out, int64_t number, size_t width) {
  const std::string digits = Number(number);
  if (digits.size() < width) out.append(width - digits.size(), ' ');
  out += digits;
}

// The folded word next to the occurrence: the last one of before, or the
// first one of after.
std::string NeighbourWord(std::string_view bytes, bool last, const TextEncoding& encoding) {
  std::vector<std::pair<size_t, size_t>> words;  // start, end
  bool inWord = false;
  ForEachCharacter(encoding, bytes, [&](char32_t code, size_t at, size_t length) {
    const bool wordCharacter = encoding.InWord(code);
    if (wordCharacter && !inWord) words.emplace_back(at, at + length);
    if (wordCharacter) words.back().second = at + length;
    inWord = wordCharacter;
  });
  if (words.empty()) return {};
  const auto [start, end] = last ? words.back() : words.front();
  return FoldedWord(bytes.substr(start, end - start), encoding);
}

}  // namespace

std::vector<ContextLine> FindContextLines(Indexer& indexer, Console& console,
                                          const std::string& word,
                                          const std::vector<size_t>& literals) {
  std::vector<ContextLine> lines;
  PagedText& text = indexer.text;
  int block = 1;
  int page = 0;
  while (FindNextPage(text, console.files, word, block, page, indexer.matchCase, literals)) {
    // The scan leaves the block of the page found in the line buffer.
    const int64_t bookPage = static_cast<int64_t>(block - 1) * kPagesPerBlock + page + 1;
    for (int row = 0; row < kLinesPerPage; ++row) {
      const std::string_view bytes = text.lineBuffer.RowText(page, row);
      for (const RowOccurrence& found :
           OccurrencesInRow(text, page, row, word, indexer.matchCase, literals)) {
        ContextLine line;
        line.page = bookPage;
        line.line = static_cast<int64_t>(block - 1) * kLinesPerBlock +
                    int64_t{page} * kLinesPerPage + row + 1;
        line.before = std::string(bytes.substr(0, found.start));
        line.word = std::string(bytes.substr(found.start, found.length));
        std::string_view rest = TrimRowEnd(bytes.substr(found.start + found.length));
        if (found.nextLength > 0) {
          // The phrase goes on in the next line's row, which the after
          // part then shows.
          const std::string_view next = row + 1 < kLinesPerPage
                                            ? text.lineBuffer.RowText(page, row + 1)
                                            : text.lineBuffer.RowText(page + 1, 0);
          const size_t nextStart = std::min(next.size(), next.find_first_not_of(' '));
          line.word += ' ';
          line.word += next.substr(nextStart, found.nextLength);
          rest = TrimRowEnd(next.substr(nextStart + found.nextLength));
        }
        line.after = std::string(rest);
        lines.push_back(std::move(line));
      }
    }
    ++page;
  }
  return lines;
}

void SortContextLines(std::vector<ContextLine>& lines, ContextOrder order,
                      const TextEncoding& encoding) {
  std::stable_sort(lines.begin(), lines.end(), [](const ContextLine& a, const ContextLine& b) {
    return a.line != b.line ? a.line < b.line : a.order < b.order;
  });
  if (order == ContextOrder::kPage) return;
  const bool left = order == ContextOrder::kLeft;
  std::vector<std::pair<std::string, size_t>> keys;
  keys.reserve(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    keys.emplace_back(NeighbourWord(left ? lines[i].before : lines[i].after, left, encoding), i);
  }
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<ContextLine> sorted;
  sorted.reserve(lines.size());
  for (const auto& key : keys) sorted.push_back(std::move(lines[key.second]));
  lines = std::move(sorted);
}

std::string ContextReport(const std::vector<ContextLine>& lines, OutputFormat format, int width,
                          const TextEncoding& encoding) {
  std::string out;
  if (format == OutputFormat::kJson) {
    out += "[";
    for (size_t i = 0; i < lines.size(); ++i) {
      const ContextLine& line = lines[i];
      out += i == 0 ? "\n  " : ",\n  ";
      out += "{\"page\": " + Number(line.page) + ", \"line\": " + Number(line.line);
      out += ", \"before\": ";
      AppendJsonString(out, line.before, encoding.Kind());
      out += ", \"word\": ";
      AppendJsonString(out, line.word, encoding.Kind());
      out += ", \"after\": ";
      AppendJsonString(out, line.after, encoding.Kind());
      out += "}";
    }
    out += lines.empty() ? "]\n" : "\n]\n";
    return out;
  }
  if (format == OutputFormat::kTsv) {
    out += "page\tline\tbefore\tword\tafter\n";
    for (const ContextLine& line : lines) {
      out += Number(line.page) + '\t' + Number(line.line) + '\t';
      AppendTsvField(out, line.before);
      out += '\t';
      AppendTsvField(out, line.word);
      out += '\t';
      AppendTsvField(out, line.after);
      out += '\n';
    }
    return out;
  }
  // The text form: the page and the line right-aligned, then the context
  // before in a left part of fixed width, the word between two blanks and
  // as much of the context after as the width leaves.
  const size_t context = static_cast<size_t>(width) - kPageColumn - kLineColumn - 2;
  const size_t leftPart = context / 2 - 1;
  for (const ContextLine& line : lines) {
    AppendColumn(out, line.page, kPageColumn);
    out += ' ';
    AppendColumn(out, line.line, kLineColumn);
    out += ' ';
    // The blanks that part the word from its context are the two written.
    std::string_view before = line.before;
    std::string_view after = line.after;
    while (!before.empty() && before.back() == ' ') before.remove_suffix(1);
    while (!after.empty() && after.front() == ' ') after.remove_prefix(1);
    AppendRightAligned(out, before, leftPart, encoding);
    out += ' ';
    AppendShown(out, line.word, encoding);
    out += ' ';
    const size_t used = leftPart + 2 + Columns(line.word, encoding);
    if (used < context) AppendCut(out, after, context - used, encoding);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    out += '\n';
  }
  return out;
}

std::string RunContextLines(Indexer& indexer, Console& console, const ReportSettings& settings) {
  const TextEncoding& encoding = indexer.text.Encoding();
  StartWordList(indexer, console);
  std::vector<ContextLine> lines;
  bool afterCr = false;
  for (;;) {
    WordRead read;
    const WordEnd end = ReadWord(console, read, afterCr, Echo::kNone);
    if (EndsTheList(indexer, console, read.Searched(encoding))) break;
    if (read.overlong()) NoteOverlongWord(indexer, console);
    bool holdable = true;
    std::vector<size_t> literals;
    const std::string searched = SearchedListWord(indexer, console, read, holdable, literals);
    if (holdable && !searched.empty()) {
      for (ContextLine& line : FindContextLines(indexer, console, searched, literals)) {
        line.order = lines.size();
        lines.push_back(std::move(line));
      }
    }
    if (end == WordEnd::kEndOfInput) break;
  }
  SortContextLines(lines, settings.contextOrder, encoding);
  return ContextReport(lines, settings.format, settings.kwic, encoding);
}
