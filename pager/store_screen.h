#pragma once
// Folio's screen while the paged text works: the messages of start-up, the
// table pass and the scans with their spinner on the status line (the
// cursor on the spinner), and the offer to save the index file.

#include "console/console.h"
#include "store/store_events.h"

class FolioStoreScreen : public StoreEvents {
 public:
  explicit FolioStoreScreen(Console& console) : console_(console) {}

  void EncodingChosen(EncodingKind encoding) override;
  void TableStarted() override;
  void IndexReading() override;
  void IndexInvalid() override;
  void WorkStarted(StoreWork work) override;
  void FilePassStarted(StoreWork work) override;
  void SpinnerTurned(StoreWork work, char mark) override;
  bool SaveWanted(int64_t indexBytes) override;
  void SaveFailed() override;

 private:
  Console& console_;
};
