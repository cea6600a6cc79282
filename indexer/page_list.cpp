// The page list of one word: every page on which it stands as a whole word,
// written behind the word's echo as the pages are found.

#include <string>

#include "console/standard_io.h"
#include "indexer/indexer.h"

namespace {

// The number Folio shows for the page when its first line is at the top.
int PageNumber(int scanBlock, int scanPage) {
  return (scanBlock - 1) * kPagesPerBlock + scanPage + 1;
}

}  // namespace

void WritePageList(Indexer& indexer, Console& console) {
  indexer.scanBlock = 1;
  indexer.scanPage = 0;
  while (
      FindNextPage(indexer.text, console, indexer.indexWord, indexer.scanBlock, indexer.scanPage)) {
    WriteText(console, ", " + std::to_string(PageNumber(indexer.scanBlock, indexer.scanPage)));
    // The next search starts on the following page, so a page holding the
    // word many times is listed once; page 10 means page 0 of the next
    // block to the scan.
    ++indexer.scanPage;
  }
}
