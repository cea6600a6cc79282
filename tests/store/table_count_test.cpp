// The one table count against a plain reading of its rules: random texts
// of words, blanks, tabs, every kind of line end and UTF-8 letters, cut
// into pieces of random sizes (as the mapping windows, the reads and a
// pipe's arrivals cut them), counted plain and wrapped at random widths.
// The reference breaks lines into rows one character at a time and knows
// nothing of chunks, masks or pieces.

#include "store/table_count.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "store/paged_text.h"

namespace {

struct Character {
  size_t start;
  bool blank;
};

// The characters of a line: a UTF-8 lead byte and its continuation bytes
// are one, as are single bytes.
std::vector<Character> CharactersOf(const std::string& text, size_t from, size_t to, bool utf8) {
  std::vector<Character> characters;
  for (size_t i = from; i < to;) {
    size_t length = 1;
    const auto lead = static_cast<unsigned char>(text[i]);
    if (utf8) length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    characters.push_back({i, text[i] == ' ' || text[i] == '\t'});
    i += length;
  }
  return characters;
}

// The starts of the rows of one line: each row takes width characters, and
// when the line goes on with no blank next, gives back what follows its
// last blank (not its first character); blanks past a full row end it.
std::vector<size_t> RowStarts(const std::vector<Character>& line, size_t lineStart, int width) {
  std::vector<size_t> starts = {lineStart};
  const size_t w = static_cast<size_t>(width);
  for (size_t i = 0; line.size() - i > w;) {
    size_t next = i + w;
    if (line[next].blank) {
      while (next < line.size() && line[next].blank) ++next;
      if (next == line.size()) break;
    } else {
      for (size_t k = i + w - 1; k > i; --k) {
        if (line[k].blank) {
          next = k + 1;
          break;
        }
      }
    }
    starts.push_back(line[next].start);
    i = next;
  }
  return starts;
}

struct Reference {
  std::vector<int64_t> blockStarts;  // of blocks 2, 3, ...
  int64_t rows = 0;
  int64_t longLines = 0;
};

Reference Count(const std::string& text, int width, bool utf8) {
  Reference reference;
  size_t lineStart = 0;
  auto endLine = [&](size_t end) {
    const std::vector<Character> line = CharactersOf(text, lineStart, end, utf8);
    if (RowStarts(line, lineStart, kRowLength).size() > 1) ++reference.longLines;
    const std::vector<size_t> starts =
        width > 0 ? RowStarts(line, lineStart, width) : std::vector<size_t>{lineStart};
    for (size_t start : starts) {
      if (reference.rows > 0 && reference.rows % kLinesPerBlock == 0) {
        reference.blockStarts.push_back(static_cast<int64_t>(start));
      }
      ++reference.rows;
    }
  };
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    endLine(i);
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    lineStart = i + 1;
  }
  if (lineStart < text.size()) endLine(text.size());
  // A block filled by the text's last row is followed by an empty one.
  if (reference.rows > 0 && reference.rows % kLinesPerBlock == 0) {
    reference.blockStarts.push_back(static_cast<int64_t>(text.size()));
  }
  return reference;
}

std::string RandomText(std::mt19937& random, bool utf8) {
  const std::vector<std::string> pieces = {
      "a", "word", "longerword", " ", "  ", "\t", "\n", "\r\n", "\r", "\xC3\xA9", "\xE6\x97\xA5"};
  std::string text;
  const int size = std::uniform_int_distribution<int>(1, 30000)(random);
  // Some texts have long runs without a line end, some short lines only.
  // Most texts have lines of about a row or two; some have long runs
  // without a line end, some short lines only.
  const std::vector<int> lineWeights = {0, 1, 2, 2, 3, 5, 10, 40};
  const int lineWeight = lineWeights[random() % lineWeights.size()];
  while (static_cast<int>(text.size()) < size) {
    const int roll = std::uniform_int_distribution<int>(0, 100)(random);
    size_t piece = static_cast<size_t>(roll % 6);
    if (roll < lineWeight) piece = 6 + static_cast<size_t>(random() % 3);
    if (utf8 && roll > 90) piece = 9 + static_cast<size_t>(roll % 2);
    text += pieces[piece];
  }
  return text;
}

TEST(TableCount, CountsTheRowsOfRandomTextsInPiecesOfAnySize) {
  std::mt19937 random(20261226);
  for (int round = 0; round < 600; ++round) {
    const bool utf8 = round % 3 == 0;
    const std::string text = RandomText(random, utf8);
    const int width = round % 4 == 0
                          ? 0
                          : std::uniform_int_distribution<int>(kNarrowestWrap, kWidestWrap)(random);
    SCOPED_TRACE("round " + std::to_string(round) + ", width " + std::to_string(width));
    auto paged = std::make_unique<PagedText>();
    paged->wrapWidth = width;
    paged->encoding = utf8 ? EncodingKind::kUtf8 : EncodingKind::kCp437;
    TableCount count = TableCountFor(*paged);
    paged->blockTable[1] = 0;
    for (size_t at = 0; at < text.size();) {
      size_t piece =
          std::min(text.size() - at,
                   static_cast<size_t>(std::uniform_int_distribution<int>(1, 9000)(random)));
      // Often a piece ends between a CR and its LF.
      const size_t cr = text.find('\r', at + piece / 2);
      if (random() % 2 == 0 && cr != std::string::npos) piece = cr + 1 - at;
      CountTablePiece(paged->blockTable, count, text.data() + at, piece, piece);
      at += piece;
    }
    SetTableEnd(*paged, count, count.pieceStart);
    const Reference reference = Count(text, width, utf8);
    ASSERT_EQ(paged->lastBlock, static_cast<int>(reference.blockStarts.size()) + 1);
    for (size_t b = 0; b < reference.blockStarts.size(); ++b) {
      ASSERT_EQ(paged->blockTable[b + 2], reference.blockStarts[b]) << "block " << b + 2;
    }
    EXPECT_EQ(paged->lastBlockLines, reference.rows % kLinesPerBlock);
    if (width == 0) {
      EXPECT_EQ(paged->longLines, reference.longLines);
    } else {
      EXPECT_EQ(paged->longLines, 0);
    }
  }
}

}  // namespace
