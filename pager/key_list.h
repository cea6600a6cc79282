#pragma once
// Folio's keys, listed once. Each row of the list holds keys of one
// purpose: their codes, the verbs they call, and the words that the help
// screen and --help say of them. The command loop, the help screen and
// --help are all made from it, so a new key is one row here and one verb.

#include <string_view>
#include <vector>

#include "pager/pager.h"

// The code of a letter typed with Ctrl, as the terminal sends it: the
// letter's place in the alphabet (Ctrl+B is 2).
constexpr int CtrlKey(char letter) {
  return letter & 0x1f;
}

// A verb as a key calls it. Most verbs take the pager and the console; the
// prompts also take the key that opened them, which is their first key.
// The constructors are implicit so that a row names its verbs plainly.
class Verb {
 public:
  constexpr Verb(void (*run)(Pager&, Console&)) : run_(run) {}
  constexpr Verb(void (*runWithKey)(Pager&, Console&, int key)) : runWithKey_(runWithKey) {}

  void operator()(Pager& pager, Console& console, int key) const {
    if (runWithKey_ != nullptr) {
      runWithKey_(pager, console, key);
    } else {
      run_(pager, console);
    }
  }
  bool operator==(const Verb&) const = default;

 private:
  void (*run_)(Pager&, Console&) = nullptr;
  void (*runWithKey_)(Pager&, Console&, int key) = nullptr;
};

// The keys that call one verb, by the codes that ReadKey gives for them.
struct KeyBinding {
  std::vector<int> codes;
  Verb verb;
};

// One row of the key list: keys of one purpose, which the help screen
// shows on one of its rows.
struct KeyRow {
  std::vector<KeyBinding> bindings;
  // The row of the help screen: the keys as it names them, and what they
  // do.
  std::string_view keys;
  std::string_view meaning;
  // What the paragraph on the keys in --help says of them: the keys as it
  // names them, which a line break never splits, and the words after
  // them. Both are empty for keys that --help leaves to the help screen.
  std::string_view noteKeys = {};
  std::string_view note = {};
};

// Every key of Folio, in the order of the README and folio(1), in which
// the help screen shows them.
const std::vector<KeyRow>& FolioKeys();

// The binding of a key, or null for a key that has no command.
const KeyBinding* BindingOf(int key);
