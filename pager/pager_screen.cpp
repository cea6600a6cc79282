// The pager's screen: rows 1 to 24 are a window onto consecutive lines of
// the line buffer, row 25 the status line with the page number at its right end. It is painted
// whole before every key, so a command only has to change the position
// values.

#include <string>

#include "console/messages.h"
#include "pager/pager.h"

namespace {

constexpr int kWindowRows = 24;
constexpr uint8_t kTextAttribute = 23;   // white on blue
constexpr uint8_t kFoundAttribute = 31;  // bright white on blue
// The status line covers columns 1 to 79.
constexpr int kStatusLength = 79;

}  // namespace

std::string BuildStatusText(bool fromPipe, const std::string& pipeName) {
  // The four arrow glyphs of code page 437: up, down, left, right.
  std::string status = "\x18 \x19 \x1b \x1a";
  if (!fromPipe) {
    status += " PgUp, PgDn, Home, End, Pg #, [A]lign, [S]can, [R]epeat, ESC=End        ";
    return status;
  }
  // A text from a pipe has no file to go by: the status line names it, and
  // the help, which lists the keys left out here. The line is written as
  // code page 437 bytes, so a pipe's name shows every byte above ASCII as
  // "?".
  status += " PgUp, PgDn, Home, End, [S]can, F1=Help, q=End  ";
  const int room = kStatusMessageColumns - static_cast<int>(status.size());
  status += pipeName.empty() ? std::string(kStandardInputName)
                             : FittedName(ShowableName(pipeName, TerminalCharset::kOther), room);
  status.resize(kStatusLength, ' ');
  return status;
}

int PageNumber(const ViewPosition& view) {
  // From line 10 on, more of the next page than of this one is on screen.
  return (view.block - 1) * kPagesPerBlock + view.pageGroup + 1 + (view.row + 14) / kLinesPerPage;
}

BufferRow WindowRow(const ViewPosition& view, int k) {
  const int line = view.pageGroup * kLinesPerPage + view.row + k;
  return {line / kLinesPerPage, line % kLinesPerPage};
}

namespace {

// Draws screen row k + 1 of the window from its row of the buffer, with
// the page-break mark when the row is the last line of a page and the line
// after it is shown too (a break at the bottom edge of the window needs no
// mark: the status line is there).
void DrawWindowRow(Pager& pager, Console& console, int k, uint8_t attribute) {
  TextScreen& screen = console.screen;
  const LineBuffer& buffer = pager.text.lineBuffer;
  const TextEncoding& encoding = pager.text.Encoding();
  const BufferRow from = WindowRow(pager.view, k);
  // CP437 rows are copied as they are, unless tabs are to be blanks.
  if (encoding.IsUnicode() || pager.tabStop > 0) {
    ShowTextRow(screen, k + 1, buffer.RowText(from.page, from.row), encoding,
                TextLayout{pager.leftColumn, pager.tabStop}, attribute);
  } else {
    MoveCursor(screen, k + 1, 1);
    ShowWindow(screen, buffer.Row(from.page, from.row), kRowLength, 1, pager.leftColumn,
               kScreenColumns, attribute);
  }
  if (from.row == kLinesPerPage - 1 && k + 1 < ScreenfulLines(console)) {
    PrintAt(screen, std::string(1, static_cast<char>(kPageBreakMark)), k + 1, kScreenColumns,
            attribute);
  }
}

}  // namespace

void DrawScreen(Pager& pager, Console& console) {
  TextScreen& screen = console.screen;
  const ViewPosition& view = pager.view;
  const TextEncoding& encoding = pager.text.Encoding();

  for (int k = 0; k < kWindowRows; ++k) DrawWindowRow(pager, console, k, kTextAttribute);

  pager.pageNumberText = std::to_string(PageNumber(view));
  PrintAt(screen, pager.statusText, kStatusRow, 1, kStatusAttribute);
  const StatusMessage& message = pager.statusMessage;
  if (!message.text.empty()) {
    PrintAt(screen, std::string(kStatusMessageColumns, ' '), kStatusRow, 1, kStatusAttribute);
    PrintTextAt(screen, message.text, message.utf8 ? EncodingFor(EncodingKind::kUtf8) : encoding,
                kStatusRow, 1, kStatusAttribute);
  }
  // A wrapped layout is marked in the blank column before the page number.
  if (pager.text.wrapWidth > 0) PrintAt(screen, "W", kStatusRow, kWrapMarkColumn, kStatusAttribute);
  PrintAt(screen, pager.pageNumberText, kStatusRow, kPageNumberColumn, kPageNumberAttribute);

  if (pager.highlightRow > 0) {
    DrawWindowRow(pager, console, pager.highlightRow - 1, kFoundAttribute);
    // Drawn once: the loop clears it after the next key, and until then the
    // scan goes on from the row after it.
    pager.highlightRow = -pager.highlightRow;
  }

  MoveCursor(screen, kStatusRow, kPageNumberColumn);
}
