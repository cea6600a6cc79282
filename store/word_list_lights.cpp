// The pager's lights for the words of a list, found by the whole-word walk
// that the indexer's page test also takes.

#include "store/word_list_lights.h"

#include <algorithm>
#include <utility>

#include "store/whole_words.h"
#include "text/ascii.h"
#include "text/byte_search.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\0';
}

std::string_view Trimmed(std::string_view line) {
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  return line;
}

bool IsEnd(std::string_view word) {
  if (word.size() != 3) return false;
  return std::equal(word.begin(), word.end(), "END", [](char a, char b) {
    return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b;
  });
}

}  // namespace

std::string NormaliseWord(const std::string& word, const TextEncoding& encoding) {
  if (encoding.IsUnicode()) return std::string(TrimBlanks(word));
  std::string result;
  result.reserve(word.size());
  for (char c : word) result.push_back(AsciiUpper(c));
  return std::string(TrimBlanks(result));
}

std::vector<std::string> WordsOfList(std::string_view content) {
  if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
  std::vector<std::string> words;
  while (!content.empty()) {
    const size_t end = content.find_first_of("\r\n");
    const std::string_view word = Trimmed(content.substr(0, end));
    if (!word.empty()) words.emplace_back(word);
    if (end == std::string_view::npos) break;
    const bool crlf = content[end] == '\r' && end + 1 < content.size() && content[end + 1] == '\n';
    content.remove_prefix(end + (crlf ? 2 : 1));
  }
  if (!words.empty() && IsEnd(words.back())) words.pop_back();
  // A word listed twice is lit and counted once.
  std::vector<std::string> kept;
  for (std::string& word : words) {
    if (std::find(kept.begin(), kept.end(), word) == kept.end()) kept.push_back(std::move(word));
  }
  return kept;
}

WordListLights::WordListLights(std::vector<std::string> words, const TextEncoding& encoding,
                               bool matchCase)
    : shown_(words), words_(std::move(words)), encoding_(&encoding), matchCase_(matchCase) {
  // The words are searched as the indexer searches them: with
  // --match-case only trimmed, else normalised.
  for (std::string& word : words_) {
    if (!matchCase) word = NormaliseWord(word, encoding);
  }
  if (encoding.IsUnicode()) {
    for (const std::string& word : words_) {
      characters_.push_back(MakeCharacterPattern(word, encoding, !matchCase));
    }
  }
}

bool WordListLights::RowHolds(std::string_view row, size_t word) const {
  static const std::vector<size_t> kNoLiterals;
  bool holds = false;
  auto found = [&](size_t, size_t) {
    holds = true;
    return false;
  };
  if (encoding_->IsUnicode()) {
    ForEachWholeWordInCharacters(row, *encoding_, characters_[word], kNoLiterals, found);
  } else {
    ForEachWholeWordInRow(row, words_[word], matchCase_, kNoLiterals, found);
  }
  return holds;
}

std::vector<ListWordSpan> WordListLights::Spans(std::string_view row) const {
  static const std::vector<size_t> kNoLiterals;
  std::vector<ListWordSpan> spans;
  if (words_.empty() || row.empty()) return spans;
  for (size_t w = 0; w < words_.size(); ++w) {
    auto found = [&](size_t start, size_t end) {
      spans.push_back({{start, end}, w});
      return true;
    };
    if (encoding_->IsUnicode()) {
      ForEachWholeWordInCharacters(row, *encoding_, characters_[w], kNoLiterals, found);
    } else {
      ForEachWholeWordInRow(row, words_[w], matchCase_, kNoLiterals, found);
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
  while (FindNextPage(text, files, words_[word], block, page, matchCase_)) {
    pages.push_back(static_cast<int64_t>(block - 1) * kPagesPerBlock + page + 1);
    // A page holding the word many times is listed once.
    ++page;
  }
  return pages;
}
