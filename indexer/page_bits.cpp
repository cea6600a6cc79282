#include "indexer/page_bits.h"

#include <algorithm>
#include <bit>

#include "store/paged_text.h"

PageBits::PageBits(size_t words, int blocks)
    : stride_((static_cast<size_t>(blocks) * kPagesPerBlock + 63) / 64), place_(words, 0) {}

size_t PageBits::MostBytes(size_t words, int blocks) {
  return words * ((static_cast<size_t>(blocks) * kPagesPerBlock + 63) / 64) * sizeof(uint64_t);
}

int PageBits::MostBlocks(int64_t textLength) {
  return static_cast<int>(std::min<int64_t>(kMaxBlocks, textLength / kLinesPerBlock + 1));
}

uint64_t* PageBits::Bits(size_t word) const {
  const size_t place = place_[word] - 1;
  return pools_[place / kWordsPerPool].get() + (place % kWordsPerPool) * stride_;
}

uint64_t* PageBits::PlaceFor(size_t word) {
  if (place_[word] == 0) {
    if (found_ % kWordsPerPool == 0) {
      pools_.emplace_back(new uint64_t[kWordsPerPool * stride_]());
    }
    place_[word] = static_cast<uint32_t>(++found_);
  }
  return Bits(word);
}

void PageBits::Add(size_t word, int index) {
  PlaceFor(word)[static_cast<size_t>(index) / 64] |= uint64_t{1} << (index % 64);
}

void PageBits::AddBlock(size_t word, int block, uint16_t pages) {
  uint64_t* bits = PlaceFor(word);
  const size_t first = static_cast<size_t>(block - 1) * kPagesPerBlock;
  const unsigned shift = static_cast<unsigned>(first % 64);
  bits[first / 64] |= static_cast<uint64_t>(pages) << shift;
  // Ten bits from bit 55 on reach into the next word.
  if (shift > 64 - kPagesPerBlock)
    bits[first / 64 + 1] |= static_cast<uint64_t>(pages) >> (64 - shift);
}

bool PageBits::Has(size_t word, int index) const {
  if (place_[word] == 0) return false;
  return (Bits(word)[static_cast<size_t>(index) / 64] >> (index % 64)) & 1;
}

std::vector<int> PageBits::Pages(size_t word) const {
  std::vector<int> pages;
  if (place_[word] == 0) return pages;
  const uint64_t* bits = Bits(word);
  for (size_t i = 0; i < stride_; ++i) {
    for (uint64_t b = bits[i]; b != 0; b &= b - 1) {
      pages.push_back(static_cast<int>(i * 64) + std::countr_zero(b) + 1);
    }
  }
  return pages;
}
