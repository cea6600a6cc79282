/*
 * Turns the events of the paged text into messages and spinner marks on the console. The kind of
 * work picks the place: the table pass has its own row, and other work is shown on row 1.
 * EncodingChosen draws nothing and only records the encoding in the shared console.
 */
#include "indexer/store_screen.h"

#include <string_view>

#include "console/table_marks.h"
#include "console/text_screen.h"

namespace {

constexpr uint8_t kMessageAttribute = 7;
constexpr int kTableSpinnerColumn = 38;
constexpr int kScanRow = 1;
constexpr int kScanMessageColumn = 60;
constexpr int kScanSpinnerColumn = 75;

}  // namespace

void ConcordStoreScreen::EncodingChosen(EncodingKind encoding) {
  console_.textEncoding = encoding;
}

void ConcordStoreScreen::TableStarted() {
  ClearScreen(console_.screen);
}

void ConcordStoreScreen::IndexReading() {
  ShowReadingIndex(console_);
}

void ConcordStoreScreen::IndexInvalid() {
  ShowInvalidIndex(console_);
}

void ConcordStoreScreen::WorkStarted(StoreWork work) {
  if (work == StoreWork::kTablePass) {
    ShowBuildingIndex(console_);
  } else {
    // The message has 15 characters, its last a blank, so it fills columns 60 to 74 and the
    // spinner follows at 75.
    PrintAt(console_.screen, "Scanning . . . ", kScanRow, kScanMessageColumn, kMessageAttribute);
    ShowProgress(console_);
  }
}

void ConcordStoreScreen::SpinnerTurned(StoreWork work, char mark) {
  if (work == StoreWork::kTablePass) {
    ShowSpinnerMark(console_, mark, kTableMessageRow, kTableSpinnerColumn);
  } else {
    ShowSpinnerMark(console_, mark, kScanRow, kScanSpinnerColumn);
  }
}
