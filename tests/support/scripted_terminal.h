#pragma once
// A terminal for tests: keys come from a script, the screen is recorded
// each time it is shown, and pauses and bells are counted, not waited.

#include <algorithm>
#include <deque>
#include <initializer_list>
#include <vector>

#include "console/console.h"
#include "console/key_decoder.h"

class ScriptedTerminal : public Terminal {
 public:
  ScriptedTerminal() = default;
  explicit ScriptedTerminal(std::initializer_list<int> script) : keys(script) {}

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
    // A resize in the script takes the window to the next size given.
    if (key == ::keys::kResized && !resizes.empty()) {
      rows = resizes.front().rows;
      columns = resizes.front().columns;
      resizes.pop_front();
    }
    return key;
  }
  // What the text holds now is taken in before the key, as the real
  // terminal takes it in while it waits.
  int WaitKeyOrText(const TextScreen& screen, ArrivingText& text, bool) override {
    while (text.TakeArrived()) {
    }
    return WaitKey(screen);
  }
  // With typedAhead, the keys of the script were all typed ahead of the
  // waits, in one burst: DiscardTypeAhead drops them as the real terminal
  // does (the pastes stay), and the keys of typedLater, pressed only after
  // that, follow.
  void DiscardTypeAhead() override {
    ++discards;
    if (!typedAhead) return;
    std::erase_if(keys, [](int key) { return key != ::keys::kPaste; });
    keys.insert(keys.end(), typedLater.begin(), typedLater.end());
    typedLater.clear();
  }
  void Pause(const TextScreen& screen, int milliseconds) override {
    shownAtPause.push_back(screen);
    pausedMs += milliseconds;
  }
  void Bell() override { ++bells; }
  bool KeysAreUnicode() const override { return unicodeKeys; }
  // A keys::kPaste in the script stands for the next of the pastes.
  std::vector<int> PastedKeys() override {
    if (pastes.empty()) return {};
    std::vector<int> paste = pastes.front();
    pastes.pop_front();
    return paste;
  }
  int VisibleRows() const override { return rows; }
  TerminalSize WindowSize() const override { return {rows, columns}; }

  std::deque<int> keys;
  bool typedAhead = false;
  std::deque<int> typedLater;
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
  std::deque<std::vector<int>> pastes;
  // The window's size: 80 x 25, or 24 rows, or a larger window, which
  // Folio's screen follows.
  int rows = kScreenRows;
  int columns = kScreenColumns;
  // The sizes that the keys::kResized of the script bring, in turn.
  std::deque<TerminalSize> resizes;
};
