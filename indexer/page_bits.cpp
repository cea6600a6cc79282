#include "indexer/page_bits.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <string>

#include "console/console.h"
#include "files/spill_file.h"
#include "store/paged_text.h"

namespace {

// The 64-bit words that hold a bit a page for that many blocks.
size_t BitWords(int64_t blocks) {
  return static_cast<size_t>((blocks * kPagesPerBlock + 63) / 64);
}

// A gap less one is written as its quotient by 2^k in ones and a zero,
// then its k low bits. A quotient of kMostOnes or more (a gap far longer
// than the word's mean) is written as kMostOnes ones, the length of the
// value in kLengthBits bits and the value itself.
constexpr unsigned kMostOnes = 16;
constexpr unsigned kLengthBits = 6;
// The parameter of the first gap, which no mean gap tells yet.
constexpr unsigned kFirstParameter = 4;

// The parameter that suits a word found count times up to page index
// lastIndex: the gaps of pages found at random are about geometric, whose
// best parameter is the logarithm of their mean times ln 2 (11 / 16).
unsigned Parameter(int64_t count, int64_t lastIndex) {
  if (count == 0) return kFirstParameter;
  const auto scaled = static_cast<uint64_t>((lastIndex + 1) / count) * 11 / 16;
  return scaled == 0 ? 0 : static_cast<unsigned>(std::bit_width(scaled)) - 1;
}

void Append(std::vector<uint64_t>& code, uint64_t& codeBits, uint64_t value, unsigned bits) {
  if (bits == 0) return;
  if (bits < 64) value &= (uint64_t{1} << bits) - 1;
  const size_t needed = static_cast<size_t>((codeBits + bits + 63) / 64);
  if (needed > code.size()) {
    // Grown by an eighth, so that the room left over stays small beside
    // the pages of a long list.
    if (needed > code.capacity()) code.reserve(needed + needed / 8 + 1);
    code.resize(needed, 0);
  }
  const auto word = static_cast<size_t>(codeBits / 64);
  const auto shift = static_cast<unsigned>(codeBits % 64);
  code[word] |= value << shift;
  if (shift + bits > 64) code[word + 1] |= value >> (64 - shift);
  codeBits += bits;
}

// Takes bits from the code whose 64-bit words word(i) gives.
template <typename Words>
uint64_t Take(Words& word, uint64_t& at, unsigned bits) {
  if (bits == 0) return 0;
  const uint64_t index = at / 64;
  const auto shift = static_cast<unsigned>(at % 64);
  uint64_t value = word(index) >> shift;
  if (shift + bits > 64) value |= word(index + 1) << (64 - shift);
  at += bits;
  return bits < 64 ? value & ((uint64_t{1} << bits) - 1) : value;
}

// The 64-bit words of a spilled code read from the file at a time.
constexpr size_t kReadWords = 8192;

size_t budgetSet = PageBits::kHeldBudget;

[[noreturn]] void SpillFailed(const std::string& cause) {
  throw ProgramExit{1,
                    "concord: the pages found cannot be kept in a temporary file: " + cause + "\n"};
}

}  // namespace

PageBits::PageBits(size_t words, int /*blocks*/, size_t heldBudget)
    : heldBudget_(heldBudget == 0 ? budgetSet : heldBudget),
      spillAt_(heldBudget_),
      place_(words, 0) {}

PageBits::~PageBits() = default;

size_t PageBits::SetHeldBudget(size_t bytes) {
  const size_t before = budgetSet;
  budgetSet = bytes == 0 ? kHeldBudget : bytes;
  return before;
}

size_t PageBits::MostBytes(size_t words, int blocks) {
  return words * BitWords(std::min(blocks, kMaxBlocks)) * sizeof(uint64_t);
}

int PageBits::MostBlocks(int64_t textLength) {
  return static_cast<int>(
      std::min<int64_t>(std::numeric_limits<int>::max() - 1, textLength / kLinesPerBlock + 1));
}

