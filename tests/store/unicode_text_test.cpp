// Texts in UTF-8 and Latin-1 in the store: the encoding chosen at start-up,
// rows of 128 characters, the byte-order mark, and the scan on characters
// in the loaded block and through the file pass.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "store/paged_text.h"
#include "tests/store/store_fixture.h"
#include "text/text_encoding.h"

namespace {

std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// Lines "filler 1", "filler 2", ... ended by LF, with some replaced.
MadeText Book(int lines, const std::map<int, std::string>& special = {}) {
  MadeText made;
  for (int i = 1; i <= lines; ++i) {
    auto it = special.find(i);
    made.Add(it != special.end() ? it->second : "filler " + std::to_string(i), "\n");
  }
  return made;
}

class UnicodeTextTest : public StoreTest {
 protected:
  // Starts as both programs do, up to block 1 loaded.
  void Start(const std::string& bytes, EncodingChoice choice = EncodingChoice::kAuto,
             const ProgramScreen& profile = kConcordScreen) {
    const std::string name = dir.Write("book.txt", bytes);
    text->encodingChoice = choice;
    ASSERT_EQ(ExitCodeOf([&] { StartUpAs(profile, name, {"usage"}, nullptr); }), -1);
  }
  std::string Row(int page, int row) const {
    return std::string(text->lineBuffer.RowText(page, row));
  }
};

TEST_F(UnicodeTextTest, StartUpChoosesTheEncodingFromTheText) {
  const std::string ascii = "plain text\r\n";
  const std::string utf8 = "caf\xC3\xA9\n";
  const std::string validMegabyte = Repeat("\xC3\xA9", static_cast<int>(kEncodingSampleBytes / 2));
  const struct {
    const char* name;
    std::string bytes;
    EncodingChoice choice;
    EncodingKind kind;
  } cases[] = {
      {"ascii", ascii, EncodingChoice::kAuto, EncodingKind::kCp437},
      {"utf-8", utf8, EncodingChoice::kAuto, EncodingKind::kUtf8},
      {"cp437 accents", "caf\x82\r\n", EncodingChoice::kAuto, EncodingKind::kCp437},
      {"bad byte past the first megabyte", validMegabyte + "\xFF\n", EncodingChoice::kAuto,
       EncodingKind::kUtf8},
      {"bad byte inside it", "\xFF" + validMegabyte, EncodingChoice::kAuto, EncodingKind::kCp437},
      {"a character cut by the edge",
       "a" + Repeat("\xC3\xA9", static_cast<int>(kEncodingSampleBytes / 2 - 1)) + "\xC3\xA9\n",
       EncodingChoice::kAuto, EncodingKind::kUtf8},
      {"asked for latin-1", utf8, EncodingChoice::kLatin1, EncodingKind::kLatin1},
      {"asked for cp437", utf8, EncodingChoice::kCp437, EncodingKind::kCp437},
      {"asked for utf-8", "caf\x82\r\n", EncodingChoice::kUtf8, EncodingKind::kUtf8},
  };
  for (const auto& c : cases) {
    text = std::make_unique<PagedText>();
    Start(c.bytes, c.choice);
    EXPECT_EQ(text->encoding, c.kind) << c.name;
    EXPECT_EQ(console.textEncoding, c.kind) << c.name;
    EXPECT_EQ(text->lineBuffer.WideRows(), c.kind == EncodingKind::kUtf8) << c.name;
  }
}

TEST_F(UnicodeTextTest, TheBlockTableIsTheSameInEveryEncoding) {
  MadeText made =
      Book(1000, {{5, "Der \xC3\x84rger \xE6\xBC\xA2\xFF"}, {700, "\xC3\xA9t\xC3\xA9"}});
  std::string index;
  for (EncodingChoice choice : {EncodingChoice::kCp437, EncodingChoice::kUtf8,
                                EncodingChoice::kLatin1, EncodingChoice::kAuto}) {
    text = std::make_unique<PagedText>();
    Start(made.bytes, choice);
    const std::string content = IndexFileContent(*text, ViewPosition{});
    if (index.empty()) index = content;
    EXPECT_EQ(content, index);
  }
}

TEST_F(UnicodeTextTest, AUtf8RowHoldsTheFirst128CharactersPaddedWithBlanks) {
  const std::string e = "\xC3\xA9";
  const std::string han = "\xE6\xBC\xA2";
  // Line 3 starts 6 bytes before the first chunk's end, so that its third
  // character lies across the edge of the first 4,096-byte read.
  MadeText made;
  made.Add(Repeat(e, 200), "\n");  // 400 bytes
  made.Add(std::string(4096 - 400 - 1 - 6 - 1, 'x'), "\n");
  made.Add("ab" + han + han + "cd", "\n");
  made.Add(Repeat(han, 50), "\r\n");
  made.Add("bad \xFF\xFE bytes \xE6\xBC", "\n");
  made.Add(Repeat("\xF0\x9F\x99\x82", 130), "\n");  // 520 bytes of emoji
  Start(made.bytes, EncodingChoice::kUtf8);
  EXPECT_EQ(Row(0, 0), Repeat(e, 128));
  // The second 漢 of line 3 takes bytes 4,095 to 4,097.
  ASSERT_EQ(made.StartOf(3) + 5, 4095);
  EXPECT_EQ(Row(0, 2), "ab" + han + han + "cd" + std::string(122, ' '));
  EXPECT_EQ(Row(0, 3), Repeat(han, 50) + std::string(78, ' '));
  EXPECT_EQ(Row(0, 4), "bad \xFF\xFE bytes \xE6\xBC" + std::string(128 - 15, ' '));
  EXPECT_EQ(Row(0, 5), Repeat("\xF0\x9F\x99\x82", 128));
  // Rows with no line are 128 blanks; the never written rows 24 stay
  // 128 zero bytes.
  EXPECT_EQ(Row(0, 6), std::string(128, ' '));
  EXPECT_EQ(Row(0, 24), std::string(128, '\0'));
  EXPECT_EQ(Row(10, 24), std::string(128, '\0'));
}

TEST_F(UnicodeTextTest, TheByteOrderMarkIsNoPartOfTheFirstLine) {
  const std::string bom = "\xEF\xBB\xBF";
  MadeText made = Book(300, {{1, bom + "first"}, {241, bom + "block two"}});
  Start(made.bytes);
  EXPECT_TRUE(text->byteOrderMark);
  EXPECT_EQ(Row(0, 0), "first" + std::string(123, ' '));
  Load(kConcordScreen, 2);
  // Only the text's very first bytes are the mark.
  EXPECT_EQ(Row(0, 0), bom + "block two" + std::string(118, ' '));
  // A line of 128 characters after the mark keeps all of them.
  Start(bom + std::string(130, 'y') + "\n");
  EXPECT_EQ(Row(0, 0), std::string(128, 'y'));
  // So does a first line of four-byte characters longer than a row: the
  // mark and the row's 512 bytes fit in what is held of the line, and the
  // second line is stored whole after it.
  std::string wide;
  for (int i = 0; i < 200; ++i) wide += "\xF0\x9F\x98\x80";
  Start(bom + wide + "\nsecond\n");
  EXPECT_EQ(Row(0, 0), wide.substr(0, 512));
  EXPECT_EQ(Row(0, 1), "second" + std::string(122, ' '));
}

TEST_F(UnicodeTextTest, Latin1RowsAreBytesAsInCp437) {
  MadeText made = Book(10, {{2, "caf\xE9 \xC9t\xE9"}});
  Start(made.bytes, EncodingChoice::kLatin1);
  EXPECT_FALSE(text->lineBuffer.WideRows());
  EXPECT_EQ(Row(0, 1), RowOf("caf\xE9 \xC9t\xE9"));
}

// ---- The scan on characters

class UnicodeScanTest : public UnicodeTextTest {
 protected:
  void Open(const MadeText& made, EncodingChoice choice = EncodingChoice::kUtf8) {
    Start(made.bytes, choice, kFolioScreen);
    view = ViewPosition{1, 0, 0};
    highlightRow = 0;
  }
  void Scan(std::string_view pattern, bool ignoreCase) {
    ScanForward(*text, console.files, pattern, ignoreCase, view, highlightRow, leftColumn);
  }
  void ScanBack(std::string_view pattern, bool ignoreCase) {
    ScanBackward(*text, console.files, pattern, ignoreCase, view, highlightRow, leftColumn);
  }
  ViewPosition view;
  int highlightRow = 0;
  int leftColumn = 6;
};

TEST_F(UnicodeScanTest, LineScansOnCharactersInTheBlockAndThroughTheFilePass) {
  const struct {
    const char* name;
    std::string line;  // put at line 2,000: block 9, page 3, row 7
    std::string pattern;
    bool ignoreCase;
    bool found;
  } cases[] = {
      {"no case finds the capitals", "DER \xC3\x84RGER", "\xC3\xA4rger", true, true},
      {"no case finds the small letters", "der \xC3\xA4rger", "\xC3\x84RGER", true, true},
      {"exact misses the other case", "DER \xC3\x84RGER", "\xC3\xA4rger", false, false},
      {"exact finds itself", "der \xC3\xA4rger", "\xC3\xA4rger", false, true},
      {"greek final sigma", "\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x9F\xCE\xA3",
       "\xCF\x83\xCE\xBF\xCF\x86\xCE\xBF\xCF\x82", true, true},
      {"? is one character", "x\xE6\xBC\xA2y", "x?y", false, true},
      {"? is not one byte", "x\xE6\xBC\xA2y", "x???y", false, false},
      {"bad bytes only by ?",
       "a\xFF"
       "b",
       "a?b", false, true},
  };
  // Forward from the first line, and backward from the last block: the
  // backward scan uses the same tests on the rows and in the file pass.
  for (const bool backward : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(backward ? "backward" : "forward");
      text = std::make_unique<PagedText>();
      Open(Book(3000, {{2000, c.line}}));
      if (backward) {
        view = ViewPosition{13, 4, 0};
        Load(kFolioScreen, 13);
        ScanBack(c.pattern, c.ignoreCase);
      } else {
        Scan(c.pattern, c.ignoreCase);
      }
      if (c.found) {
        EXPECT_EQ(view, (ViewPosition{9, 3, 0})) << c.name;
        EXPECT_EQ(highlightRow, 8) << c.name;
      } else {
        EXPECT_EQ(highlightRow, 0) << c.name;
      }
    }
  }
}

