// The reports of a run: the vocabulary held to the page lists on a
// generated book, the entries file read with every form of its fields, and
// the index built from it.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "indexer/concord_book.h"
#include "indexer/entries.h"
#include "indexer/entries_file.h"
#include "tests/support/book_generator.h"

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// The vocabulary's pages, first and last page of every word are those of
// the word's page list, found by the batch for a list of all its words;
// its counts are those of the words of the lines' first 128 bytes, cut at
// every byte that is no word character.
TEST(VocabularyReport, AgreesWithThePageListsOnAGeneratedBook) {
  ConcordBook book(1, {});
  const std::string text = book::MakeBook({.lines = 2000, .seed = 7, .crlf = true});
  book.textPath = book.dir.Write("book.txt", text);
  ConcordSettings settings;
  settings.report.vocabulary = true;
  settings.report.format = OutputFormat::kTsv;
  const std::vector<std::string> rows = Split(book.RunWith("", settings), '\n');
  ASSERT_GT(rows.size(), 100U);
  EXPECT_EQ(rows[0], "word\tcount\tpages\tfirst\tlast\tbar\tpoor");

  const TextEncoding& cp437 = EncodingFor(EncodingKind::kCp437);
  std::map<std::string, int64_t> counts;
  for (std::string line : Split(text, '\n')) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line.resize(std::min<size_t>(line.size(), kRowLength));
    std::string word;
    for (char c : line + " ") {
      if (cp437.InWord(static_cast<uint8_t>(c))) {
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      } else if (!word.empty()) {
        ++counts[word];
        word.clear();
      }
    }
  }

  std::string list;
  std::vector<std::vector<std::string>> records;
  for (size_t i = 1; i < rows.size(); ++i) {
    std::vector<std::string> record = Split(rows[i], '\t');
    ASSERT_EQ(record.size(), 7U) << rows[i];
    EXPECT_EQ(std::stoll(record[1]), counts[record[0]]) << record[0];
    counts.erase(record[0]);
    // END would end the word list.
    if (record[0] == "end") continue;
    list += record[0] + "\n";
    records.push_back(std::move(record));
  }
  EXPECT_TRUE(counts.empty()) << counts.size() << " words of the lines are not in the vocabulary";
  ConcordSettings plain{.plain = true};
  const std::vector<std::string> lists = Split(book.RunWith(list, plain), '\n');
  ASSERT_EQ(lists.size(), records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    const std::vector<std::string>& record = records[i];
    const std::string& pageList = lists[i];
    ASSERT_EQ(pageList.substr(0, record[0].size() + 1), record[0] + ":");
    // A word may stand only where the page lists' whole-word test does not
    // judge it: its list is then empty, and so are its pages.
    const std::vector<std::string> pages = pageList.size() > record[0].size() + 2
                                               ? Split(pageList.substr(record[0].size() + 2), ',')
                                               : std::vector<std::string>{"0"};
    EXPECT_EQ(record[2],
              pages == std::vector<std::string>{"0"} ? "0" : std::to_string(pages.size()))
        << record[0];
    EXPECT_EQ(std::stoll(record[3]), std::stoll(pages.front())) << record[0];
    EXPECT_EQ(std::stoll(record[4]), std::stoll(pages.back())) << record[0];
    EXPECT_EQ(record[6], pages.size() * 2 > 2000 / 24 + 1 ? "1" : "0") << record[0];
  }
  ASSERT_GT(records.size(), 100U);
  // By count, most first.
  for (size_t i = 1; i < records.size(); ++i) {
    EXPECT_GE(std::stoll(records[i - 1][1]), std::stoll(records[i][1]));
  }
}