PageBits::WordPages& PageBits::PlaceFor(size_t word) {
  if (place_[word] == 0) {
    found_.emplace_back();
    place_[word] = static_cast<uint32_t>(found_.size());
  }
  return found_[place_[word] - 1];
}

void PageBits::Write(WordPages& pages, int64_t index) {
  const unsigned k = Parameter(pages.count, pages.lastIndex);
  const auto value = static_cast<uint64_t>(index - pages.lastIndex - 1);
  const uint64_t quotient = value >> k;
  if (quotient < kMostOnes) {
    // The ones, then the zero above them.
    Append(pages.code, pages.codeBits, (uint64_t{1} << quotient) - 1,
           static_cast<unsigned>(quotient) + 1);
    Append(pages.code, pages.codeBits, value, k);
  } else {
    const auto length = static_cast<unsigned>(std::bit_width(value));
    Append(pages.code, pages.codeBits, (uint64_t{1} << kMostOnes) - 1, kMostOnes);
    Append(pages.code, pages.codeBits, length, kLengthBits);
    Append(pages.code, pages.codeBits, value, length);
  }
  ++pages.count;
  pages.lastIndex = index;
}

void PageBits::WriteHeld(WordPages& pages) {
  const int64_t first = static_cast<int64_t>(pages.heldBlock - 1) * kPagesPerBlock;
  for (unsigned bits = pages.heldPages; bits != 0; bits &= bits - 1) {
    Write(pages, first + std::countr_zero(bits));
  }
  pages.heldBlock = 0;
  pages.heldPages = 0;
}

void PageBits::Read(const WordPages& pages, const std::function<void(int64_t)>& visit) const {
  // The pieces in the file come first, then the code in memory; a piece
  // is read a window at a time, so that a word on every page of a long
  // text takes no more room to read than to keep.
  const uint64_t spilledWords = pages.spilledBits / 64;
  std::vector<uint64_t> window;
  uint64_t windowStart = 0;
  size_t piece = 0;
  uint64_t pieceStart = 0;
  std::string error;
  auto word = [&](uint64_t index) -> uint64_t {
    if (index >= spilledWords) return pages.code[static_cast<size_t>(index - spilledWords)];
    if (index >= windowStart && index - windowStart < window.size()) {
      return window[static_cast<size_t>(index - windowStart)];
    }
    if (index < pieceStart) {
      piece = 0;
      pieceStart = 0;
    }
    while (index - pieceStart >= pages.spilled[piece].words) {
      pieceStart += pages.spilled[piece].words;
      ++piece;
    }
    const Piece& from = pages.spilled[piece];
    window.resize(
        static_cast<size_t>(std::min<uint64_t>(kReadWords, pieceStart + from.words - index)));
    if (!spill_->Read(from.offset + (index - pieceStart) * sizeof(uint64_t), window.data(),
                      window.size() * sizeof(uint64_t), error)) {
      SpillFailed(error);
    }
    windowStart = index;
    return window[0];
  };
  uint64_t at = 0;
  int64_t lastIndex = -1;
  for (int64_t count = 0; count < pages.count; ++count) {
    const unsigned k = Parameter(count, lastIndex);
    uint64_t quotient = 0;
    while (quotient < kMostOnes && Take(word, at, 1) == 1) ++quotient;
    uint64_t value = 0;
    if (quotient < kMostOnes) {
      value = (quotient << k) | Take(word, at, k);
    } else {
      const auto length = static_cast<unsigned>(Take(word, at, kLengthBits));
      value = Take(word, at, length);
    }
    lastIndex += static_cast<int64_t>(value) + 1;
    visit(lastIndex);
  }
  const int64_t first = static_cast<int64_t>(pages.heldBlock - 1) * kPagesPerBlock;
  for (unsigned bits = pages.heldPages; bits != 0; bits &= bits - 1) {
    visit(first + std::countr_zero(bits));
  }
}