// A 40-character scan text of three-byte letters is 120 bytes: more than the
// 40 bytes that CP437 windows carry, so this needs the longer tail.
TEST_F(UnicodeScanTest, AnOccurrenceAcrossAWindowEdgeIsFoundWhateverItsLength) {
  const std::string letters = Repeat("\xE3\x81\x82", 40);  // あ x 40
  for (int64_t before : {int64_t{4096 - 60}, int64_t{4096 - 1}, int64_t{4096 - 119}}) {
    // Block 2 starts after 240 lines; the occurrence starts before bytes
    // from its start and ends after its first 4,096-byte window.
    MadeText made = Book(240);
    const int64_t blockStart = static_cast<int64_t>(made.bytes.size());
    made.Add(std::string(static_cast<size_t>(before - 1), 'f'), "\n");
    made.Add(letters, "\n");
    for (int i = 0; i < 300; ++i) made.Add("tail", "\n");
    ASSERT_EQ(made.StartOf(242) - blockStart, before);
    text = std::make_unique<PagedText>();
    Open(made);
    Scan(letters, true);
    EXPECT_EQ(view, (ViewPosition{2, 0, 0})) << before;
    EXPECT_EQ(highlightRow, 2) << before;
    // Backward from block 3, through the same windows.
    view = ViewPosition{3, 0, 0};
    highlightRow = 0;
    Load(kFolioScreen, 3);
    ScanBack(letters, true);
    EXPECT_EQ(view, (ViewPosition{2, 0, 0})) << before << " backward";
    EXPECT_EQ(highlightRow, 2) << before << " backward";
  }
}

