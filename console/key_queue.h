#pragma once
// The keys that the terminal has sent and the program has not yet taken,
// in the order they came. Nothing is lost for coming fast: ten Downs that
// arrive in one burst over ssh are ten keys, a page number and Enter sent
// at once are the number and Enter, and a word that an input method
// commits in one write is every one of its characters. Keys are dropped
// only when the program asks a question that keys typed before it must not
// answer (FlushKeyboard, before the save offer and the like).

#include <deque>
#include <string>

class KeyQueue {
 public:
  // A key as the decoder gives it (a character, or minus a scan code).
  void Push(int key);
  // A paste marked off by the terminal: one keys::kPaste, with its text.
  void PushPaste(std::string text);

  bool Empty() const { return entries_.empty(); }
  // The keys that wait, pastes counted once each.
  size_t Size() const { return entries_.size(); }
  // Takes the key that came first. For keys::kPaste its text is kept for
  // TakePaste.
  int Take();
  // The text of the paste that Take gave last; empty afterwards.
  std::string TakePaste();
  // Drops every key that waits except the pastes, which stay in their
  // order, each with its text: a paste is text, never a typed answer (the
  // save offer takes one for no).
  void DropTypedKeys();

 private:
  struct Entry {
    int key;
    std::string paste;  // the text, for keys::kPaste
  };
  std::deque<Entry> entries_;
  std::string lastPaste_;
};
