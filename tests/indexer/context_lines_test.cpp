// The context lines held to the page lists and to the vocabulary on
// generated books: the pages on which a word's context lines stand are its
// page list, and a word of the vocabulary has as many context lines as
// occurrences. The text form's words line up within the width.

#include "indexer/context_lines.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "indexer/concord_book.h"
#include "tests/support/book_generator.h"

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

ConcordSettings ContextSettings() {
  ConcordSettings settings;
  settings.report.kwic = kDefaultContextLine;
  settings.report.format = OutputFormat::kTsv;
  return settings;
}

// The records of a TSV report, its header checked and left out.
std::vector<std::vector<std::string>> Records(const std::string& tsv, const std::string& header) {
  std::vector<std::string> rows = Split(tsv, '\n');
  std::vector<std::vector<std::string>> records;
  if (rows.empty() || rows[0] != header) {
    ADD_FAILURE() << "no header in: " << tsv.substr(0, 200);
    return records;
  }
  for (size_t i = 1; i < rows.size(); ++i) records.push_back(Split(rows[i], '\t'));
  return records;
}

constexpr char kContextHeader[] = "page\tline\tbefore\tword\tafter";

struct GeneratedBook {
  const char* name;
  bool utf8;
  bool oddities;
};

std::string MakeText(const GeneratedBook& generated) {
  const std::string text = book::MakeBook({.lines = 3000, .seed = 11, .crlf = true});
  return generated.utf8 ? book::ToUtf8(text, {.seed = 3, .oddities = generated.oddities}) : text;
}

class ContextLinesOnBooks : public testing::TestWithParam<GeneratedBook> {};

// The words of the list (plain words, words with "?", phrases of two
// words) each run alone: the distinct pages of its context lines, in the
// order they come, are its page list, and each line's page is that of its
// line number.
TEST_P(ContextLinesOnBooks, ThePagesOfTheContextLinesAreThePageLists) {
  const std::string text = MakeText(GetParam());
  std::string list = book::MakeWordList(
      text, {.count = 30, .seed = 5, .questionWords = 4, .blankWords = 4, .absentWords = 2});
  if (GetParam().utf8) list = book::ToUtf8(list, {.seed = 3});
  ConcordBook book(1, {});
  book.textPath = book.dir.Write("book.txt", text);
  int withLines = 0;
  for (std::string word : Split(list, '\n')) {
    if (!word.empty() && word.back() == '\r') word.pop_back();
    if (word == "END") break;
    if (word.empty()) continue;
    ConcordSettings plain{.plain = true};
    const std::string pageList = book.RunWith(word + "\n", plain);
    ASSERT_EQ(pageList.rfind(word + ":", 0), 0U) << pageList;
    std::string wanted = pageList.substr(word.size() + 1);
    if (!wanted.empty() && wanted.back() == '\n') wanted.pop_back();

    std::string derived;
    int64_t lastPage = 0;
    const auto records = Records(book.RunWith(word + "\n", ContextSettings()), kContextHeader);
    for (const std::vector<std::string>& record : records) {
      ASSERT_GE(record.size(), 4U) << word;
      const int64_t page = std::stoll(record[0]);
      EXPECT_EQ(page, book::PageOfLine(std::stoll(record[1]))) << word;
      EXPECT_GE(page, lastPage) << word << ": not in the order of the text";
      if (page != lastPage) derived += " " + std::to_string(page) + ",";
      lastPage = page;
    }
    if (!derived.empty()) derived.pop_back();
    EXPECT_EQ(derived, wanted) << word;
    if (!records.empty()) ++withLines;
  }
  EXPECT_GE(withLines, 15);
}

