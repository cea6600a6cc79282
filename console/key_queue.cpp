/*
 * Keeps typed keys and pastes in one first-in, first-out queue; taking a paste moves its text into
 * lastPaste_, where the next paste taken replaces it.
 */
#include "console/key_queue.h"

#include <algorithm>
#include <utility>

#include "console/key_decoder.h"

void KeyQueue::Push(int key) {
  entries_.push_back({key, {}});
}

void KeyQueue::PushPaste(std::string text) {
  entries_.push_back({keys::kPaste, std::move(text)});
}

int KeyQueue::Take() {
  // The queue must not be empty: front() on an empty deque is undefined.
  Entry entry = std::move(entries_.front());
  entries_.pop_front();
  if (entry.key == keys::kPaste) lastPaste_ = std::move(entry.paste);
  return entry.key;
}

std::string KeyQueue::TakePaste() {
  std::string text = std::move(lastPaste_);
  lastPaste_.clear();
  return text;
}

void KeyQueue::DropTypedKeys() {
  std::erase_if(entries_, [](const Entry& entry) { return entry.key != keys::kPaste; });
}