TEST_F(UnicodeScanTest, WholeWordsOfUnicodeLetters) {
  const std::string cafe = "caf\xC3\xA9";
  const struct {
    const char* name;
    std::string line;
    std::string word;
    bool found;
  } cases[] = {
      {"alone", "un " + cafe + " noir", "CAF\xC3\x89", true},
      {"in guillemets", "\xC2\xAB" + cafe + "\xC2\xBB", cafe, true},
      {"followed by a letter", cafe + "s", cafe, false},
      {"followed by an accented letter", cafe + "\xC3\xA9", cafe, false},
      {"preceded by a cyrillic letter", "\xD0\x96" + cafe, cafe, false},
      {"followed by a combining mark", cafe + "\xCC\x81", cafe, false},
      {"followed by a digit", cafe + "2", cafe, false},
      {"followed by a superscript digit", cafe + "\xC2\xB2", cafe, false},
      {"after the same word with a letter", cafe + "s " + cafe, cafe, true},
      {"between brackets", "[" + cafe + "]", cafe, true},
      {"after an underscore", "_" + cafe, cafe, true},
      {"followed by a bad byte", cafe + "\xFF", cafe, true},
      {"wide letters are letters", "\xE6\xBC\xA2\xE5\xAD\x97", "\xE6\xBC\xA2", false},
      {"the dotless i of the word as typed", "Sar\xC4\xB1 sar\xC4\xB1", "SAR\xC4\xB1", true},
      {"upper-cased it is another word", "Sar\xC4\xB1", "SARI", false},
  };
  for (const auto& c : cases) {
    text = std::make_unique<PagedText>();
    Start(Book(600, {{300, c.line}}).bytes, EncodingChoice::kUtf8);
    int block = 1;
    int page = 0;
    const bool found = FindNextPage(*text, console.files, c.word, block, page);
    EXPECT_EQ(found, c.found) << c.name;
    if (found) {
      EXPECT_EQ((block - 1) * 10 + page + 1, 13) << c.name;
    }
  }
}

}  // namespace
