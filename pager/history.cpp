// The position history: a stack of 50 positions behind a transfer slot.
// The jump commands record where they leave from; Enter on an empty page
// number takes the most recent one back.

#include "pager/pager.h"

void PushPosition(PositionHistory& history) {
  // The oldest position falls off the end; entries 0 and 1 are then equal.
  for (int k = kHistoryDepth; k >= 1; --k) history.entries[k] = history.entries[k - 1];
}

void PopPosition(PositionHistory& history) {
  // Entry 50 is not cleared: once the stack has been full, its oldest
  // position is copied down again at every pop, so the history never runs
  // empty again.
  for (int k = 1; k <= kHistoryDepth; ++k) history.entries[k - 1] = history.entries[k];
}

void RecordPosition(PositionHistory& history, const ViewPosition& view) {
  history.entries[kTransferEntry] = view;
  PushPosition(history);
}
