// The pager's lights for the words of a list, found by the whole-word walk
// that the indexer's page test also takes.

#include "store/word_list_lights.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "store/whole_words.h"

WordListLights::WordListLights(WordList list, const TextEncoding& encoding, bool matchCase)
    : encoding_(&encoding), matchCase_(matchCase) {
  // A word listed twice is lit and counted once.
  for (size_t w = 0; w < list.words.size(); ++w) {
    if (std::find(shown_.begin(), shown_.end(), list.shown[w]) != shown_.end()) continue;
    shown_.push_back(std::move(list.shown[w]));
    words_.push_back(std::move(list.words[w]));
  }
  for (const ListWord& word : words_) {
    phrases_ = phrases_ || (word.holdable && HoldsInnerBlank(word.searched));
    if (encoding.IsUnicode()) {
      characters_.push_back(MakeCharacterPattern(word.searched, encoding, !matchCase));
    }
  }
}

bool WordListLights::RowHolds(std::string_view row, size_t word) const {
  const ListWord& listed = words_[word];
  if (!listed.holdable) return false;
  bool holds = false;
  auto found = [&](size_t, size_t) {
    holds = true;
    return false;
  };
  if (encoding_->IsUnicode()) {
    ForEachWholeWordInCharacters(row, *encoding_, characters_[word], listed.literals, found);
  } else {
    ForEachWholeWordInRow(row, listed.searched, matchCase_, listed.literals, found);
  }
  return holds;
}

std::vector<ListWordSpan> WordListLights::Spans(std::string_view row, std::string_view previous,
                                                std::string_view next) const {
  std::vector<ListWordSpan> spans;
  if (words_.empty() || row.empty()) return spans;
  for (size_t w = 0; w < words_.size(); ++w) {
    const ListWord& listed = words_[w];
    if (!listed.holdable || listed.searched.empty()) continue;
    auto found = [&](size_t start, size_t end) {
      spans.push_back({{start, end}, w});
      return true;
    };
    if (encoding_->IsUnicode()) {
      ForEachWholeWordInCharacters(row, *encoding_, characters_[w], listed.literals, found);
    } else {
      ForEachWholeWordInRow(row, listed.searched, matchCase_, listed.literals, found);
    }
    if (!phrases_ || !HoldsInnerBlank(listed.searched)) continue;
    // A phrase split at a line end, as the page test finds it: from this
    // row into the next, and from the row before into this one.
    if (!next.empty()) {
      const std::optional<PhraseSplit> split = PhraseSplitAcrossRows(
          row, next, *encoding_, listed.searched, !matchCase_, listed.literals);
      if (split) spans.push_back({{split->start, split->start + split->length}, w});
    }
    if (!previous.empty()) {
      const std::optional<PhraseSplit> split = PhraseSplitAcrossRows(
          previous, row, *encoding_, listed.searched, !matchCase_, listed.literals);
      if (split) {
        const size_t start = std::min(row.find_first_not_of(' '), row.size());
        spans.push_back({{start, start + split->nextLength}, w, /*continued=*/true});
      }
    }
  }
  std::sort(spans.begin(), spans.end(), [](const ListWordSpan& a, const ListWordSpan& b) {
    return a.span.start != b.span.start ? a.span.start < b.span.start : a.span.end > b.span.end;
  });
  return spans;
}

std::vector<int64_t> WordListLights::PagesOf(PagedText& text, FilePrimitives& files,
                                             size_t word) const {
  std::vector<int64_t> pages;
  int block = 1;
  int page = 0;
  const ListWord& listed = words_[word];
  if (!listed.holdable || listed.searched.empty()) return pages;
  while (FindNextPage(text, files, listed.searched, block, page, matchCase_, listed.literals)) {
    pages.push_back(static_cast<int64_t>(block - 1) * kPagesPerBlock + page + 1);
    // A page holding the word many times is listed once.
    ++page;
  }
  return pages;
}
