#pragma once
// A terminal for tests: keys come from a script, the screen is recorded
// each time it is shown, and pauses and bells are counted, not waited.

#include <deque>
#include <initializer_list>
#include <vector>

#include "console/console.h"

class ScriptedTerminal : public Terminal {
 public:
  ScriptedTerminal() = default;
  explicit ScriptedTerminal(std::initializer_list<int> keys) : keys(keys) {}

  void Present(const TextScreen& screen) override {
    ++presents;
    lastShown = screen;
  }
  // When the script runs out the terminal answers Esc, so every loop ends.
  int WaitKey(const TextScreen& screen) override {
    lastShown = screen;
    shownAtKey.push_back(screen);
    if (keys.empty()) return 27;
    int key = keys.front();
    keys.pop_front();
    return key;
  }
  void DiscardTypeAhead() override { ++discards; }
  void Pause(const TextScreen& screen, int milliseconds) override {
    shownAtPause.push_back(screen);
    pausedMs += milliseconds;
  }
  void Bell() override { ++bells; }
  bool KeysAreUnicode() const override { return unicodeKeys; }

  std::deque<int> keys;
  TextScreen lastShown;
  // The screen as it stood at each wait for a key, and at each pause.
  std::vector<TextScreen> shownAtKey;
  std::vector<TextScreen> shownAtPause;
  int presents = 0;
  int discards = 0;
  int bells = 0;
  int pausedMs = 0;
  // The keys of characters above ASCII are Unicode codes, as from a
  // terminal that speaks UTF-8.
  bool unicodeKeys = false;
};
