// The page list of one word: every page on which it stands as a whole word,
// written behind the word's echo as the pages are found, in the layout the
// options ask for.

#include <charconv>
#include <string>

#include "console/standard_io.h"
#include "indexer/indexer.h"

namespace {

// The number Folio shows for the page when its first line is at the top.
int PageNumber(int scanBlock, int scanPage) {
  return (scanBlock - 1) * kPagesPerBlock + scanPage + 1;
}

}  // namespace

PageListWriter::PageListWriter(const ListStyle& style, std::function<void(std::string_view)> write)
    : style_(style), write_(std::move(write)) {}

void PageListWriter::Add(int page) {
  if (!style_.ranges) {
    WriteEntry(page, page);
    return;
  }
  if (runFirst_ > 0 && page == runLast_ + 1) {
    runLast_ = page;
    return;
  }
  WriteRun();
  runFirst_ = page;
  runLast_ = page;
}

void PageListWriter::Finish() {
  WriteRun();
}

void PageListWriter::WriteRun() {
  if (runFirst_ <= 0) return;
  const int first = runFirst_;
  runFirst_ = 0;
  WriteEntry(first, runLast_);
}

void PageListWriter::WriteEntry(int first, int last) {
  // The default layout puts ", " before every page, the first one too,
  // right after the echo; the plain form has "WORD: 3, 17, 40". A long
  // list has a million entries: each is made in place, unless a style of
  // its own is asked for its runs.
  if (last > first &&
      (style_.rangeStyle.form != RangeForm::kFull || style_.rangeStyle.dash != "-")) {
    WriteStyledRun(!style_.plain || entries_ > 0 ? ", " : " ", first, last);
    return;
  }
  char entry[32];
  char* end = entry;
  if (!style_.plain || entries_ > 0) *end++ = ',';
  *end++ = ' ';
  end = std::to_chars(end, entry + sizeof entry, first).ptr;
  if (last > first) {
    *end++ = '-';
    end = std::to_chars(end, entry + sizeof entry, last).ptr;
  }
  write_(std::string_view(entry, static_cast<size_t>(end - entry)));
  ++entries_;
}

void PageListWriter::WriteStyledRun(std::string_view before, int first, int last) {
  std::string styled(before);
  AppendRange(styled, first, last, style_.rangeStyle);
  write_(styled);
  ++entries_;
}

void WritePageList(Indexer& indexer, Console& console) {
  PageListWriter list(indexer.style, [&](std::string_view text) { WriteText(console, text); });
  indexer.scanBlock = 1;
  indexer.scanPage = 0;
  while (FindNextPage(indexer.text, console.files, indexer.indexWord, indexer.scanBlock,
                      indexer.scanPage, indexer.matchCase, indexer.literalMarks)) {
    list.Add(PageNumber(indexer.scanBlock, indexer.scanPage));
    // The next search starts on the following page, so a page holding the
    // word many times is listed once; page 10 means page 0 of the next
    // block to the scan.
    ++indexer.scanPage;
    indexer.progress.Update(indexer.wordsDone,
                            ScannedPercent(indexer.scanBlock - 1, indexer.text.lastBlock));
  }
  list.Finish();
}

std::vector<int64_t> FindIndexWordPages(Indexer& indexer, Console& console) {
  std::vector<int64_t> pages;
  indexer.scanBlock = 1;
  indexer.scanPage = 0;
  while (FindNextPage(indexer.text, console.files, indexer.indexWord, indexer.scanBlock,
                      indexer.scanPage, indexer.matchCase, indexer.literalMarks)) {
    pages.push_back(PageNumber(indexer.scanBlock, indexer.scanPage));
    ++indexer.scanPage;
  }
  return pages;
}

int ScannedPercent(int64_t done, int64_t total) {
  if (total <= 0 || done >= total) return 100;
  if (done <= 0) return 0;
  return static_cast<int>(done * 100 / total);
}
