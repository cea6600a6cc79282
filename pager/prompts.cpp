// The two prompts on row 25: the scan prompt (S, s) takes the text for the
// forward scan, the page-number prompt (Enter, a digit) a page to jump to,
// or, left empty, takes the most recent position back. Each reads its own
// keys until Enter or Esc; Esc ends only the prompt.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

constexpr int kRefusedToneFrequency = 800;

// A field of a fixed number of characters, edited key by key and written
// whole after every change. Once it is full, a further character replaces
// the last one. Each character is kept as its bytes in the text's encoding
// (one byte in CP437), so the field's text compares with the text.
struct Field {
  std::vector<std::string> characters;
  int count = 0;
  int column;
  uint8_t attribute;
  const TextEncoding& encoding;

  Field(int length, int column, uint8_t attribute, const TextEncoding& encoding)
      : characters(static_cast<size_t>(length), " "),
        column(column),
        attribute(attribute),
        encoding(encoding) {}

  std::string Text() const {
    std::string text;
    for (const std::string& character : characters) text += character;
    return text;
  }
  void Show(Console& console) const {
    PrintTextAt(console.screen, Text(), encoding, kStatusRow, column, attribute);
  }
  void Put(Console& console, std::string character) {
    if (count < static_cast<int>(characters.size())) ++count;
    characters[static_cast<size_t>(count - 1)] = std::move(character);
    Show(console);
  }
  // Blanks the last character typed; on an empty field nothing changes.
  void Backspace(Console& console) {
    if (count == 0) count = 1;
    characters[static_cast<size_t>(count - 1)] = " ";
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

  Field field(kScanFieldLength, kScanFieldColumn, kScanAttribute, pager.text.Encoding());
  int next;
  std::string character;
  for (;;) {
    next = ReadKey(console);
    if (next == keys::kEnter || next == keys::kEsc) break;
    switch (TypedCharacter(console, next, character)) {
      case Typed::kCharacter:
        field.Put(console, character);
        break;
      case Typed::kRefused:
        // A character that the text cannot hold could never be found.
        Tone(console, kRefusedToneFrequency, 0);
        break;
      case Typed::kNotACharacter:
        if (next == keys::kBackspace) field.Backspace(console);
        break;
    }
  }

  // What was typed becomes the scan text even after Esc, so Repeat can
  // still scan for it.
  pager.scanText = std::string(TrimBlanks(field.Text()));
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
  Field field(kNumberFieldLength, kPageNumberColumn, kNumberAttribute,
              EncodingFor(EncodingKind::kCp437));
  field.Show(console);

  // The key that opened the prompt is its first key.
  for (int next = key; next != keys::kEnter; next = ReadKey(console)) {
    if (next == keys::kEsc) return;
    if (next >= '0' && next <= '9') {
      field.Put(console, std::string(1, static_cast<char>(next)));
    } else if (next == keys::kBackspace) {
      field.Backspace(console);
    }
  }

  ViewPosition& view = pager.view;
  auto number = static_cast<int16_t>(ParseNumber(field.Text()));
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
