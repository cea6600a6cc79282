// The two prompts on row 25: the scan prompt (S, s) takes the text for the
// forward scan, the page-number prompt (Enter, a digit) a page to jump to,
// or, left empty, takes the most recent position back. Each reads its own
// keys until Enter or Esc; Esc ends only the prompt.

#include <cstdint>
#include <string>
#include <string_view>

#include "console/key_decoder.h"
#include "console/pattern_search.h"
#include "pager/pager.h"

namespace {

constexpr int kScanFieldColumn = 12;
constexpr int kScanFieldLength = 40;
constexpr int kScanLineLength = 75;  // the label and 64 blanks
constexpr uint8_t kScanAttribute = 7;
constexpr int kNumberFieldLength = 4;
constexpr uint8_t kNumberAttribute = 15;

// A fixed-length field edited key by key and written whole after every
// change. Once it is full, a further character replaces the last one.
struct Field {
  std::string text;
  int count = 0;
  int column;
  uint8_t attribute;

  Field(int length, int column, uint8_t attribute)
      : text(static_cast<size_t>(length), ' '), column(column), attribute(attribute) {}

  void Show(Console& console) const {
    PrintAt(console.screen, text, kStatusRow, column, attribute);
  }
  void Put(Console& console, char character) {
    if (count < static_cast<int>(text.size())) ++count;
    text[static_cast<size_t>(count - 1)] = character;
    Show(console);
  }
  // Blanks the last character typed; on an empty field nothing changes.
  void Backspace(Console& console) {
    if (count == 0) count = 1;
    text[static_cast<size_t>(count - 1)] = ' ';
    Show(console);
    --count;
  }
};

}  // namespace

void ScanPrompt(Pager& pager, Console& console, int key) {
  pager.ignoreCase = key == 's';
  std::string line = pager.ignoreCase ? "scan for : " : "Scan For : ";
  line.resize(kScanLineLength, ' ');

  MoveCursor(console.screen, kStatusRow, kScanFieldColumn);
  PrintAt(console.screen, line, kStatusRow, 1, kScanAttribute);

  Field field(kScanFieldLength, kScanFieldColumn, kScanAttribute);
  int next;
  for (;;) {
    next = ReadKey(console);
    if (next == keys::kEnter || next == keys::kEsc) break;
    if (next >= 32 && next <= 126) {
      field.Put(console, static_cast<char>(next));
    } else if (next == keys::kBackspace) {
      field.Backspace(console);
    }
  }

  // What was typed becomes the scan text even after Esc, so Repeat can
  // still scan for it.
  pager.scanText = std::string(TrimBlanks(field.text));
  if (next == keys::kEnter && !pager.scanText.empty()) {
    // Recorded before the scan, whether or not it finds anything.
    RecordPosition(pager.history, pager.view);
    ScanForward(pager.text, console, pager.scanText, pager.ignoreCase, pager.view,
                pager.highlightRow, pager.leftColumn);
  } else {
    PrintAt(console.screen, pager.statusText, kStatusRow, 1, kStatusAttribute);
  }
}

void PageNumberPrompt(Pager& pager, Console& console, int key) {
  Field field(kNumberFieldLength, kPageNumberColumn, kNumberAttribute);
  field.Show(console);

  // The key that opened the prompt is its first key.
  for (int next = key; next != keys::kEnter; next = ReadKey(console)) {
    if (next == keys::kEsc) return;
    if (next >= '0' && next <= '9') {
      field.Put(console, static_cast<char>(next));
    } else if (next == keys::kBackspace) {
      field.Backspace(console);
    }
  }

  ViewPosition& view = pager.view;
  auto number = static_cast<int16_t>(ParseNumber(field.text));
  if (number > 0) {
    RecordPosition(pager.history, view);
    int32_t firstLine = (int32_t{number} - 1) * kLinesPerPage;
    view.block = firstLine / kLinesPerBlock + 1;
    view.page = (firstLine % kLinesPerBlock) / kLinesPerPage;
    // A page past the end of the book is cut back to the last page.
    if (view.block > pager.text.lastBlock) {
      view.block = pager.text.lastBlock;
      view.page = pager.text.lastPage;
    } else if (view.block == pager.text.lastBlock && view.page > pager.text.lastPage) {
      view.page = pager.text.lastPage;
    }
    view.line = 0;
  } else if (!pager.history.Empty()) {
    // Enter alone is the Back command.
    PopPosition(pager.history);
    view = pager.history.entries[kTransferEntry];
  }
  // The block is loaded again even when nothing changed.
  LoadBlock(pager.text, console, kFolioStore, view.block);
}
