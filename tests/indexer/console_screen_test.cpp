// Concord on the console: the keys come from the terminal one by one and
// what is written to standard output goes through the screen, below the
// prompt on row 1, scrolling at the bottom.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "indexer/concord_book.h"
#include "tests/support/scripted_terminal.h"

namespace {

const std::string kPromptRow =
    "Enter word to index, type END to Quit ? " + std::string(kScreenColumns - 40, ' ');

std::string Padded(std::string_view text) {
  std::string row(text);
  row.resize(kScreenColumns, ' ');
  return row;
}

class ConsoleScreenTest : public ::testing::Test {
 protected:
  // Types each word and Enter.
  void Type(std::string_view words) {
    for (char c : words) terminal.keys.push_back(c == '\n' ? 13 : static_cast<unsigned char>(c));
  }

  // The whole run with both standard streams on the terminal.
  int Run() {
    console.terminal = &terminal;
    console.io.inIsTerminal = true;
    console.io.outIsTerminal = true;
    auto indexer = std::make_unique<Indexer>();
    Watchdog watchdog;
    try {
      RunConcord(*indexer, console, ConcordSettings{book.textPath});
    } catch (const ProgramExit& exit) {
      return exit.code;
    }
    return 0;
  }

  ConcordBook book{260, {{30, "An apple fell."}, {250, "Apple pie."}}};
  ScriptedTerminal terminal;
  Console console;
};

TEST_F(ConsoleScreenTest, OutputLinesStartOnRowTwoBelowThePrompt) {
  Type("apple\nPear\nEND\n");
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(terminal.shownAtKey.size(), 15u);

  // Waiting for the first key: the prompt, the blank field, the cursor at
  // the start of row 2.
  const TextScreen& first = terminal.shownAtKey[0];
  EXPECT_EQ(first.RowText(1), kPromptRow);
  EXPECT_EQ(first.RowAttributes(1), std::string(kScreenColumns, '\x07'));
  EXPECT_EQ(first.cursorRow, 2);
  EXPECT_EQ(first.cursorColumn, 1);

  // The echo shows as it is typed; the field at column 41 stays blank until
  // the word is complete.
  const TextScreen& typing = terminal.shownAtKey[3];
  EXPECT_EQ(typing.RowText(2), Padded("app"));
  EXPECT_EQ(typing.RowText(1), kPromptRow);

  // Waiting for the first key of the second word: the first line holds its
  // page list, the word field is blank again.
  const TextScreen& second = terminal.shownAtKey[6];
  EXPECT_EQ(second.RowText(1), kPromptRow);
  EXPECT_EQ(second.RowText(2), Padded("apple, 2, 11"));
  EXPECT_EQ(second.cursorRow, 3);

  const TextScreen& third = terminal.shownAtKey[11];
  EXPECT_EQ(third.RowText(3), Padded("Pear"));
  EXPECT_EQ(third.RowText(4), Padded(""));
  EXPECT_EQ(third.cursorRow, 4);
}

TEST_F(ConsoleScreenTest, ScreenScrollsAndThePromptStaysOnRowOne) {
  // Thirty words of one letter (none in the book), then END: the lines
  // reach row 25 with the 24th word and scroll from the 25th on.
  std::string words;
  for (int i = 0; i < 30; ++i) words += std::string(1, static_cast<char>('a' + i % 26)) + "\n";
  Type(words + "END\n");
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(terminal.shownAtKey.size(), 30u * 2 + 4);

  // Waiting for the 30th word: rows 2 to 24 hold words 7 to 29, row 25 is
  // the line of the word to come, and the prompt has been written again.
  const TextScreen& screen = terminal.shownAtKey[size_t{29} * 2];
  EXPECT_EQ(screen.RowText(1), kPromptRow);
  for (int row = 2; row <= 24; ++row) {
    const int word = row + 5;  // 1-based
    EXPECT_EQ(screen.RowText(row), Padded(std::string(1, static_cast<char>('a' + (word - 1) % 26))))
        << "row " << row;
  }
  EXPECT_EQ(screen.RowText(25), Padded(""));
  EXPECT_EQ(screen.cursorRow, 25);
}

TEST_F(ConsoleScreenTest, LongPageListWrapsOntoTheNextRow) {
  // Three blocks: "?, 1, 2, ... 30" is 112 characters, so it runs from row
  // 2 into row 3 and the next word's line starts on row 4.
  std::string text;
  for (int n = 0; n < 500; ++n) text += "x\r\n";
  book.textPath = book.dir.Write("three_blocks.txt", text);
  Type("?\nEND\n");
  EXPECT_EQ(Run(), 0);
  const TextScreen& screen = terminal.shownAtKey[2];
  std::string list = "?";
  for (int page = 1; page <= 30; ++page) list += ", " + std::to_string(page);
  ASSERT_EQ(list.size(), 112u);
  EXPECT_EQ(screen.RowText(2), list.substr(0, kScreenColumns));
  EXPECT_EQ(screen.RowText(3), Padded(list.substr(kScreenColumns)));
  EXPECT_EQ(screen.cursorRow, 4);
  EXPECT_EQ(screen.cursorColumn, 1);
}

// Standard output redirected while the words are typed: the output file gets
// the bytes, the screen shows only the prompt and, once a word is complete,
// the word in its field.
TEST_F(ConsoleScreenTest, RedirectedOutputShowsNothingBelowThePrompt) {
  Type("apple\nEND\n");
  book.Redirect("", console);
  console.terminal = &terminal;
  console.io.inIsTerminal = true;
  auto indexer = std::make_unique<Indexer>();
  {
    Watchdog watchdog;
    RunConcord(*indexer, console, ConcordSettings{book.textPath});
  }
  EXPECT_EQ(book.CloseOutput(console), "\r\napple, 2, 11\r\nEND");

  ASSERT_EQ(terminal.shownAtKey.size(), 10u);
  for (int key : {5, 6}) {  // at Enter after apple, and at the next word
    const TextScreen& screen = terminal.shownAtKey[key];
    EXPECT_EQ(screen.RowText(1), kPromptRow);
    for (int row = 2; row <= kScreenRows; ++row) {
      EXPECT_EQ(screen.RowText(row), Padded("")) << "key " << key << ", row " << row;
    }
  }
}

}  // namespace
