// The help screen: every key with what it does, the facts of the text, row
// 24 left free for a terminal of 24 rows, and any key back to the view.

#include <string>

#include "pager/key_list.h"
#include "pager_fixture.h"

namespace {

class HelpScreenTest : public PagerTest {
 protected:
  // The help as shown at the wait for the key after the one that opened
  // it, from column 2, as the terminal shows it.
  std::string HelpRow(int row) const {
    const std::string shown = Trimmed(terminal.shownAtKey.at(1).RowGlyphs(row));
    return shown.empty() ? shown : shown.substr(1);
  }
};

TEST_F(HelpScreenTest, EveryKeyAndTheFactsOfTheText) {
  for (int key : {static_cast<int>(keys::kF1), static_cast<int>('h'), static_cast<int>('H')}) {
    SCOPED_TRACE(key);
    pager = std::make_unique<Pager>();
    Start(NumberedLines(1500), {'Y'}, "book.txt");
    Place({2, 3, 4}, 6);
    Run({key, keys::kDown});
    EXPECT_EQ(HelpRow(1), "Folio: the keys");
    // Each key of the command table has its row.
    std::string keysShown;
    for (int row = 2; row <= 17; ++row) keysShown += HelpRow(row) + "\n";
    for (const char* name : {"Up, y  /  Down, j, e", "PgUp, PgDn, Ctrl+B, Ctrl+F", "b, Space, f",
                             "Ctrl+U, Ctrl+D, =, Ctrl+L", "Ctrl+PgUp", "Home", "End", "Left, Right",
                             "A ", "digits, Enter", "S, s or /  /  ?", "R, n, N", "M, K",
                             "mouse wheel", "F1, h, H", "Esc, q, Q"}) {
      EXPECT_NE(keysShown.find(name), std::string::npos) << name;
    }
    EXPECT_EQ(HelpRow(19), "Text       " + path);
    EXPECT_EQ(HelpRow(20), "Encoding   cp437");
    EXPECT_EQ(HelpRow(21), "Lines      1,500");
    EXPECT_EQ(HelpRow(22), "Pages      63");
    EXPECT_EQ(HelpRow(23), "Index file " + dir.File("book.NDX") + ", in use");
    EXPECT_EQ(HelpRow(24), "");
    EXPECT_EQ(HelpRow(25), "Press any key to return to the text.");
    // Any key returns to the same view; that key does nothing else.
    EXPECT_EQ(View(), (ViewPosition{2, 3, 4}));
    EXPECT_EQ(pager->leftColumn, 6);
    EXPECT_EQ(Shown().RowText(1), terminal.shownAtKey[0].RowText(1));
    dir.Write("book.NDX", "");
  }
}

// Each row of the key list has a row of its own from row 2, the keys from
// column 2 and what they do from column 30, whole, with at least two
// blanks between them; the list ends above the empty row before the facts
// of the text.
TEST_F(HelpScreenTest, EachRowOfTheKeyListHasItsRowWhole) {
  Start(NumberedLines(30));
  Run({'h', 'x'});
  constexpr size_t kKeyCells = 28;  // columns 2 to 29
  int row = 2;
  for (const KeyRow& key : FolioKeys()) {
    SCOPED_TRACE(key.keys);
    EXPECT_LE(key.keys.size() + 2, kKeyCells) << "the keys run up to what they do";
    EXPECT_LE(1 + kKeyCells + key.meaning.size(), static_cast<size_t>(kScreenColumns))
        << "what the keys do runs past the end of the row";
    const std::string shown = HelpRow(row);
    std::string expected(key.keys);
    expected.resize(kKeyCells, ' ');
    EXPECT_EQ(shown, expected + std::string(key.meaning));
    ++row;
  }
  EXPECT_LE(row, 18) << "the key list runs into the facts of the text";
  for (; row <= 18; ++row) EXPECT_EQ(HelpRow(row), "") << "row " << row;
  EXPECT_EQ(HelpRow(19).rfind("Text ", 0), 0u) << HelpRow(19);
}

TEST_F(HelpScreenTest, ANameIsShownWithItsControlsMadeVisible) {
  Start(TextOfLines({"caf\xC3\xA9"}), {}, "bad\x1b[2Jname.txt");
  Run({'h', 'x'});
  EXPECT_EQ(HelpRow(19), "Text       " + dir.File("bad^[[2Jname.txt"));
  EXPECT_EQ(HelpRow(20), "Encoding   utf-8");
  EXPECT_EQ(HelpRow(21), "Lines      1");
  EXPECT_EQ(HelpRow(22), "Pages      1");
  EXPECT_EQ(HelpRow(23), "Index file none");
}

}  // namespace
