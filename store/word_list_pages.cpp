// The page lists of every word of a list from one walk over the text's
// blocks, the same lists that the word-by-word page test (PagesOf) gives.
//
// That test comes down to two facts about every block b and word w (see
// indexer/one_pass.h, which the indexer's own one pass rests on): the pages
// of b with a row that holds w by the row test, and whether the file pass
// picks b, that is whether one of b's 4,096-byte windows with its carried
// tail holds w (for a phrase, w or its part before its first blank). Block
// 1 is always tested, and a block is tested without the file pass when the
// search goes on from page 9 of the block before it. The walk tests each
// row once for the whole list, through the pairs filter of the lights; the
// file pass's fact it proves from the very bytes of the row: an occurrence
// whose bytes are the text's own, inside one window, is what the window
// test looks for. A word whose block the walk cannot so prove (an
// occurrence in the blanks that pad a row, in the zero row under a page, or
// across a window's edge) is searched word by word, as before.

#include <bitset>
#include <optional>
#include <string>
#include <utility>

#include "store/word_list_lights.h"
#include "text/byte_search.h"

namespace {

constexpr int kLastTextRow = kLinesPerPage - 1;

}  // namespace

// The raw bytes of one block, read only when an occurrence needs them.
class BlockBytes {
 public:
  BlockBytes(PagedText& text, FilePrimitives& files, int block)
      : text_(text), files_(files), block_(block) {}
  // The bytes from start to end of the text, or nothing where the block
  // could not be read whole.
  std::optional<std::string_view> Bytes() {
    if (!read_) Read();
    if (failed_) return std::nullopt;
    return std::string_view(bytes_);
  }
  int64_t Start() const { return text_.blockTable[static_cast<size_t>(block_)]; }

 private:
  void Read() {
    read_ = true;
    const int64_t end = text_.blockTable[static_cast<size_t>(block_) + 1];
    bytes_.assign(static_cast<size_t>(end - Start()), '\0');
    if (bytes_.empty()) return;
    const size_t got =
        files_.ReadBytesAt(text_.textFile.get(), bytes_.data(), bytes_.size(), Start());
    failed_ = got != bytes_.size() || files_.FileError();
  }

  PagedText& text_;
  FilePrimitives& files_;
  int block_;
  bool read_ = false;
  bool failed_ = false;
  std::string bytes_;
};

namespace {

// Whether the file pass sees an occurrence of length bytes at byte offset
// (from the block's start): it must lie inside one window with the tail
// carried in front of it.
bool InOneWindow(int64_t offset, int64_t length, int64_t tail) {
  const int64_t window = (offset + length - 1) / kChunkSize;
  return window == 0 || offset >= window * kChunkSize - tail;
}

}  // namespace

bool WordListLights::SeenByFilePass(const LineBuffer& rows, int page, int row, size_t start,
                                    size_t length, size_t word, BlockBytes& block) const {
  if (row > kLastTextRow || length == 0) return false;
  const size_t line = static_cast<size_t>(page) * kLinesPerPage + static_cast<size_t>(row);
  const int64_t rowStart = rows.lineStarts[line];
  if (rowStart < 0) return false;
  const int64_t offset = rowStart + static_cast<int64_t>(start) - block.Start();
  const std::optional<std::string_view> bytes = block.Bytes();
  if (!bytes || offset < 0 || offset + static_cast<int64_t>(length) > std::ssize(*bytes))
    return false;
  // The occurrence's bytes are the text's own, not the blanks that pad a
  // row or a line end's.
  const std::string_view text = bytes->substr(static_cast<size_t>(offset), length);
  if (text != rows.RowText(page, row).substr(start, length)) return false;
  int64_t tail = kCarriedTail;
  if (encoding_->IsUnicode()) {
    const size_t characters = characters_[word].codes.size();
    if (characters > static_cast<size_t>(kRowLength)) return false;
    tail = static_cast<int64_t>(characters) * (rows.WideRows() ? 4 : 1);
  }
  return InOneWindow(offset, static_cast<int64_t>(length), tail);
}

bool WordListLights::PhraseStartSeen(const LineBuffer& rows, int page, int row,
                                     const RowOccurrence& split, size_t word,
                                     BlockBytes& block) const {
  // The window test looks for the phrase's part before its first blank,
  // which a row it ends need not hold whole (a wrapped line may cut it);
  // in a Unicode text its bytes are not the word's, and the walk leaves
  // the question to the word-by-word search.
  if (encoding_->IsUnicode()) return false;
  const std::string_view phrase = words_[word].searched;
  const std::string_view firstPart = phrase.substr(0, phrase.find(' '));
  if (split.length < firstPart.size()) return false;
  const std::string_view held = rows.RowText(page, row).substr(split.start, firstPart.size());
  const int found =
      matchCase_ ? FindPattern(1, held, firstPart) : FindPatternNoCase(1, held, firstPart);
  return found == 1 && SeenByFilePass(rows, page, row, split.start, firstPart.size(), word, block);
}

