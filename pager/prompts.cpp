// The two prompts on the status line: the scan prompt (S, s, /, ?) takes the text
// for the scan, the page-number prompt (Enter, a digit) a page to jump to,
// or, left empty, takes the most recent position back. Each reads its own
// keys until Enter or Esc; Esc ends only the prompt. A paste goes into the
// field whole, as if its characters had been typed.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_decoder.h"
#include "pager/pager.h"
#include "text/byte_search.h"

namespace {

constexpr int kScanFieldColumn = 12;
constexpr int kScanFieldLength = 40;
constexpr int kScanLineLength = 75;  // the label and 64 blanks
constexpr uint8_t kScanAttribute = 7;
constexpr int kNumberFieldLength = 4;
constexpr uint8_t kNumberAttribute = 15;

constexpr int kRefusedToneFrequency = 800;

// "Not found: " and the scan text, over the status line.
constexpr std::string_view kNotFound = "Not found: ";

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

  Field(int length, int atColumn, uint8_t shownIn, const TextEncoding& textEncoding)
      : characters(static_cast<size_t>(length), " "),
        column(atColumn),
        attribute(shownIn),
        encoding(textEncoding) {}

  std::string Text() const {
    std::string text;
    for (const std::string& character : characters) text += character;
    return text;
  }
  void Show(Console& console) const {
    PrintTextAt(console.screen, Text(), encoding, StatusRow(console), column, attribute);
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

// A character typed or pasted into the scan field.
void PutCharacter(Console& console, Field& field, int key) {
  std::string character;
  switch (TypedCharacter(console, key, character)) {
    case Typed::kCharacter:
      field.Put(console, character);
      break;
    case Typed::kRefused:
      // A character that the text cannot hold could never be found.
      Tone(console, kRefusedToneFrequency, 0);
      break;
    case Typed::kNotACharacter:
      break;
  }
}

// The label of the prompt each key opens: / is s, ? the same backwards.
std::string ScanLabel(int key) {
  switch (key) {
    case 'S':
      return "Scan For : ";
    case '?':
      return "scan back: ";
    default:
      return "scan for : ";
  }
}

}  // namespace

void RunScan(Pager& pager, Console& console, bool backward) {
  const bool found = backward
                         ? ScanBackward(pager.text, console.files, pager.scanText, pager.ignoreCase,
                                        pager.view, pager.highlightRow, pager.leftColumn)
                         : ScanForward(pager.text, console.files, pager.scanText, pager.ignoreCase,
                                       pager.view, pager.highlightRow, pager.leftColumn);
  LightScanText(pager);
  if (found) {
    BringFindIntoView(pager, console);
  } else {
    pager.statusMessage = {std::string(kNotFound) + pager.scanText};
  }
}

void ScanPrompt(Pager& pager, Console& console, int key) {
  pager.ignoreCase = key != 'S';
  pager.scanBackward = key == '?';
  std::string line = ScanLabel(key);
  line.resize(kScanLineLength, ' ');
  auto showLine = [&] {
    MoveCursor(console.screen, StatusRow(console), kScanFieldColumn);
    PrintAt(console.screen, line, StatusRow(console), 1, kScanAttribute);
  };
  showLine();

  Field field(kScanFieldLength, kScanFieldColumn, kScanAttribute, pager.text.Encoding());
  int next;
  for (;;) {
    next = ReadKeyOrResize(console);
    if (next == keys::kEnter || next == keys::kEsc) break;
    if (next == keys::kResized) {
      // The window changed its size: the screen follows it, and the
      // prompt stands on the new status line with what was typed.
      DrawScreen(pager, console);
      showLine();
      field.Show(console);
      continue;
    }
    if (next == keys::kPaste) {
      // Line ends and other controls in a paste are no part of a line of
      // the text; they neither end the prompt nor edit the field.
      for (int pasted : PastedKeys(console)) PutCharacter(console, field, pasted);
    } else if (next == keys::kBackspace) {
      field.Backspace(console);
    } else {
      PutCharacter(console, field, next);
    }
  }

  // What was typed becomes the scan text even after Esc, so Repeat can
  // still scan for it.
  pager.scanText = std::string(TrimBlanks(field.Text()));
  if (next == keys::kEnter && !pager.scanText.empty()) {
    // Recorded before the scan, whether or not it finds anything.
    RecordPosition(pager.history, pager.view);
    RunScan(pager, console, pager.scanBackward);
  } else {
    PrintAt(console.screen, pager.statusText, StatusRow(console), 1, kStatusAttribute);
  }
}

void PageNumberPrompt(Pager& pager, Console& console, int key) {
  // Four digits, as many as a book of 735 blocks needs; a longer book's
  // field holds its last page's number, moved left when that would pass
  // the last column.
  const int length =
      std::max(kNumberFieldLength, static_cast<int>(std::to_string(PageTotal(pager.text)).size()));
  Field field(length, PageNumberColumnFor(length), kNumberAttribute,
              EncodingFor(EncodingKind::kCp437));
  field.Show(console);

  // The key that opened the prompt is its first key.
  for (int next = key; next != keys::kEnter; next = ReadKeyOrResize(console)) {
    if (next == keys::kEsc) return;
    if (next == keys::kResized) {
      // As in the scan prompt: the screen follows the window, the field
      // with it.
      DrawScreen(pager, console);
      field.Show(console);
      continue;
    }
    if (next >= '0' && next <= '9') {
      field.Put(console, std::string(1, static_cast<char>(next)));
    } else if (next == keys::kBackspace) {
      field.Backspace(console);
    } else if (next == keys::kPaste) {
      for (int pasted : PastedKeys(console)) {
        if (pasted >= '0' && pasted <= '9')
          field.Put(console, std::string(1, static_cast<char>(pasted)));
      }
    }
  }

  ViewPosition& view = pager.view;
  const int32_t number = ParseNumber(field.Text());
  if (number > 0) {
    GoToPage(pager, console, number);
    return;
  }
  if (!pager.history.Empty()) {
    // Enter alone is the Back command.
    PopPosition(pager.history);
    view = pager.history.transfer;
  }
  // The block is loaded again even when nothing changed.
  LoadBlock(pager.text, console.files, view.block);
}

void GoToPage(Pager& pager, Console& console, int64_t number) {
  ViewPosition& view = pager.view;
  RecordPosition(pager.history, view);
  const int64_t firstLine = (std::max<int64_t>(number, 1) - 1) * kLinesPerPage;
  // A page past the end of the book is cut back to the last page.
  if (firstLine / kLinesPerBlock + 1 > pager.text.lastBlock) {
    view.block = pager.text.lastBlock;
    view.pageGroup = pager.text.lastPage;
  } else {
    view.block = static_cast<int>(firstLine / kLinesPerBlock) + 1;
    view.pageGroup = static_cast<int>((firstLine % kLinesPerBlock) / kLinesPerPage);
    if (view.block == pager.text.lastBlock && view.pageGroup > pager.text.lastPage) {
      view.pageGroup = pager.text.lastPage;
    }
  }
  view.row = 0;
  LoadBlock(pager.text, console.files, view.block);
}

void LightScanText(Pager& pager) {
  pager.lighting.finder = OccurrenceFinder(pager.scanText, pager.text.Encoding(), pager.ignoreCase);
  // A scan takes n and N back from the word list.
  pager.wordList.active = false;
}

void BringFindIntoView(Pager& pager, Console& console) {
  if (pager.highlightRow <= 0) return;
  const std::string_view row = WindowRowText(pager, console, pager.highlightRow - 1);
  const std::vector<ByteSpan> spans = pager.lighting.finder.FindAll(row);
  if (spans.empty()) return;
  const ColumnSpan columns = ColumnsOfBytes(row, pager.text.Encoding(), pager.tabStop,
                                            spans.front().start, spans.front().end);
  if (columns.last < columns.first) return;
  int& left = pager.leftColumn;
  const int width = console.screen.columns;
  while (columns.last > int64_t{left} + width - 1 && left <= kMaxLeftColumn - kColumnStep) {
    left += kColumnStep;
  }
  while (columns.first < left && left > kColumnStep) left -= kColumnStep;
}
