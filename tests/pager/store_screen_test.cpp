// What Folio shows and asks while the text's store works: the save offer
// and the message after a failed save take as their answer only a key
// pressed once they show, never one typed ahead of them.

#include "pager/store_screen.h"

#include "pager_fixture.h"

namespace {

struct AnswerCase {
  const char* name;
  std::deque<int> typedAhead;
  std::deque<int> typedLater;
  bool saved;
};

TEST(FolioStoreScreen, TheSaveOfferIsAnsweredOnlyByAKeyPressedOnceItShows) {
  const AnswerCase cases[] = {
      {"a y typed ahead is no answer", {'y'}, {'n'}, false},
      {"an n typed ahead is no answer", {'n', keys::kDown}, {'Y'}, true},
      {"a y pressed after it saves", {}, {'y'}, true},
      {"a paste before it stays, and is no yes", {keys::kPaste, 'y'}, {'y'}, false},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    Console console;
    ScriptedTerminal terminal;
    terminal.typedAhead = true;
    terminal.keys = c.typedAhead;
    terminal.typedLater = c.typedLater;
    console.terminal = &terminal;
    FolioStoreScreen screen(console);
    EXPECT_EQ(screen.SaveWanted(42), c.saved);
    EXPECT_EQ(Trimmed(terminal.lastShown.RowText(25)),
              "Save Index to disk for faster future loading (Y/N - only 42 bytes) ?");
    EXPECT_EQ(terminal.discards, 1);
  }
}

TEST(FolioStoreScreen, AnyKeyAfterAFailedSaveIsAKeyPressedOnceTheMessageShows) {
  Console console;
  ScriptedTerminal terminal{'x', 'y'};
  terminal.typedAhead = true;
  terminal.typedLater = {'z', keys::kEnd};
  console.terminal = &terminal;
  FolioStoreScreen screen(console);
  screen.SaveFailed();
  EXPECT_EQ(Trimmed(terminal.lastShown.RowText(25)), "Error creating Index file.  Any key . . .");
  // x and y were dropped, z passed over the message, End is left.
  EXPECT_EQ(terminal.keys, std::deque<int>{keys::kEnd});
}

}  // namespace
