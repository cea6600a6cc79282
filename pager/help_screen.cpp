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

namespace {

constexpr uint8_t kHelpAttribute = 7;      // light grey on black
constexpr uint8_t kHeadingAttribute = 15;  // bright white on black
// The keys take columns 2 to 27 at most ("PgUp, PgDn, Ctrl+B, Ctrl+F"),
// two blanks keep them apart from what they do, which has the 51 columns
// from 30 to the end of the row.
constexpr int kKeyColumn = 2;
constexpr int kMeaningColumn = 30;
constexpr int kFactColumn = 13;
constexpr int kFirstFactRow = 19;
constexpr int kReturnRow = 25;

void Fact(Console& console, int row, std::string_view label, const std::string& value) {
  PrintAt(console.screen, label, row, kKeyColumn, kHeadingAttribute);
  // Names are shown as UTF-8, with their control characters made visible.
  PrintTextAt(console.screen, FittedStart(value, kScreenColumns - kFactColumn),
              EncodingFor(EncodingKind::kUtf8), row, kFactColumn, kHelpAttribute);
}

}  // namespace

void ShowHelp(Pager& pager, Console& console) {
  PagedText& text = pager.text;
  TextScreen& screen = console.screen;
  UsePcScreen(console);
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
  // Lines longer than a row are told beside the count; a wrapped layout
  // counts its rows.
  const std::string longLines = LongLinesFact(pager, console);
  if (!longLines.empty()) lines += " (" + longLines + ")";
  if (text.wrapWidth > 0) lines += " rows, wrapped at " + std::to_string(text.wrapWidth);
  Fact(console, kFirstFactRow, "Text", ShowableName(pager.textName));
  Fact(console, kFirstFactRow + 1, "Encoding", std::string(EncodingName(text.encoding)));
  Fact(console, kFirstFactRow + 2, "Lines", lines);
  Fact(console, kFirstFactRow + 3, "Pages", Grouped(PageTotal(text)));
  Fact(console, kFirstFactRow + 4, "Index file",
       pager.indexInUse ? ShowableName(text.indexFileName) + ", in use" : std::string("none"));
  PrintAt(screen, "Press any key to return to the text.", kReturnRow, kKeyColumn, kHelpAttribute);
  MoveCursor(screen, kReturnRow, 1);

  // A paste is no key.
  while (ReadKey(console) == keys::kPaste) {
  }
}