std::vector<std::vector<int64_t>> WordListLights::PagesOfEvery(
    PagedText& text, FilePrimitives& files, const std::function<void()>& eachBlock) const {
  // The walk reports what the word-by-word search it stands for reports:
  // the scan's message, and its spinner turning block after block.
  text.Events().WorkStarted(StoreWork::kWordScan);
  text.Events().FilePassStarted(StoreWork::kWordScan);
  for (;;) {
    const int rebuilds = text.tableRebuilds;
    std::vector<std::vector<int64_t>> pages = WalkPages(text, files, eachBlock);
    // A block loaded showed the table from the index file to be another
    // text's: the table is rebuilt, and the walk goes by the new one.
    if (text.tableRebuilds == rebuilds) return pages;
  }
}

// What the walk knows of each word: the pages of the block that hold it by
// the row test, whether the file pass surely picks the block, whether the
// search went on from page 9 of the block before, and whether the walk
// could not tell and the word is searched word by word.
struct ListWalk {
  explicit ListWalk(size_t count)
      : held(count), seen(count), goesOn(count), wordByWord(count), pages(count) {}
  void Hold(size_t word, int page) {
    if (held[word].none()) touched.push_back(word);
    held[word].set(static_cast<size_t>(page));
  }
  // Files the block's pages of the words it holds, and starts the next.
  void EndBlock(int block) {
    for (size_t w : touched) {
      if (block == 1 || seen[w] || goesOn[w]) {
        for (int p = 0; p < kPagesPerBlock; ++p) {
          if (held[w].test(static_cast<size_t>(p)))
            pages[w].push_back(static_cast<int64_t>(block - 1) * kPagesPerBlock + p + 1);
        }
      } else {
        wordByWord[w] = true;
      }
    }
    for (size_t w = 0; w < goesOn.size(); ++w) goesOn[w] = held[w].test(kPagesPerBlock - 1);
    for (size_t w : touched) {
      held[w].reset();
      seen[w] = false;
    }
    touched.clear();
  }

  std::vector<std::bitset<kPagesPerBlock>> held;
  std::vector<bool> seen;
  std::vector<bool> goesOn;
  std::vector<bool> wordByWord;
  std::vector<size_t> touched;
  std::vector<ListWordSpan> spans;
  std::vector<std::vector<int64_t>> pages;
};

void WordListLights::TestRow(const PagedText& text, int block, int page, int row, BlockBytes& bytes,
                             ListWalk& walk) const {
  const LineBuffer& rows = text.lineBuffer;
  walk.spans.clear();
  FindInRow(rows.RowText(page, row), walk.spans);
  for (const ListWordSpan& found : walk.spans) {
    walk.Hold(found.word, page);
    if (block > 1 && !walk.seen[found.word] &&
        SeenByFilePass(rows, page, row, found.span.start, found.span.end - found.span.start,
                       found.word, bytes)) {
      walk.seen[found.word] = true;
    }
  }
  if (row > kLastTextRow) return;
  // A phrase that ends the row at one of its blanks, or where a wrapped
  // line cuts a word, may run on into the rows after it.
  const size_t line = static_cast<size_t>(page) * kLinesPerPage + static_cast<size_t>(row);
  const PhraseRow first{rows.RowText(page, row), rows.rowGoesOn[line], rows.rowGoesOn[line]};
  for (uint32_t w : phraseWords_) {
    const ListWord& listed = words_[w];
    if (!PhraseMayRunOn(first, listed.searched, !matchCase_)) continue;
    const std::vector<RowOccurrence> occurrences =
        OccurrencesInRow(text, page, row, listed.searched, matchCase_, listed.literals);
    if (occurrences.empty() || occurrences.back().nextLength == 0) continue;
    walk.Hold(w, page);
    if (block > 1 && !walk.seen[w] &&
        PhraseStartSeen(rows, page, row, occurrences.back(), w, bytes)) {
      walk.seen[w] = true;
    }
  }
}

std::vector<std::vector<int64_t>> WordListLights::WalkPages(
    PagedText& text, FilePrimitives& files, const std::function<void()>& eachBlock) const {
  ListWalk walk(words_.size());
  for (int b = 1; b <= text.lastBlock; ++b) {
    LoadBlock(text, files, b);
    BlockBytes bytes(text, files, b);
    for (int p = 0; p < kPagesPerBlock; ++p) {
      for (int r = 0; r < kRowsPerPage; ++r) TestRow(text, b, p, r, bytes, walk);
    }
    walk.EndBlock(b);
    StepSpinner(text, StoreWork::kWordScan, 1);
    if (eachBlock) eachBlock();
  }
  for (size_t w = 0; w < words_.size(); ++w) {
    if (walk.wordByWord[w]) walk.pages[w] = PagesOf(text, files, w);
  }
  return std::move(walk.pages);
}
