#include "indexer/page_bits.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "store/paged_text.h"

namespace {

// The 64-bit words that hold a bit a page for that many blocks.
size_t BitWords(int64_t blocks) {
  return static_cast<size_t>((blocks * kPagesPerBlock + 63) / 64);
}

}  // namespace

PageBits::PageBits(size_t words, int /*blocks*/) : place_(words, 0) {}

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

void PageBits::MakeBits(WordPages& pages, int block) {
  std::vector<uint64_t> bits(BitWords(block), 0);
  for (uint64_t entry : pages.entries) {
    const auto first = static_cast<size_t>((entry >> kPageBitsShift) - 1) * kPagesPerBlock;
    for (uint64_t b = entry & 0xFFFF; b != 0; b &= b - 1) {
      const size_t index = first + static_cast<size_t>(std::countr_zero(b));
      bits[index / 64] |= uint64_t{1} << (index % 64);
    }
  }
  pages.entries = std::move(bits);
  pages.bits = true;
}

void PageBits::Add(size_t word, int index) {
  AddBlock(word, index / kPagesPerBlock + 1,
           static_cast<uint16_t>(1u << static_cast<unsigned>(index % kPagesPerBlock)));
}

void PageBits::AddBlock(size_t word, int block, uint16_t pages) {
  WordPages& wordPages = PlaceFor(word);
  std::vector<uint64_t>& entries = wordPages.entries;
  if (!wordPages.bits) {
    const uint64_t key = static_cast<uint64_t>(block) << kPageBitsShift;
    // The pass goes through the blocks in order, so a block is nearly
    // always the last one listed or a new one after it.
    if (entries.empty() || entries.back() < key) {
      entries.push_back(key | pages);
    } else {
      auto at = std::lower_bound(entries.begin(), entries.end(), key);
      if (at != entries.end() && (*at >> kPageBitsShift) == static_cast<uint64_t>(block)) {
        *at |= pages;
      } else {
        entries.insert(at, key | pages);
      }
    }
    const int lastBlock = static_cast<int>(entries.back() >> kPageBitsShift);
    if (entries.size() <= BitWords(lastBlock)) return;
    MakeBits(wordPages, lastBlock);
    return;
  }
  const size_t first = static_cast<size_t>(block - 1) * kPagesPerBlock;
  if (entries.size() < BitWords(block)) {
    // Grown by half again at the least, so that a word found on every page
    // does not copy its bits at every block.
    entries.resize(std::max(BitWords(block), entries.size() + entries.size() / 2), 0);
  }
  const unsigned shift = static_cast<unsigned>(first % 64);
  entries[first / 64] |= static_cast<uint64_t>(pages) << shift;
  // Ten bits from bit 55 on reach into the next word.
  if (shift > 64 - kPagesPerBlock)
    entries[first / 64 + 1] |= static_cast<uint64_t>(pages) >> (64 - shift);
}

bool PageBits::Has(size_t word, int index) const {
  if (place_[word] == 0) return false;
  const WordPages& pages = found_[place_[word] - 1];
  const auto at = static_cast<size_t>(index);
  if (pages.bits) {
    return at / 64 < pages.entries.size() && ((pages.entries[at / 64] >> (at % 64)) & 1) != 0;
  }
  const uint64_t key = static_cast<uint64_t>(index / kPagesPerBlock + 1) << kPageBitsShift;
  auto entry = std::lower_bound(pages.entries.begin(), pages.entries.end(), key);
  if (entry == pages.entries.end() || (*entry >> kPageBitsShift) != (key >> kPageBitsShift)) {
    return false;
  }
  return ((*entry >> (index % kPagesPerBlock)) & 1) != 0;
}

std::vector<int> PageBits::Pages(size_t word) const {
  std::vector<int> list;
  if (place_[word] == 0) return list;
  const WordPages& pages = found_[place_[word] - 1];
  if (pages.bits) {
    for (size_t i = 0; i < pages.entries.size(); ++i) {
      for (uint64_t b = pages.entries[i]; b != 0; b &= b - 1) {
        list.push_back(static_cast<int>(i * 64) + std::countr_zero(b) + 1);
      }
    }
    return list;
  }
  for (uint64_t entry : pages.entries) {
    const int first = static_cast<int>((entry >> kPageBitsShift) - 1) * kPagesPerBlock;
    for (uint64_t b = entry & 0xFFFF; b != 0; b &= b - 1) {
      list.push_back(first + std::countr_zero(b) + 1);
    }
  }
  return list;
}
