/*
 * Prints start-up messages and single marks into the screen's cells in one attribute, calling
 * ShowProgress after each.
 */
#include "console/table_marks.h"

#include <string_view>

#include "console/text_screen.h"

namespace {

constexpr uint8_t kMessageAttribute = 7;
constexpr int kInvalidRow = 24;

void ShowMessage(Console& console, std::string_view message, int row) {
  PrintAt(console.screen, message, row, 1, kMessageAttribute);
  ShowProgress(console);
}

}  // namespace

void ShowReadingIndex(Console& console) {
  ShowMessage(console, "Reading Page Index, Please wait ...", kTableMessageRow);
}

void ShowInvalidIndex(Console& console) {
  ShowMessage(console, "Invalid Page Index File ...", kInvalidRow);
}

void ShowBuildingIndex(Console& console) {
  // With its final blank the text fills columns 1 to 37, which also covers the 35 characters of
  // the reading message.
  ShowMessage(console, "Building Page Index, Please wait ... ", kTableMessageRow);
}

void ShowSpinnerMark(Console& console, char mark, int row, int column) {
  PrintAt(console.screen, std::string_view(&mark, 1), row, column, kMessageAttribute);
  ShowProgress(console);
}
