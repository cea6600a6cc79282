// The keys of a word list (--words): n and N through the pages that hold
// its words, and i, the list shown as an index of pages. The pages come
// from the indexer's own page test, found for every word in one walk over
// the text the first time one of these keys needs them rather than at start-up, so that the first
// screen shows as soon as it does without a list.

#include <algorithm>
#include <string>
#include <vector>

#include "console/key_decoder.h"
#include "console/messages.h"
#include "pager/pager.h"

namespace {

constexpr uint8_t kIndexAttribute = 7;     // light grey on black
constexpr uint8_t kHeadingAttribute = 15;  // bright white on black
constexpr uint8_t kCursorAttribute = 112;  // black on light grey
constexpr int kFirstWordRow = 3;

void CountPages(Pager& pager, Console& console) {
  WordListPlace& list = pager.wordList;
  if (list.counted) return;
  const WordListLights& words = pager.lighting.words;
  list.pages = words.PagesOfEvery(pager.text, console.files);
  list.counted = true;
  // The page test loaded other blocks: the view's is loaded again.
  LoadBlock(pager.text, console.files, pager.view.block);
}

// The pages that n and N step through: the chosen word's, or those of
// every word, each once.
std::vector<int64_t> SteppedPages(const WordListPlace& list) {
  if (list.chosen >= 0) return list.pages[static_cast<size_t>(list.chosen)];
  std::vector<int64_t> all;
  for (const std::vector<int64_t>& pages : list.pages)
    all.insert(all.end(), pages.begin(), pages.end());
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  return all;
}

// The word that a page holds: the chosen one, or the first of the list.
size_t WordOnPage(const WordListPlace& list, int64_t page) {
  if (list.chosen >= 0) return static_cast<size_t>(list.chosen);
  for (size_t w = 0; w < list.pages.size(); ++w) {
    if (std::binary_search(list.pages[w].begin(), list.pages[w].end(), page)) return w;
  }
  return 0;
}

// The page list as the indexer writes it in its plain form: the numbers
// apart by ", ".
std::string PageListText(const std::vector<int64_t>& pages) {
  std::string text;
  for (int64_t page : pages) {
    if (!text.empty()) text += ", ";
    text += std::to_string(page);
  }
  return text;
}

void GoToHit(Pager& pager, Console& console, const std::vector<int64_t>& pages, size_t hit) {
  const int64_t page = pages[hit];
  GoToPage(pager, console, page);
  const std::string& word = pager.lighting.words.Words()[WordOnPage(pager.wordList, page)];
  pager.wordList.hit =
      word + ": hit " + std::to_string(hit + 1) + " of " + std::to_string(pages.size());
  pager.wordList.hitView = pager.view;
  // On a terminal 80 columns wide the status line has no room past the
  // page number: the hit is told as a message until the next key.
  if (console.screen.columns <= kScreenColumns) pager.statusMessage = {pager.wordList.hit, false};
}

// The index from the word at top on, shown words a screen, the cursor's
// word marked.
void DrawWordIndex(Pager& pager, Console& console, int top, int shown) {
  const WordListPlace& list = pager.wordList;
  const std::vector<std::string>& words = pager.lighting.words.Words();
  TextScreen& screen = console.screen;
  ClearScreen(screen);
  PrintAt(screen, "Folio: the word list", 1, 2, kHeadingAttribute);
  for (int k = 0; k < shown && top + k < static_cast<int>(words.size()); ++k) {
    const size_t w = static_cast<size_t>(top) + static_cast<size_t>(k);
    const std::string line = words[w] + ": " + PageListText(list.pages[w]);
    PrintTextAt(screen, FittedStart(line, kScreenColumns - 2), pager.text.Encoding(),
                kFirstWordRow + k, 2, top + k == list.cursor ? kCursorAttribute : kIndexAttribute);
  }
  PrintAt(screen, "Up, Down: a word; Enter: its first page; i or Esc: back to the text.",
          StatusRow(console), 2, kIndexAttribute);
}

}  // namespace

std::string_view HitShown(const Pager& pager) {
  const WordListPlace& list = pager.wordList;
  // A move, a scan (which takes n and N back) or the lighting turned off
  // makes the hit no longer what the reader sees.
  if (!list.active || !pager.lighting.on || pager.view != list.hitView) return {};
  return list.hit;
}

bool StepThroughWordList(Pager& pager, Console& console, bool backward) {
  if (!pager.wordList.active || pager.lighting.words.Empty()) return false;
  CountPages(pager, console);
  const std::vector<int64_t> pages = SteppedPages(pager.wordList);
  const int64_t here = PageNumber(pager.view);
  if (backward) {
    const auto before = std::lower_bound(pages.begin(), pages.end(), here);
    if (before != pages.begin())
      GoToHit(pager, console, pages, static_cast<size_t>(before - pages.begin() - 1));
  } else {
    const auto after = std::upper_bound(pages.begin(), pages.end(), here);
    if (after != pages.end())
      GoToHit(pager, console, pages, static_cast<size_t>(after - pages.begin()));
  }
  return true;
}

void ShowWordIndex(Pager& pager, Console& console) {
  if (pager.lighting.words.Empty()) return;
  CountPages(pager, console);
  WordListPlace& list = pager.wordList;
  const std::vector<std::string>& words = pager.lighting.words.Words();
  const int shown = std::max(1, ScreenfulLines(console) - kFirstWordRow);
  int top = 0;
  for (;;) {
    list.cursor = std::clamp(list.cursor, 0, static_cast<int>(words.size()) - 1);
    if (list.cursor < top) top = list.cursor;
    if (list.cursor >= top + shown) top = list.cursor - shown + 1;
    DrawWordIndex(pager, console, top, shown);
    const int key = ReadKey(console);
    if (key == keys::kUp) --list.cursor;
    if (key == keys::kDown) ++list.cursor;
    if (key == keys::kPgUp) list.cursor -= shown;
    if (key == keys::kPgDn) list.cursor += shown;
    if (key == keys::kEsc || key == 'i') return;
    if (key == keys::kEnter) {
      const std::vector<int64_t>& pages = list.pages[static_cast<size_t>(list.cursor)];
      if (pages.empty()) continue;
      list.chosen = list.cursor;
      list.active = true;
      GoToHit(pager, console, pages, 0);
      return;
    }
  }
}
