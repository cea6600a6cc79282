#include "pager/store_screen.h"

#include <string>
#include <string_view>

#include "console/table_marks.h"
#include "console/text_screen.h"
#include "pager/pager.h"

namespace {

constexpr uint8_t kMessageAttribute = 7;
constexpr int kInvalidRow = 24;
constexpr int kTableSpinnerColumn = 39;
constexpr int kScanSpinnerColumn = 16;
constexpr int kOfferCursorColumn = 75;
constexpr int kToneFrequency = 500;
constexpr int kToneTicks = 1;

// The scan's message covers the whole status line.
constexpr std::string_view kScanMessage =
    "Scanning . . .                                                                  ";
static_assert(kScanMessage.size() == kScreenColumns);

int SpinnerColumn(StoreWork work) {
  return work == StoreWork::kTablePass ? kTableSpinnerColumn : kScanSpinnerColumn;
}

}  // namespace

void FolioStoreScreen::EncodingChosen(EncodingKind encoding) {
  console_.textEncoding = encoding;
}

// The table's messages and the save offer are laid out for the PC's
// screen, which stands in the middle of a larger window until the view
// takes the whole window again.
void FolioStoreScreen::TableStarted() {
  UsePcScreen(console_);
  ClearScreen(console_.screen);
}

void FolioStoreScreen::IndexReading() {
  UsePcScreen(console_);
  ShowReadingIndex(console_);
}

void FolioStoreScreen::IndexInvalid() {
  MoveCursor(console_.screen, kInvalidRow, 1);
  ShowInvalidIndex(console_);
}

void FolioStoreScreen::WorkStarted(StoreWork work) {
  if (work == StoreWork::kTablePass) {
    ShowBuildingIndex(console_);
  } else {
    PrintAt(console_.screen, kScanMessage, console_.screen.rows, 1, kMessageAttribute);
    ShowProgress(console_);
  }
}

// The cursor waits on the spinner while the file is read.
void FolioStoreScreen::FilePassStarted(StoreWork work) {
  MoveCursor(console_.screen, console_.screen.rows, SpinnerColumn(work));
}

void FolioStoreScreen::SpinnerTurned(StoreWork work, char mark) {
  ShowSpinnerMark(console_, mark, console_.screen.rows, SpinnerColumn(work));
}

bool FolioStoreScreen::SaveWanted(int64_t indexBytes) {
  MoveCursor(console_.screen, console_.screen.rows, kOfferCursorColumn);
  Tone(console_, kToneFrequency, kToneTicks);
  PrintAt(console_.screen,
          "Save Index to disk for faster future loading (Y/N - only " + std::to_string(indexBytes) +
              " bytes) ?  ",
          console_.screen.rows, 1, kMessageAttribute);
  ShowProgress(console_);
  // The answer is a key pressed once the question shows: keys typed while
  // the table was built were meant for the text, and must not write a
  // file.
  FlushKeyboard(console_);
  const int key = ReadKey(console_);
  return key == 'Y' || key == 'y';
}

void FolioStoreScreen::SaveFailed() {
  Tone(console_, kToneFrequency, kToneTicks);
  // The message is shorter than the offer it replaces; the rest of the row
  // is blanked so that no tail of the question stands behind it.
  PrintAt(console_.screen, std::string(kScreenColumns, ' '), console_.screen.rows, 1,
          kMessageAttribute);
  PrintAt(console_.screen, "Error creating Index file.  Any key . . .", console_.screen.rows, 1,
          kMessageAttribute);
  ShowProgress(console_);
  // Only a key pressed once the message shows passes over it.
  FlushKeyboard(console_);
  ReadKey(console_);
}
