// The rows of a wrapped layout in the store: the table pass counts them and
// the block loader cuts them alike, wherever a long line crosses the
// pieces read; and the plain layout's count of lines longer than a row.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/paged_text.h"
#include "tests/store/store_fixture.h"
#include "text/row_breaks.h"

namespace {

class WrappedRowsTest : public StoreTest {
 protected:
  // The rows that the row rule makes of the text's lines (every line end
  // of the line rule), each without its line end.
  static std::vector<std::string> ExpectedRows(const std::string& bytes, int width, bool utf8) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\r' || bytes[i] == '\n') {
        lines.push_back(line);
        line.clear();
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      } else {
        line.push_back(bytes[i]);
      }
    }
    if (!line.empty()) lines.push_back(line);
    std::vector<std::string> rows;
    for (const std::string& l : lines) {
      RowBreaker breaker;
      breaker.width = width;
      breaker.utf8 = utf8;
      int64_t start = 0;
      breaker.Feed(l.data(), l.size(), 0, [&](int64_t rowStart, int64_t) {
        rows.push_back(l.substr(static_cast<size_t>(start), static_cast<size_t>(rowStart - start)));
        start = rowStart;
        return true;
      });
      rows.push_back(l.substr(static_cast<size_t>(start)));
    }
    return rows;
  }
};

std::string Words(int count, int seed) {
  std::string words;
  for (int i = 0; i < count; ++i) {
    words +=
        std::string(static_cast<size_t>(1 + (i * 7 + seed) % 11), static_cast<char>('a' + i % 26));
    words += (i % 5 == 4) ? "\t" : " ";
  }
  return words;
}

TEST_F(WrappedRowsTest, TheTablePassAndTheLoaderMakeTheSameRows) {
  struct Case {
    const char* name;
    std::string bytes;
    int width;
  };
  std::string manyLines;
  for (int i = 0; i < 700; ++i)
    manyLines += (i % 3 == 0 ? Words(40, i) : "short " + std::to_string(i)) + "\r\n";
  const std::vector<Case> cases = {
      {"lines of a few rows, CR LF", manyLines, 80},
      {"the same at the narrowest width", manyLines, kNarrowestWrap},
      {"one line across many chunks and pieces", Words(30000, 3) + "\nend\n", 80},
      {"a word longer than the width, LF", std::string(1000, 'x') + " y\n" + Words(50, 1), 128},
      {"CR alone ends lines", "alpha beta gamma delta\rone two three four five six\r", 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    text = std::make_unique<PagedText>();
    text->wrapWidth = c.width;
    UseText(c.bytes);
    Build();
    const std::vector<std::string> rows = ExpectedRows(c.bytes, c.width, false);
    const int64_t blocks = (static_cast<int64_t>(rows.size()) / kLinesPerBlock) + 1;
    ASSERT_EQ(text->lastBlock, blocks);
    EXPECT_EQ(LineTotal(*text, console.files), static_cast<int64_t>(rows.size()));
    for (int block = 1; block <= text->lastBlock; ++block) {
      Load(kFolioScreen, block);
      for (int line = 0; line < kLinesPerBlock; ++line) {
        const size_t n =
            static_cast<size_t>(block - 1) * kLinesPerBlock + static_cast<size_t>(line);
        std::string expected = n < rows.size() ? rows[n].substr(0, kRowLength) : "";
        expected.resize(kRowLength, ' ');
        ASSERT_EQ(std::string(text->lineBuffer.RowText(line / kLinesPerPage, line % kLinesPerPage)),
                  expected)
            << "row " << n + 1;
      }
    }
  }
}

TEST_F(WrappedRowsTest, ARowOfTheTopOfTheWindowIsFoundAgainInTheOtherLayout) {
  const std::string bytes = Words(2000, 5) + "\n" + Words(3000, 2) + "\nlast\n";
  UseText(bytes);
  text->wrapWidth = 60;
  Build();
  const ViewPosition wrapped{2, 3, 5};
  const int64_t offset = OffsetOfRow(*text, console.files, wrapped);
  EXPECT_EQ(RowHolding(*text, console.files, offset), wrapped);
  text->wrapWidth = 0;
  Build();
  // Both lines are long: the row lies in one of them, the first two of the
  // plain layout.
  const int line = offset > static_cast<int64_t>(bytes.find('\n')) ? 1 : 0;
  EXPECT_EQ(RowHolding(*text, console.files, offset), (ViewPosition{1, 0, line}));
  EXPECT_EQ(line, 1);
}

TEST_F(WrappedRowsTest, ThePlainLayoutCountsTheLinesLongerThanARow) {
  const std::string e = "\xC3\xA9";
  auto times = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  struct Case {
    const char* name;
    std::string bytes;
    EncodingChoice encoding;
    int64_t longLines;
  };
  const std::vector<Case> cases = {
      {"128 characters fit", std::string(128, 'a') + "\r\n" + std::string(127, 'b') + "\n",
       EncodingChoice::kCp437, 0},
      {"129 do not", std::string(129, 'a') + "\r\nx\n" + std::string(300, 'c') + "\r",
       EncodingChoice::kCp437, 2},
      {"blanks past the 128th lose nothing", std::string(128, 'a') + "     \n",
       EncodingChoice::kCp437, 0},
      {"UTF-8 counts characters", times(e, 128) + "\n" + times(e, 129) + "\n",
       EncodingChoice::kUtf8, 1},
      {"a last line without its end", "x\n" + std::string(200, 'z'), EncodingChoice::kCp437, 1},
      {"a line across chunks and pieces, and a last one of 210",
       "a\n" + std::string(100000, 'q') + "\n" + Words(30, 1), EncodingChoice::kCp437, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    text = std::make_unique<PagedText>();
    text->encodingChoice = c.encoding;
    UseText(c.bytes);
    ChooseEncoding(*text, console.files);
    Build();
    EXPECT_EQ(text->longLines, c.longLines);
    // Counted again the same where no table pass ran.
    text->longLines = -1;
    EXPECT_EQ(LongLineTotal(*text, console.files), c.longLines);
  }
}

// A table read from an index file is confirmed block by block: a count
// that begins at a block's start, inside the text, among long lines.
TEST_F(WrappedRowsTest, ABlockOfLongLinesIsCountedFromItsStart) {
  std::string bytes;
  for (int i = 0; i < 600; ++i)
    bytes += (i % 2 == 0 ? std::string(300, 'x') : Words(60, i)) + "\r\n";
  UseText(bytes);
  Build();
  ASSERT_EQ(text->lastBlock, 3);
  EXPECT_EQ(text->longLines, 600);
  for (int k = 1; k <= 3; ++k) EXPECT_TRUE(BlockHoldsItsLines(*text, console.files, k)) << k;
}

}  // namespace
