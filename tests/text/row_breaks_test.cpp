// The row rule: where a line longer than the width is broken into rows,
// fed whole and byte by byte (a line crosses the pieces that are read).

#include "text/row_breaks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds the line in pieces of pieceSize bytes and cuts it at the row starts that the breaker
// reports. pieceSize may be 0 only for an empty line, or the loop would never advance.
std::vector<std::string> Rows(const std::string& line, int width, bool utf8, size_t pieceSize) {
  RowBreaker breaker;
  breaker.width = width;
  breaker.utf8 = utf8;
  breaker.StartLine();
  // The first row's start is not reported, so it is put in here.
  std::vector<int64_t> starts = {0};
  for (size_t at = 0; at < line.size(); at += pieceSize) {
    const size_t size = std::min(pieceSize, line.size() - at);
    // The piece's offset goes along, so that row starts count from the start of the line and not
    // of the piece.
    breaker.Feed(line.data() + at, size, static_cast<int64_t>(at),
                 [&](int64_t rowStart, int64_t byte) {
                   // A row may start before the byte that shows the need for a break: in "aaa bbb
                   // ccc" at width 5, the "b" at offset 5 no longer fits, and the row starts back
                   // at 4.
                   EXPECT_LE(rowStart, byte);
                   // Starts must rise strictly, or a row would be empty or to - from below would
                   // wrap.
                   EXPECT_GT(rowStart, starts.back());
                   starts.push_back(rowStart);
                   return true;
                 });
  }
  std::vector<std::string> rows;
  for (size_t i = 0; i < starts.size(); ++i) {
    const size_t from = static_cast<size_t>(starts[i]);
    const size_t to = i + 1 < starts.size() ? static_cast<size_t>(starts[i + 1]) : line.size();
    rows.push_back(line.substr(from, to - from));
  }
  return rows;
}

struct RowCase {
  const char* name;
  std::string line;
  int width;
  bool utf8;
  std::vector<std::string> rows;
};

TEST(RowBreaks, LinesAreBrokenAtTheLastBlankThatFits) {
  const std::string e = "\xC3\xA9";  // é, two bytes and one character
  // Blanks stay with the row they end, even past the width, as in "abcd   ". A blank that opens a
  // row gives no break, since " abcdef" would otherwise leave a row of one blank.
  const std::vector<RowCase> cases = {
      {"fits whole", "abc def", 7, false, {"abc def"}},
      {"at the last blank", "aaa bbb ccc", 5, false, {"aaa ", "bbb ", "ccc"}},
      {"a word kept whole on the next row", "one two three", 9, false, {"one two ", "three"}},
      {"a word longer than the width is cut", "abcdefghij", 4, false, {"abcd", "efgh", "ij"}},
      {"a cut word, then words", "abcdefg hi", 4, false, {"abcd", "efg ", "hi"}},
      {"blanks past the width end the row", "abcd   efgh", 4, false, {"abcd   ", "efgh"}},
      {"a tab is a blank of one character", "ab\tcd\tef", 6, false, {"ab\tcd\t", "ef"}},
      {"a blank that opens a row is no break", " abcdef", 4, false, {" abc", "def"}},
      {"UTF-8 counts characters", e + e + e + e + e + e + e, 5, true, {e + e + e + e + e, e + e}},
      {"UTF-8 breaks at a blank", e + e + " " + e + e + e, 4, true, {e + e + " ", e + e + e}},
      {"the same bytes in CP437 are bytes", e + e + e, 5, false, {e + e + "\xC3", "\xA9"}},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Rows(c.line, c.width, c.utf8, c.line.size()), c.rows);
    // One byte at a time splits each é between two pieces, so the breaker has to carry its count
    // across them.
    EXPECT_EQ(Rows(c.line, c.width, c.utf8, 1), c.rows);
  }
}

TEST(RowBreaks, NoRowIsWiderThanTheWidth) {
  std::string line;
  for (int i = 0; i < 300; ++i) line += std::string(static_cast<size_t>(i % 13), 'x') + " ";
  for (int width : {kNarrowestWrap, kDefaultWrap, kWidestWrap}) {
    SCOPED_TRACE(width);
    std::string joined;
    for (const std::string& row : Rows(line, width, false, 7)) {
      // Blanks at the end may hang past the width, so a row is measured up to its last other
      // character; a row of blanks alone measures 0.
      const size_t end = row.find_last_not_of(' ');
      EXPECT_LE(end == std::string::npos ? 0 : end + 1, static_cast<size_t>(width)) << row;
      joined += row;
    }
    EXPECT_EQ(joined, line);
  }
}

}  // namespace
