// A word list read whole, as folio's --words reads it: each line's word as
// it is searched in the text's encoding, as it is shown, and where the
// list ends.

#include "store/list_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One row of the table below. `shown`, `searched` and `literals` run in step, one entry for each
// word expected, so a word without an escaped "?" still needs an empty `{}` in `literals` or the
// comparison fails.
struct ListCase {
  const char* what;
  // The encoding of the text to be searched, not of the list. The same list bytes "caf\xC3\xA9"
  // are expected as "caf\xE9" for Latin-1 and as "caf\x82" for CP437.
  EncodingKind text;
  // Raw bytes. A row with zero bytes must give the length, as the one with 6 does, since a plain
  // literal would end at the first zero.
  std::string list;
  bool matchCase;
  // Keeps the list's case and the backslash of "\?". A zero byte is dropped here though `searched`
  // keeps it, and a character the text lacks stands as "?".
  std::vector<std::string> shown;
  // Capitals are expected only for CP437 without `matchCase`, and only for a to z: "caf\x82"
  // becomes "CAF\x82". A word the text can't hold keeps its UTF-8 bytes.
  std::vector<std::string> searched;
  // The places of the "?" that stand for themselves, word by word.
  std::vector<std::vector<size_t>> literals;
  // One flag for the whole list: a single such word sets it, and the words that do fit are still
  // returned.
  bool unholdable;
};

TEST(ReadWordList, EachLineIsAWordByTheListsRules) {
  const std::string bom = "\xEF\xBB\xBF";
  // A hex escape takes in every hex digit after it, so "\xCE\xA9" and "5" are written as two
  // literals.
  const std::vector<ListCase> cases = {
      {"CR LF, LF and CR alone end lines",
       EncodingKind::kCp437,
       "one\r\ntwo\nthree\rfour",
       false,
       {"one", "two", "three", "four"},
       {"ONE", "TWO", "THREE", "FOUR"},
       {{}, {}, {}, {}},
       false},
      {"a byte-order mark is passed over",
       EncodingKind::kCp437,
       bom + "apple\n",
       false,
       {"apple"},
       {"APPLE"},
       {{}},
       false},
      {"blank lines are passed over, blanks around a word left out",
       EncodingKind::kCp437,
       "\n  \n  red fox  \n\n",
       false,
       {"red fox"},
       {"RED FOX"},
       {{}},
       false},
      {"END as the last line that is not blank ends the list",
       EncodingKind::kCp437,
       "apple\r\nEnd\r\n\r\n \r\n",
       false,
       {"apple"},
       {"APPLE"},
       {{}},
       false},
      {"END before another word is a word",
       EncodingKind::kCp437,
       "end\nafter\n",
       false,
       {"end", "after"},
       {"END", "AFTER"},
       {{}, {}},
       false},
      {"the words after a final END are never read",
       EncodingKind::kCp437,
       "a\nEND",
       false,
       {"a"},
       {"A"},
       {{}},
       false},
      {"tabs and other control codes are passed over",
       EncodingKind::kCp437,
       "ap\tp\x08le\n",
       false,
       {"apple"},
       {"APPLE"},
       {{}},
       false},
      {"a zero byte stays inside the word, not at its end",
       EncodingKind::kCp437,
       std::string("ab\0c\0\n", 6),
       false,
       {"abc"},
       {std::string("AB\0C", 4)},
       {{}},
       false},
      {"\\? stands for itself",
       EncodingKind::kCp437,
       "why\\?\nw?y\\? \\?x\n",
       false,
       {"why\\?", "w?y\\? \\?x"},
       {"WHY?", "W?Y? ?X"},
       {{3}, {3, 5}},
       false},
      {"--match-case keeps the case",
       EncodingKind::kCp437,
       "Apple\n",
       true,
       {"Apple"},
       {"Apple"},
       {{}},
       false},
      {"a Unicode text keeps the case, to be folded",
       EncodingKind::kUtf8,
       "Caf\xC3\xA9\n",
       false,
       {"Caf\xC3\xA9"},
       {"Caf\xC3\xA9"},
       {{}},
       false},
      {"\\? counts characters, not bytes",
       EncodingKind::kUtf8,
       "\xC3\xA9t\xC3\xA9\\?\n",
       false,
       {"\xC3\xA9t\xC3\xA9\\?"},
       {"\xC3\xA9t\xC3\xA9?"},
       {{3}},
       false},
      {"a UTF-8 list for a Latin-1 text is converted",
       EncodingKind::kLatin1,
       "caf\xC3\xA9\n",
       false,
       {"caf\xE9"},
       {"caf\xE9"},
       {{}},
       false},
      {"a UTF-8 list for a CP437 text is converted",
       EncodingKind::kCp437,
       "caf\xC3\xA9\n",
       false,
       {"caf\x82"},
       {"CAF\x82"},
       {{}},
       false},
      {"a character the text lacks (Latin-1 has no omega) makes the word unholdable",
       EncodingKind::kLatin1,
       "caf\xC3\xA9\n\xCE\xA9"
       "5\n",
       false,
       {"caf\xE9", "?5"},
       {"caf\xE9",
        "\xCE\xA9"
        "5"},
       {{}, {}},
       true},
      {"a list that is no UTF-8 is in the text's encoding",
       EncodingKind::kLatin1,
       "caf\xE9\n\xC3\xA9\n",
       false,
       {"caf\xE9", "\xC3\xA9"},
       {"caf\xE9", "\xC3\xA9"},
       {{}, {}},
       false},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.what);
    const WordList list = ReadWordList(c.list, EncodingFor(c.text), c.matchCase);
    EXPECT_EQ(list.shown, c.shown);
    std::vector<std::string> searched;
    std::vector<std::vector<size_t>> literals;
    for (const ListWord& word : list.words) {
      searched.push_back(word.searched);
      // Places count from 0 in the searched form, after the backslashes are gone: "w?y\? \?x"
      // becomes "W?Y? ?X" with 3 and 5, while the bare "?" at 1 is not listed.
      literals.push_back(word.literals);
    }
    EXPECT_EQ(searched, c.searched);
    EXPECT_EQ(literals, c.literals);
    EXPECT_EQ(list.unholdable, c.unholdable);
  }
}