TEST(VocabularyReport, StopListMinimumCountOrderAndBar) {
  // 220 lines: 10 pages, a cell of the bar for each half page; "kiwi" on
  // pages 1 and 10, "plum" twice on every page.
  std::map<int, std::string> placed;
  for (int page = 1; page <= 10; ++page) placed[(page - 1) * 24 + 2] = "plum plum";
  placed[3] = "Kiwi";
  placed[219] = "KIWI";
  ConcordBook book(220, placed);
  ConcordSettings settings;
  settings.report.vocabulary = true;
  settings.report.format = OutputFormat::kTsv;
  settings.report.minCount = 2;
  // The filler lines are numbered, and numbers are words too: the stop
  // list leaves them out with the filler's words.
  std::string stopWords = "Filler\r\nline\n\n";
  for (int number = 1; number <= 220; ++number) stopWords += std::to_string(number) + "\n";
  const std::string stop = book.dir.Write("stop.txt", stopWords);
  settings.report.stopFile = stop;
  EXPECT_EQ(book.RunWith("", settings),
            "word\tcount\tpages\tfirst\tlast\tbar\tpoor\n"
            "plum\t20\t10\t1\t10\t# # # # # # # # # # \t1\n"
            "kiwi\t2\t2\t1\t10\t#                 # \t0\n");
  settings.report.vocabularyOrder = VocabularyOrder::kAlpha;
  settings.report.minCount = 1;
  settings.report.format = OutputFormat::kText;
  EXPECT_EQ(book.RunWith("", settings),
            "word  count  pages  first   last  where\n"
            "kiwi      2      2      1     10  |#                 # |\n"
            "plum     20     10      1     10  |# # # # # # # # # # | poor\n");
}

