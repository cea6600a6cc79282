// The position history: a stack of 50 positions behind a transfer slot.
// The jump commands record where they leave from; Enter on an empty page
// number takes the most recent one back.

#include <algorithm>

#include "pager/pager.h"

void PushPosition(PositionHistory& history) {
  // The oldest position falls off the end; the transfer slot and the most
  // recent position are then equal.
  std::copy_backward(history.stack.begin(), history.stack.end() - 1, history.stack.end());
  history.stack.front() = history.transfer;
}

void PopPosition(PositionHistory& history) {
  // The oldest position is not cleared: once the stack has been full, it
  // is copied down again at every pop, so the history never runs empty
  // again.
  history.transfer = history.stack.front();
  std::copy(history.stack.begin() + 1, history.stack.end(), history.stack.begin());
}

void RecordPosition(PositionHistory& history, const ViewPosition& view) {
  history.transfer = view;
  PushPosition(history);
}