// Every tenth word of the vocabulary has as many context lines as the
// vocabulary counts occurrences of it, the word given as the vocabulary
// writes it. The UTF-8 book with odd bytes is no valid UTF-8 and is read as
// CP437, where many of its words are bytes that also make UTF-8: written
// in the text's own bytes, such a word read back as a list named another.
TEST_P(ContextLinesOnBooks, TheCountsAreTheVocabularys) {
  ConcordBook book(1, {});
  book.textPath = book.dir.Write("book.txt", MakeText(GetParam()));
  ConcordSettings vocabulary;
  vocabulary.report.vocabulary = true;
  vocabulary.report.format = OutputFormat::kTsv;
  const auto words =
      Records(book.RunWith("", vocabulary), "word\tcount\tpages\tfirst\tlast\tbar\tpoor");
  ASSERT_GT(words.size(), 100U);
  int compared = 0;
  for (size_t i = 0; i < words.size(); i += 10) {
    const std::string& word = words[i][0];
    if (word == "end") continue;
    const auto lines = Records(book.RunWith(word + "\n", ContextSettings()), kContextHeader);
    EXPECT_EQ(static_cast<int64_t>(lines.size()), std::stoll(words[i][1])) << word;
    ++compared;
  }
  EXPECT_GT(compared, 10);
}

INSTANTIATE_TEST_SUITE_P(Books, ContextLinesOnBooks,
                         testing::Values(GeneratedBook{"Cp437", false, false},
                                         GeneratedBook{"Utf8", true, false},
                                         GeneratedBook{"Utf8Oddities", true, true}),
                         [](const auto& book) { return std::string(book.param.name); });

// The columns a line of UTF-8 takes on a terminal, for the fixtures
// below: CJK characters two, the combining acute none, the rest one.
size_t Columns(const std::string& line) {
  size_t columns = 0;
  for (size_t i = 0; i < line.size();) {
    const auto byte = static_cast<uint8_t>(line[i]);
    const size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    const std::string character = line.substr(i, length);
    columns += character == "\xCC\x81" ? 0 : length == 3 ? 2 : 1;
    i += length;
  }
  return columns;
}

// The text form cuts the context to the width in columns, wide characters
// counted twice and marks not at all, and starts every word in one column.
TEST(ContextReport, WordsLineUpWithinTheWidthInColumns) {
  const TextEncoding& utf8 = EncodingFor(EncodingKind::kUtf8);
  struct Case {
    std::string before, word, after;
  };
  const std::vector<Case> cases = {
      {"", "cat", ""},
      {"short ", "cat", " after"},
      {std::string(200, 'x') + " ", "cat", " " + std::string(200, 'y')},
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xE6\x97\xA5\xE6\x9C\xAC ", "cat",
       " \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"
       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"
       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
      {"cafe\xCC\x81 cafe\xCC\x81 cafe\xCC\x81 cafe\xCC\x81 ", "Cat", "\tand a tab"},
  };
  for (int width : {40, 80, 133}) {
    std::vector<ContextLine> lines;
    lines.reserve(cases.size());
    for (const Case& c : cases) {
      lines.push_back(
          {.page = 12345, .line = 296280, .before = c.before, .word = c.word, .after = c.after});
    }
    const std::vector<std::string> rows =
        Split(ContextReport(lines, OutputFormat::kText, width, utf8), '\n');
    ASSERT_EQ(rows.size(), cases.size());
    std::set<size_t> wordColumns;
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_LE(Columns(rows[i]), static_cast<size_t>(width)) << rows[i];
      EXPECT_EQ(rows[i].rfind("12345  296280 ", 0), 0U) << rows[i];
      EXPECT_EQ(rows[i].find('\t'), std::string::npos) << rows[i];
      const size_t at = rows[i].find(" " + cases[i].word);
      ASSERT_NE(at, std::string::npos) << rows[i];
      wordColumns.insert(Columns(rows[i].substr(0, at)));
    }
    EXPECT_EQ(wordColumns.size(), 1U) << width;
    // The widest lines show the short context whole.
    if (width >= 80) {
      EXPECT_EQ(rows[1].substr(rows[1].size() - 16), " short cat after");
    }
  }
}

}  // namespace