// A list from a pipe is looked at piece by piece: a UTF-8 sequence cut by
// a piece's end still makes a UTF-8 list, and a byte that makes it none is
// seen in any piece.
TEST(ListEncodingCheck, ASequenceCutByAPieceEndIsCarried) {
  struct Case {
    std::vector<std::string> pieces;
    ListEncoding result;
  };
  // Pure ASCII is expected as kText, so kUtf8 needs at least one whole multibyte sequence and no
  // bad byte.
  const std::vector<Case> cases = {
      {{"caf\xC3", "\xA9\n"}, ListEncoding::kUtf8},
      {{"caf", "\xE2\x82", "\xAC\n"}, ListEncoding::kUtf8},
      {{"plain\n", "ascii\n"}, ListEncoding::kText},
      {{"caf\xE9\n"}, ListEncoding::kText},
      {{"caf\xC3\xA9\n", "x\xE9"}, ListEncoding::kText},
      {{"cut at the end \xC3"}, ListEncoding::kText},
  };
  for (const Case& c : cases) {
    // A new check for each case, because it carries an unfinished sequence from one piece to the
    // next.
    ListEncodingCheck check;
    for (const std::string& piece : c.pieces) {
      // True means no later piece is needed, so `Result` must already be right.
      if (check.Look(piece)) break;
    }
    // Asked only after the last piece: a trailing "\xC3" could still be completed until then, and
    // left alone it gives kText. `front` needs each case to have a piece.
    EXPECT_EQ(check.Result(), c.result) << c.pieces.front();
  }
}

}  // namespace
