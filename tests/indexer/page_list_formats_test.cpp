// The page lists in the formats for programs are those of the default
// layout, whichever way they are found: a list in a file goes through the
// batch (a group of words in one pass over the text), a list through a
// pipe word by word, and both give the same TSV and JSON, whose pages are
// those that --plain lists.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "indexer/concord_book.h"
#include "tests/support/book_generator.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// A TSV field as it was before its backslashes were doubled (the lists
// here hold no tab or line end).
std::string Unescaped(const std::string& field) {
  std::string plain;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 1 < field.size()) ++i;
    plain += field[i];
  }
  return plain;
}

// The TSV records as --plain writes them: "word: pages".
std::string AsPlain(const std::string& tsv) {
  const std::vector<std::string> lines = Lines(tsv);
  EXPECT_FALSE(lines.empty());
  EXPECT_EQ(lines.empty() ? "" : lines[0], "word\tpages");
  std::string plain;
  for (size_t i = 1; i < lines.size(); ++i) {
    const size_t tab = lines[i].find('\t');
    const std::string pages = lines[i].substr(tab + 1);
    plain += Unescaped(lines[i].substr(0, tab)) + ":" + (pages.empty() ? "" : " " + pages) + "\n";
  }
  return plain;
}

TEST(PageListFormats, TheBatchAndTheWordByWordRunAgreeInBothFormats) {
  struct Case {
    const char* name;
    bool utf8;
    bool matchCase;
  };
  const std::vector<Case> cases = {
      {"cp437", false, false},
      {"utf8", true, false},
      {"cp437 match case", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string cp437 = book::MakeBook({.lines = 2500, .seed = 9, .crlf = true});
    const std::string text = c.utf8 ? book::ToUtf8(cp437, {.seed = 4}) : cp437;
    std::string list = book::MakeWordList(
        cp437, {.count = 60, .seed = 3, .questionWords = 6, .blankWords = 4, .absentWords = 3});
    if (c.utf8) list = book::ToUtf8(list, {.seed = 4});
    // A blank line and a "?" that stands for itself, before the list's END.
    list.insert(0, "\r\nthe\\?\r\n");
    ConcordBook book(1, {});
    book.textPath = book.dir.Write("book.txt", text);

    ConcordSettings plain{.plain = true, .matchCase = c.matchCase};
    const std::string wanted = book.RunWith(list, plain);
    ASSERT_GT(Lines(wanted).size(), 50U);
    for (const OutputFormat format : {OutputFormat::kTsv, OutputFormat::kJson}) {
      ConcordSettings settings{.matchCase = c.matchCase};
      settings.report.format = format;
      const std::string batch = book.RunWith(list, settings);
      EXPECT_EQ(batch, book.RunThroughPipe(list, settings));
      if (format == OutputFormat::kTsv) {
        EXPECT_EQ(AsPlain(batch), wanted);
      }
    }
  }
}

}  // namespace
