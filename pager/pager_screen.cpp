// The pager's screen: every row but the last is a window onto consecutive
// lines of the text, the last row the status line with the page number at
// the end of its first 80 columns. It is painted whole before every key,
// so a command only has to change the position values.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "console/messages.h"
#include "pager/pager.h"
#include "pager/table_counting.h"

namespace {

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

// The spans of a window row to light: the occurrences of the scan text,
// the found line's first one more strongly. Another source of spans adds
// its own here.
// A phrase of the list may stand across the line end before or after the
// row: the rows next to it are given then (previous and next).
std::vector<LitSpan> RowLights(const Pager& pager, std::string_view row, bool foundRow,
                               std::string_view previous, std::string_view next) {
  std::vector<LitSpan> lit;
  const ScanLighting& lighting = pager.lighting;
  if (lighting.on && !lighting.finder.FindsNothing()) {
    for (const ByteSpan& span : lighting.finder.FindAll(row)) {
      const bool found = foundRow && lit.empty();
      lit.push_back({span.start, span.end, found ? Light::kFound : Light::kMatch});
    }
  }
  if (lighting.on && !lighting.words.Empty()) {
    // A listed word that overlaps an occurrence of the scan text is left
    // to the scan's light, which says more.
    const size_t scanSpans = lit.size();
    for (const ListWordSpan& word : lighting.words.Spans(row, previous, next)) {
      const bool overlaps = std::any_of(
          lit.begin(), lit.begin() + static_cast<ptrdiff_t>(scanSpans),
          [&](const LitSpan& s) { return word.span.start < s.end && s.start < word.span.end; });
      if (!overlaps) lit.push_back({word.span.start, word.span.end, Light::kMatch});
    }
    std::sort(lit.begin(), lit.end(),
              [](const LitSpan& a, const LitSpan& b) { return a.start < b.start; });
  }
  return lit;
}

// Draws screen row k + 1 of the window from its row of the text, with the
// page-break mark when the row is the last line of a page and the line
// after it is shown too (a break at the bottom edge of the window needs no
// mark: the status line is there).
void DrawWindowRow(Pager& pager, Console& console, int k, uint8_t attribute, bool foundRow) {
  TextScreen& screen = console.screen;
  // The rows next to it are copied before the row is taken: each may load
  // the rows below the buffer.
  std::string previous;
  std::string next;
  if (pager.lighting.on && pager.lighting.words.HoldsPhrases()) {
    previous = WindowRowText(pager, console, k - 1);
    next = WindowRowText(pager, console, k + 1);
  }
  const std::string_view row = WindowRowText(pager, console, k);
  const std::vector<LitSpan> lit = RowLights(pager, row, foundRow, previous, next);
  ShowTextRow(screen, k + 1, row, pager.text.Encoding(),
              TextLayout{pager.leftColumn, pager.tabStop}, attribute, lit);
  if (WindowRow(pager.view, k).row == kLinesPerPage - 1 && k + 1 < ScreenfulLines(console)) {
    const auto first = screen.cells.begin() + static_cast<ptrdiff_t>(k) * screen.columns;
    std::for_each(first, first + screen.columns, [](Cell& cell) { cell.underline = true; });
  }
}

// Past column 80 a wider status line tells the text's name, the page of
// the book and how far through the text the view is, each piece apart
// from the next. A piece that does not fit is left out: the name first,
// which may also be cut to what is left, then the share.
void DrawWideStatus(Pager& pager, Console& console) {
  const int room = console.screen.columns - kScreenColumns;
  if (room <= 0) return;
  constexpr int kGap = 3;
  constexpr int kShortestName = 8;
  // While the table is still counted, the pages are those counted so far
  // and the share is of the text counted.
  const bool counting = pager.text.tableCount.counting;
  const std::string share =
      counting
          ? "counting"
          : std::to_string(PercentThrough(pager, console, CountedLineTotal(pager, console))) + "%";
  // In the order they are kept; each is shown after a gap.
  std::vector<std::string> kept;
  int used = 0;
  const std::string hitShown(HitShown(pager));
  for (std::string piece : {hitShown,
                            "page " + Grouped(PageNumber(pager.view)) + " of " +
                                Grouped(PageTotal(pager.text)) + (counting ? "+" : ""),
                            share}) {
    // The hit of a word list comes first where it fits, and is left out
    // where it does not.
    const bool hit = !hitShown.empty() && kept.empty() && piece == hitShown;
    if (piece.empty()) continue;
    const int width = kGap + TextWidth(piece);
    if (used + width > room) {
      if (hit) continue;
      break;
    }
    kept.push_back(std::move(piece));
    used += width;
  }
  std::string status;
  if (room - used - kGap >= kShortestName) {
    status = std::string(kGap, ' ') + FittedName(ShowableName(pager.textName), room - used - kGap);
  }
  for (const std::string& piece : kept) status += std::string(kGap, ' ') + piece;
  const int statusRow = StatusRow(console);
  PrintAt(console.screen, std::string(static_cast<size_t>(room), ' '), statusRow,
          kScreenColumns + 1, kStatusAttribute);
  PrintTextAt(console.screen, status, EncodingFor(EncodingKind::kUtf8), statusRow,
              kScreenColumns + 1, kStatusAttribute);
}

}  // namespace

void DrawScreen(Pager& pager, Console& console) {
  FitScreenToWindow(console);
  TextScreen& screen = console.screen;
  const ViewPosition& view = pager.view;
  const TextEncoding& encoding = pager.text.Encoding();
  const int statusRow = StatusRow(console);

  for (int k = 0; k < WindowLines(console); ++k) {
    DrawWindowRow(pager, console, k, kTextAttribute, false);
  }

  pager.pageNumberText = std::to_string(PageNumber(view));
  PrintAt(screen, pager.statusText, statusRow, 1, kStatusAttribute);
  const StatusMessage& message = pager.statusMessage;
  if (!message.text.empty()) {
    PrintAt(screen, std::string(kStatusMessageColumns, ' '), statusRow, 1, kStatusAttribute);
    PrintTextAt(screen, message.text, message.utf8 ? EncodingFor(EncodingKind::kUtf8) : encoding,
                statusRow, 1, kStatusAttribute);
  }
  const int pageColumn = PageNumberColumnFor(static_cast<int>(pager.pageNumberText.size()));
  // A wrapped layout is marked in the blank column before the page number.
  if (pager.text.wrapWidth > 0) {
    PrintAt(screen, "W", statusRow, std::min(kWrapMarkColumn, pageColumn - 1), kStatusAttribute);
  }
  // A table still being counted is marked before that.
  if (pager.text.tableCount.counting) {
    PrintAt(screen, std::string(1, CountingMark(pager)), statusRow,
            std::min(kWrapMarkColumn, pageColumn - 1) - 1, kStatusAttribute);
  }
  PrintAt(screen, pager.pageNumberText, statusRow, pageColumn, kPageNumberAttribute);
  DrawWideStatus(pager, console);

  if (pager.highlightRow > 0) {
    DrawWindowRow(pager, console, pager.highlightRow - 1, kFoundAttribute, true);
    // Drawn once: the loop clears it after the next key, and until then the
    // scan goes on from the row after it.
    pager.highlightRow = -pager.highlightRow;
  }

  MoveCursor(screen, statusRow, kPageNumberColumn);
}