// A word of a CP437 or Latin-1 text whose bytes happen to make valid
// UTF-8 ("ffΓÇö" is the bytes of "ff—", "πüé" those of "あ") comes out of
// the vocabulary as a word list names it: given back as the list, it is
// found on the pages the vocabulary gives, and as the stop list it leaves
// the vocabulary.
TEST(VocabularyReport, ItsWordsNameTheSameWordsInAList) {
  struct Case {
    const char* name;
    EncodingChoice encoding;
    std::string word;   // in the text's bytes
    std::string shown;  // as the vocabulary writes it
  };
  const std::vector<Case> cases = {
      {"cp437 dash bytes", EncodingChoice::kCp437, "ff\xE2\x80\x94", "ff\xCE\x93\xC3\x87\xC3\xB6"},
      {"cp437 hiragana bytes", EncodingChoice::kCp437, "\xE3\x81\x82", "\xCF\x80\xC3\xBC\xC3\xA9"},
      {"latin1", EncodingChoice::kLatin1, "\xC3\xAAtre", "\xC3\xA3\xC2\xAAtre"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 60 lines, three pages: the word on pages 1 and 3.
    ConcordBook book(60, {{2, "an " + c.word + " here"}, {50, c.word}});
    ConcordSettings settings;
    settings.encoding = c.encoding;
    settings.report.vocabulary = true;
    settings.report.format = OutputFormat::kTsv;
    const std::string vocabulary = book.RunWith("", settings);
    std::string found;
    for (const std::string& row : Split(vocabulary, '\n')) {
      const std::vector<std::string> fields = Split(row, '\t');
      if (fields.size() > 4 && fields[1] == "2")
        found = fields[0] + " " + fields[3] + "," + fields[4];
    }
    // The vocabulary writes words small: the CP437 word its ASCII letters,
    // the Latin-1 one its "Ã" as "ã".
    EXPECT_EQ(found, c.shown + " 1,3") << vocabulary;

    ConcordSettings plain{.encoding = c.encoding, .plain = true};
    EXPECT_EQ(book.RunWith(c.shown + "\n", plain), c.shown + ": 1, 3\n");

    settings.report.stopFile = book.dir.Write("stop.txt", c.shown + "\n");
    EXPECT_EQ(book.RunWith("", settings).find(c.shown), std::string::npos);
  }
}

TEST(EntriesFile, ReadsEveryFormOfItsFields) {
  const std::string file =
      "# a comment\r\n"
      "register\r\n"
      "  registers ; register ; processor\n"
      "\n"
      "Register;see also byte;;;1;0\n"
      "bytes;see byte\n"
      "cache;;memory;levels;;\n"
      ";no term\n"
      "odd;;;;2;x\n"
      "many;;;;0;1;seventh\n"
      "last";
  const EntriesFile read = ReadEntriesFile(file);
  struct Expected {
    std::string term, alternative, firstKey, secondKey;
    bool matchCase, wordOnly;
    int line;
  };
  const std::vector<Expected> expected = {
      {"register", "", "", "", false, true, 2},
      {"registers", "register", "processor", "", false, true, 3},
      {"Register", "see also byte", "", "", true, false, 5},
      {"bytes", "see byte", "", "", false, true, 6},
      {"cache", "", "memory", "levels", false, true, 7},
      {"odd", "", "", "", false, true, 9},
      {"many", "", "", "", false, true, 10},
      {"last", "", "", "", false, true, 11},
  };
  ASSERT_EQ(read.terms.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const EntryTerm& term = read.terms[i];
    const Expected& want = expected[i];
    EXPECT_EQ(term.term, want.term);
    EXPECT_EQ(term.alternative, want.alternative) << want.term;
    EXPECT_EQ(term.firstKey, want.firstKey) << want.term;
    EXPECT_EQ(term.secondKey, want.secondKey) << want.term;
    EXPECT_EQ(term.matchCase, want.matchCase) << want.term;
    EXPECT_EQ(term.wordOnly, want.wordOnly) << want.term;
    EXPECT_EQ(term.line, want.line) << want.term;
  }
  EXPECT_EQ(read.problems,
            (std::vector<std::string>{"line 8: no search term", "line 9: match case must be 0 or 1",
                                      "line 9: word only must be 0 or 1",
                                      "line 10: more than six fields; the rest is left out"}));
}

TEST(HeadingSortKey, FoldsCaseAndAccentsWordByWordOrLetterByLetter) {
  const TextEncoding& utf8 = EncodingFor(EncodingKind::kUtf8);
  struct Case {
    std::string heading;
    std::string wordByWord;
    std::string letterByLetter;
  };
  const std::vector<Case> cases = {
      {"New York", "new york", "newyork"},    {"Élan", "elan", "elan"},
      {"self-help", "self help", "selfhelp"}, {"O'Brien,  Pat", "obrien pat", "obrienpat"},
      {"STRASSE", "strasse", "strasse"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HeadingSortKey(c.heading, HeadingOrder::kWordByWord, utf8), c.wordByWord);
    EXPECT_EQ(HeadingSortKey(c.heading, HeadingOrder::kLetterByLetter, utf8), c.letterByLetter);
  }
  // Word by word "New York" comes before "Newark"; letter by letter after.
  EXPECT_LT(HeadingSortKey("New York", HeadingOrder::kWordByWord, utf8),
            HeadingSortKey("Newark", HeadingOrder::kWordByWord, utf8));
  EXPECT_GT(HeadingSortKey("New York", HeadingOrder::kLetterByLetter, utf8),
            HeadingSortKey("Newark", HeadingOrder::kLetterByLetter, utf8));
}

// The index of a small book: terms merged under one heading, a key level,
// word only 0, match case, see and see also, and a reference to a heading
// the index lacks.
TEST(EntriesReport, BuildsTheFinishedIndex) {
  ConcordBook book(300, {
                            {5, "The Register holds a byte."},
                            {30, "a REGISTER, and registers"},
                            {60, "preregistered"},
                            {290, "byte register"},
                        });
  const std::string entries = book.dir.Write("entries.txt",
                                             "register;;processor\n"
                                             "registers;register;processor\n"
                                             "REGISTER;shouted;;;1\n"
                                             "Register;shouted;;;1;1\n"
                                             "regist;partial;;;0;0\n"
                                             "byte;;;;;\n"
                                             "bytes;see byte\n"
                                             "octet;see also byte\n"
                                             "nibble;see half byte\n");
  ConcordSettings settings{.ranges = true};
  settings.report.entriesFile = entries;
  EXPECT_EQ(book.RunWith("", settings),
            "byte, 1, 13\n"
            "bytes. See byte\n"
            "nibble. See half byte\n"
            "octet. See also byte\n"
            "partial, 1-3, 13\n"
            "processor\n"
            "  register, 1-2, 13\n"
            "shouted, 1-2\n");
  EXPECT_EQ(book.errorText,
            "concord: " + entries +
                ": the cross-reference to \"half byte\" names no heading of the index\n");
  settings.report.groups = true;
  const std::string grouped = book.RunWith("", settings);
  EXPECT_EQ(grouped.substr(0, 30), "B\nbyte, 1, 13\nbytes. See byte\n");
  EXPECT_NE(grouped.find("\n\nN\nnibble"), std::string::npos) << grouped;
}

}  // namespace
