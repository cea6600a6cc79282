// The pager's screen: rows 1 to 24 are a window onto the line buffer, row
// 25 the status line with the page number at its right end. It is painted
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
  return (view.block - 1) * kPagesPerBlock + view.page + 1 + (view.line + 14) / kLinesPerPage;
}

void DrawScreen(Pager& pager, Console& console) {
  TextScreen& screen = console.screen;
  const LineBuffer& buffer = pager.text.lineBuffer;
  const ViewPosition& view = pager.view;

  // The window takes 24 consecutive rows of the buffer, so the never
  // written row 24 of a page shows as the empty row of a page break.
  const TextEncoding& encoding = pager.text.Encoding();
  const TextLayout layout{pager.leftColumn, pager.tabStop};
  // CP437 rows are copied as they are, unless tabs are to be blanks.
  const bool byRow = encoding.IsUnicode() || pager.tabStop > 0;
  if (byRow) {
    for (int k = 0; k < kWindowRows; ++k) {
      const int row = view.page * kRowsPerPage + view.line + k;
      ShowTextRow(screen, k + 1, buffer.RowText(row / kRowsPerPage, row % kRowsPerPage), encoding,
                  layout, kTextAttribute);
    }
  } else {
    MoveCursor(screen, 1, 1);
    ShowWindow(screen, buffer.Row(view.page, view.line), kRowLength, kWindowRows, pager.leftColumn,
               kScreenColumns, kTextAttribute);
  }

  pager.pageNumberText = std::to_string(PageNumber(view));
  PrintAt(screen, pager.statusText, kStatusRow, 1, kStatusAttribute);
  const StatusMessage& message = pager.statusMessage;
  if (!message.text.empty()) {
    PrintAt(screen, std::string(kStatusMessageColumns, ' '), kStatusRow, 1, kStatusAttribute);
    PrintTextAt(screen, message.text, message.utf8 ? EncodingFor(EncodingKind::kUtf8) : encoding,
                kStatusRow, 1, kStatusAttribute);
  }
  PrintAt(screen, pager.pageNumberText, kStatusRow, kPageNumberColumn, kPageNumberAttribute);

  if (pager.highlightRow > 0) {
    if (byRow) {
      ShowTextRow(screen, pager.highlightRow, buffer.RowText(view.page, pager.highlightRow - 1),
                  encoding, layout, kFoundAttribute);
    } else {
      MoveCursor(screen, pager.highlightRow, 1);
      ShowWindow(screen, buffer.Row(view.page, pager.highlightRow - 1), kRowLength, 1,
                 pager.leftColumn, kScreenColumns, kFoundAttribute);
    }
    // Drawn once: the loop clears it after the next key, and until then the
    // scan goes on from the row after it.
    pager.highlightRow = -pager.highlightRow;
  }

  MoveCursor(screen, kStatusRow, kPageNumberColumn);
}
