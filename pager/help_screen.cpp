// The help screen (F1, h, H): every key and what it does, and what the text
// is: its name, encoding, lines, pages and whether an index file is in use.
// It takes the whole screen but row 24, which a terminal of 24 rows does
// not show; any key returns to the view, which the loop then repaints.

#include <string>
#include <string_view>

#include "console/key_decoder.h"
#include "console/messages.h"
#include "pager/key_list.h"
#include "pager/pager.h"
#include "text/unicode.h"

namespace {

constexpr uint8_t kHelpAttribute = 7;      // light grey on black
constexpr uint8_t kHeadingAttribute = 15;  // bright white on black
constexpr int kKeyColumn = 2;
constexpr int kMeaningColumn = 24;
constexpr int kFactColumn = 13;
constexpr int kFirstFactRow = 19;
constexpr int kReturnRow = 25;

// 1234567 as "1,234,567", as the README writes numbers.
std::string Grouped(int64_t number) {
  const std::string digits = std::to_string(number);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(digits[i]);
  }
  return grouped;
}

// The longest start of a UTF-8 text that takes at most columns cells, so
// that a long name stays on its row.
std::string Fitted(const std::string& text, int columns) {
  size_t pos = 0;
  int used = 0;
  while (pos < text.size()) {
    const Decoded character = DecodeUtf8(text.data() + pos, text.size() - pos);
    const int width = character.code == kBadByte ? 1 : CharacterWidth(character.code);
    if (used + width > columns) break;
    used += width;
    pos += character.length;
  }
  return text.substr(0, pos);
}

void Fact(Console& console, int row, std::string_view label, const std::string& value) {
  PrintAt(console.screen, label, row, kKeyColumn, kHeadingAttribute);
  // Names are shown as UTF-8, with their control characters made visible.
  PrintTextAt(console.screen, Fitted(value, kScreenColumns - kFactColumn),
              EncodingFor(EncodingKind::kUtf8), row, kFactColumn, kHelpAttribute);
}

}  // namespace

void ShowHelp(Pager& pager, Console& console) {
  PagedText& text = pager.text;
  TextScreen& screen = console.screen;
  ClearScreen(screen);
  PrintAt(screen, "Folio: the keys", 1, kKeyColumn, kHeadingAttribute);
  int row = 2;
  for (const KeyRow& key : FolioKeys()) {
    PrintAt(screen, key.keys, row, kKeyColumn, kHeadingAttribute);
    PrintAt(screen, key.meaning, row, kMeaningColumn, kHelpAttribute);
    ++row;
  }

  std::string lines = Grouped(LineTotal(text, console.files));
  if (pager.arriving != nullptr && !pager.arriving->Ended()) lines += " so far, more arriving";
  if (pager.arriving != nullptr && !pager.arriving->failure().empty()) {
    lines += " (the rest was lost: " + pager.arriving->failure() + ")";
  }
  const int pages = (text.lastBlock - 1) * kPagesPerBlock + text.lastPage + 1;
  Fact(console, kFirstFactRow, "Text", ShowableName(pager.textName));
  Fact(console, kFirstFactRow + 1, "Encoding", std::string(EncodingName(text.encoding)));
  Fact(console, kFirstFactRow + 2, "Lines", lines);
  Fact(console, kFirstFactRow + 3, "Pages", Grouped(pages));
  Fact(console, kFirstFactRow + 4, "Index file",
       pager.indexInUse ? ShowableName(text.indexFileName) + ", in use" : std::string("none"));
  PrintAt(screen, "Press any key to return to the text.", kReturnRow, kKeyColumn, kHelpAttribute);
  MoveCursor(screen, kReturnRow, 1);

  // A paste is no key.
  while (ReadKey(console) == keys::kPaste) {
  }
}
