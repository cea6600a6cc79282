#pragma once
// Concord's screen while the paged text works: the messages of start-up and
// the table pass on row 25, the word scan's message and spinner on row 1.
// The cursor stays where the word loop left it.

#include "console/console.h"
#include "store/store_events.h"

class ConcordStoreScreen : public StoreEvents {
 public:
  explicit ConcordStoreScreen(Console& console) : console_(console) {}

  void EncodingChosen(EncodingKind encoding) override;
  void TableStarted() override;
  void IndexReading() override;
  void IndexInvalid() override;
  void WorkStarted(StoreWork work) override;
  void SpinnerTurned(StoreWork work, char mark) override;

 private:
  Console& console_;
};