void PageBits::Recount(size_t before, const WordPages& pages) {
  heldBytes_ = heldBytes_ - before + pages.code.capacity() * sizeof(uint64_t);
  if (heldBytes_ > spillAt_) Spill();
}

void PageBits::Spill() {
  std::string error;
  if (spill_ == nullptr) {
    spill_ = std::make_unique<SpillFile>();
    if (!spill_->Open("concord", error)) SpillFailed(error);
  }
  heldBytes_ = 0;
  for (WordPages& pages : found_) {
    const uint64_t whole = pages.codeBits / 64;
    if (whole > 0) {
      Piece piece;
      piece.words = whole;
      if (!spill_->Append(pages.code.data(), static_cast<size_t>(whole) * sizeof(uint64_t),
                          piece.offset, error)) {
        SpillFailed(error);
      }
      pages.spilled.push_back(piece);
      pages.spilledBits += whole * 64;
      // The open word stays, in a vector of its own size: the room of
      // the spilled words goes back.
      std::vector<uint64_t> tail(pages.code.begin() + static_cast<std::ptrdiff_t>(whole),
                                 pages.code.end());
      pages.code.swap(tail);
      pages.codeBits %= 64;
    }
    heldBytes_ += pages.code.capacity() * sizeof(uint64_t);
  }
  // Where the open tails alone come near the budget (a great many words
  // found), the next spill waits until they have doubled, so that a spill
  // always moves as much as it keeps.
  spillAt_ = std::max(heldBudget_, heldBytes_ * 2);
}

void PageBits::Add(size_t word, int index) {
  AddBlock(word, index / kPagesPerBlock + 1,
           static_cast<uint16_t>(1u << static_cast<unsigned>(index % kPagesPerBlock)));
}

void PageBits::AddBlock(size_t word, int block, uint16_t pages) {
  WordPages& wordPages = PlaceFor(word);
  if (block == wordPages.heldBlock) {
    wordPages.heldPages |= pages;
    return;
  }
  const int64_t first = static_cast<int64_t>(block - 1) * kPagesPerBlock;
  const size_t before = wordPages.code.capacity() * sizeof(uint64_t);
  if (block > wordPages.heldBlock && first > wordPages.lastIndex) {
    WriteHeld(wordPages);
    wordPages.heldBlock = block;
    wordPages.heldPages = pages;
    Recount(before, wordPages);
    return;
  }
  // A block before the last: the pages are written again in order, in
  // memory; the pieces in the file are left to the file.
  std::vector<int64_t> indexes;
  Read(wordPages, [&](int64_t index) { indexes.push_back(index); });
  for (unsigned bits = pages; bits != 0; bits &= bits - 1) {
    indexes.push_back(first + std::countr_zero(bits));
  }
  std::sort(indexes.begin(), indexes.end());
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  wordPages = WordPages{};
  for (const int64_t index : indexes) Write(wordPages, index);
  Recount(before, wordPages);
}

std::vector<int> PageBits::Pages(size_t word) const {
  std::vector<int> list;
  if (place_[word] == 0) return list;
  // Read straight into the list, which is made as long as it will be: a
  // word on every page of a long text has a great many.
  const WordPages& pages = found_[place_[word] - 1];
  list.reserve(static_cast<size_t>(pages.count) + kPagesPerBlock);
  Read(pages, [&](int64_t index) { list.push_back(static_cast<int>(index) + 1); });
  return list;
}

void PageBits::ForEachPage(size_t word, const std::function<void(int)>& visit) const {
  if (place_[word] == 0) return;
  Read(found_[place_[word] - 1], [&](int64_t index) { visit(static_cast<int>(index) + 1); });
}

size_t PageBits::CodeBytes() const {
  size_t bytes = 0;
  for (const WordPages& pages : found_) bytes += pages.code.capacity() * sizeof(uint64_t);
  return bytes;
}

uint64_t PageBits::SpilledBytes() const {
  return spill_ == nullptr ? 0 : spill_->Length();
}
