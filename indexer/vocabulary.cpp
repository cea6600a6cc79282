// The vocabulary pass: one pass over the blocks of the text, a hash map of
// folded words.

#include "indexer/vocabulary.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <vector>

#include "indexer/byte_words.h"
#include "text/unicode.h"

namespace {

struct Tally {
  int64_t count = 0;
  int64_t pages = 0;
  int64_t first = 0;
  int64_t last = 0;
  uint32_t cells = 0;
};

// Appends the folded form of the character to the key, in the bytes of the
// encoding. A CP437 or Latin-1 character whose folded form the encoding
// lacks (the micro sign folds to the Greek mu) stays as it is.
void AppendFolded(std::string& key, char32_t code, std::string_view bytes,
                  const TextEncoding& encoding) {
  const char32_t folded = encoding.Fold(code);
  if (encoding.Kind() == EncodingKind::kUtf8) {
    if (code == kBadByte) {
      key += bytes;
    } else {
      AppendUtf8(key, folded);
    }
    return;
  }
  if (encoding.Kind() == EncodingKind::kLatin1) {
    const std::optional<std::string> byte = encoding.Encode(folded);
    key += byte ? (*byte)[0] : bytes[0];
    return;
  }
  key += folded < 0x100 ? static_cast<char>(folded) : bytes[0];
}

// A byte-wise encoding's words, looked up by byte: the byte's folded form
// where it belongs to a word, and 0 where it ends one (no word character
// folds to NUL).
std::array<uint8_t, 256> FoldedBytes(const TextEncoding& encoding) {
  std::array<uint8_t, 256> folded{};
  for (int byte = 0; byte < 256; ++byte) {
    const char raw = static_cast<char>(byte);
    const char32_t code = encoding.Next(&raw, 1).code;
    if (!encoding.InWord(code)) continue;
    std::string key;
    AppendFolded(key, code, std::string_view(&raw, 1), encoding);
    folded[static_cast<size_t>(byte)] = static_cast<uint8_t>(key[0]);
  }
  return folded;
}

constexpr size_t kBitsPerWord = 64;

// A word's key is its folded bytes followed by zero bytes up to a multiple
// of eight, so that it is hashed and compared eight bytes at a time.
constexpr size_t kKeyStep = 8;
constexpr size_t KeyWords(size_t length) {
  return (length + kKeyStep - 1) / kKeyStep;
}

uint64_t KeyWord(const char* key, size_t word) {
  uint64_t value = 0;
  std::memcpy(&value, key + word * kKeyStep, kKeyStep);
  return value;
}

// A multiply-and-fold hash of the key's eight-byte words: a word of the
// text is mostly one of them. The table's slot comes from the low bits,
// so the last step brings the high bits of the product down to them.
inline uint64_t HashKey(const char* key, size_t length) {
  uint64_t hash = (KeyWord(key, 0) ^ length) * 0x9E3779B97F4A7C15ULL;
  for (size_t word = 1; word < KeyWords(length); ++word) {
    hash = (hash ^ (hash >> 29) ^ KeyWord(key, word)) * 0xBF58476D1CE4E5B9ULL;
  }
  return hash ^ (hash >> 32);
}

// The words seen so far, each with its tally: open addressing over the
// folded words. A book has millions of words but some tens of thousands of
// different ones, so a look-up costs one hash and, nearly always, one
// comparison. A slot holds the first eight bytes of its word's key and the
// word's length, so that a word of eight bytes or fewer (most of them) is
// told from the others by its slot alone; the rest of a longer key lives
// in one string of keys one after another. Tens of thousands of slots and
// tallies outgrow the processor's nearer caches, so a row's words are
// looked up in steps that fetch the next step's memory ahead (Prefetch,
// Locate, PrefetchTally, then TallyAt).
class WordTable {
 public:
  WordTable() : slots_(1024) {}

  void Prefetch(uint64_t hash) const { __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]); }

  // The entry of the word, added if it is new. key holds length bytes and
  // zero bytes up to the next multiple of eight (a word has at least one
  // byte); hash is HashKey's.
  uint32_t Locate(const char* key, size_t length, uint64_t hash) {
    const uint64_t head = KeyWord(key, 0);
    size_t index = hash & (slots_.size() - 1);
    while (true) {
      const Slot& slot = slots_[index];
      if (slot.entry == 0) return Add(key, length, hash, index);
      if (slot.head == head && slot.length == length &&
          (length <= kKeyStep || SameTail(entries_[slot.entry - 1], key, length))) {
        return slot.entry - 1;
      }
      index = (index + 1) & (slots_.size() - 1);
    }
  }

  void PrefetchTally(uint32_t entry) const { __builtin_prefetch(&tallies_[entry], 1); }
  Tally& TallyAt(uint32_t entry) { return tallies_[entry]; }

  Tally& Find(const char* key, size_t length) {
    return tallies_[Locate(key, length, HashKey(key, length))];
  }

  template <typename Visit>
  void ForEach(Visit&& visit) const {
    for (size_t i = 0; i < entries_.size(); ++i) {
      const Entry& entry = entries_[i];
      visit(std::string_view(words_).substr(entry.offset, entry.length), tallies_[i]);
    }
  }
  size_t Size() const { return entries_.size(); }

 private:
  struct Slot {
    uint64_t head = 0;    // the first eight bytes of the word's key
    uint32_t entry = 0;   // the entry's index + 1; 0 for an empty slot
    uint32_t length = 0;  // of the word, in bytes (a row is far shorter)
  };
  struct Entry {
    size_t offset = 0;  // of the word's key in words_
    size_t length = 0;
    uint64_t hash = 0;
  };

  bool SameTail(const Entry& entry, const char* key, size_t length) const {
    const char* known = words_.data() + entry.offset;
    for (size_t word = 1; word < KeyWords(length); ++word) {
      if (KeyWord(known, word) != KeyWord(key, word)) return false;
    }
    return true;
  }

  // A new word, at the empty slot where its search ended.
  [[gnu::noinline]] uint32_t Add(const char* key, size_t length, uint64_t hash, size_t index) {
    entries_.push_back({words_.size(), length, hash});
    tallies_.emplace_back();
    slots_[index] = {KeyWord(key, 0), static_cast<uint32_t>(entries_.size()),
                     static_cast<uint32_t>(length)};
    words_.append(key, KeyWords(length) * kKeyStep);
    // Kept at most half full, so that a search ends soon at an empty slot.
    if (entries_.size() * 2 > slots_.size()) Grow();
    return static_cast<uint32_t>(entries_.size() - 1);
  }

  void Grow() {
    slots_.assign(slots_.size() * 2, Slot{});
    for (size_t i = 0; i < entries_.size(); ++i) {
      const Entry& entry = entries_[i];
      size_t index = entry.hash & (slots_.size() - 1);
      while (slots_[index].entry != 0) index = (index + 1) & (slots_.size() - 1);
      slots_[index] = {KeyWord(words_.data() + entry.offset, 0), static_cast<uint32_t>(i + 1),
                       static_cast<uint32_t>(entry.length)};
    }
  }

  std::vector<Slot> slots_;
  std::string words_;
  std::vector<Entry> entries_;
  std::vector<Tally> tallies_;  // by entry
};

class Counter {
 public:
  Counter(const TextEncoding& encoding, int64_t bookPages)
      : encoding_(encoding), rule_(FoldedBytes(encoding)), bookPages_(bookPages) {}

  // Every word of the row is an occurrence, and its page is one the word
  // stands on: a word of the row is a whole word wherever it stands.
  void Row(std::string_view row, int64_t page) {
    if (encoding_.Kind() == EncodingKind::kUtf8) {
      UnicodeRow(row, page);
      return;
    }
    // A row is padded with blanks to its full width: the blanks after its
    // last word are left out eight at a time.
    size_t size = row.size();
    constexpr std::string_view kEightBlanks = "        ";
    while (size >= 8 && row.substr(size - 8, 8) == kEightBlanks) size -= 8;
    // A word of a byte-wise encoding has a folded byte for each byte: the
    // row is folded whole, and its words are the runs of set bits. The
    // folded row has room for a key's eight bytes past its end.
    if (folded_.size() < size + 2 * kKeyStep) {
      folded_.resize(size + 2 * kKeyStep);
      wordBits_.resize(size / kBitsPerWord + 1);
      // A row of size bytes holds at most (size + 1) / 2 words, each key
      // at most seven bytes longer than its word.
      byteKey_.resize(5 * size + 2 * kKeyStep);
      rowWords_.resize(size / 2 + 1);
    }
    rule_.Fold(row, size, folded_.data(), wordBits_.data());
    // The row's words, their keys one after another: each word is a run of
    // set bits, from a bit whose lower neighbour is clear to a bit whose
    // higher neighbour is clear.
    const size_t bitWords = (size + kBitsPerWord - 1) / kBitsPerWord;
    size_t count = 0;
    size_t keyAt = 0;
    size_t start = 0;
    for (size_t i = 0; i < bitWords; ++i) {
      const uint64_t bits = wordBits_[i];
      const uint64_t below = i > 0 ? wordBits_[i - 1] >> 63 : 0;
      const uint64_t above = i + 1 < bitWords ? wordBits_[i + 1] << 63 : 0;
      uint64_t starts = bits & ~((bits << 1) | below);
      uint64_t ends = bits & ~((bits >> 1) | above);
      // Each end's run starts at the start before it in this word, or, for
      // the first end, in an earlier word; a start left after the last end
      // begins a run that goes on into the next word.
      while (ends != 0) {
        const auto end = static_cast<size_t>(std::countr_zero(ends));
        ends &= ends - 1;
        if (starts != 0 && static_cast<size_t>(std::countr_zero(starts)) <= end) {
          start = i * kBitsPerWord + static_cast<size_t>(std::countr_zero(starts));
          starts &= starts - 1;
        }
        keyAt = AddRowWord(start, i * kBitsPerWord + end + 1 - start, keyAt, count++);
      }
      if (starts != 0) start = i * kBitsPerWord + static_cast<size_t>(std::countr_zero(starts));
    }
    for (size_t i = 0; i < count; ++i) {
      RowWord& word = rowWords_[i];
      word.entry = words_.Locate(byteKey_.data() + word.keyAt, word.length, word.hash);
      words_.PrefetchTally(word.entry);
    }
    for (size_t i = 0; i < count; ++i) Count(words_.TallyAt(rowWords_[i].entry), page);
  }

  // The key of the word of the folded row at start, at keyAt of byteKey_:
  // its bytes eight at a time, the last eight cut to the word and filled
  // with NULs; its slot fetched ahead. Returns where the next key goes.
  size_t AddRowWord(size_t start, size_t length, size_t keyAt, size_t index) {
    char* key = byteKey_.data() + keyAt;
    const char* from = folded_.data() + start;
    const size_t words = KeyWords(length);
    for (size_t word = 0; word + 1 < words; ++word) {
      std::memcpy(key + word * kKeyStep, from + word * kKeyStep, kKeyStep);
    }
    uint64_t last = KeyWord(from, words - 1);
    if (length % kKeyStep != 0) last &= (uint64_t{1} << (8 * (length % kKeyStep))) - 1;
    std::memcpy(key + (words - 1) * kKeyStep, &last, kKeyStep);
    const uint64_t hash = HashKey(key, length);
    words_.Prefetch(hash);
    rowWords_[index] = {keyAt, length, hash, 0};
    return keyAt + words * kKeyStep;
  }

  const WordTable& words() const { return words_; }

 private:
  void UnicodeRow(std::string_view row, int64_t page) {
    bool inWord = false;
    ForEachCharacter(encoding_, row, [&](char32_t code, size_t at, size_t length) {
      const bool word = encoding_.InWord(code);
      if (word) {
        if (!inWord) key_.clear();
        AppendFolded(key_, code, row.substr(at, length), encoding_);
      } else if (inWord) {
        CountKey(page);
      }
      inWord = word;
    });
    if (inWord) CountKey(page);
  }

  void CountKey(int64_t page) {
    const size_t length = key_.size();
    key_.append(kKeyStep, '\0');
    Count(words_.Find(key_.data(), length), page);
    key_.resize(length);
  }

  void Count(Tally& tally, int64_t page) const {
    ++tally.count;
    if (tally.last == page) return;
    if (tally.pages == 0) tally.first = page;
    ++tally.pages;
    tally.last = page;
    tally.cells |= uint32_t{1} << static_cast<unsigned>((page - 1) * kBarCells / bookPages_);
  }

  const TextEncoding& encoding_;
  ByteWords rule_;
  int64_t bookPages_;
  std::string key_;
  std::vector<char> folded_;
  std::vector<char> byteKey_;
  // A word of the row being counted: where its key starts in byteKey_, its
  // length, its hash and then its entry.
  struct RowWord {
    size_t keyAt = 0;
    size_t length = 0;
    uint64_t hash = 0;
    uint32_t entry = 0;
  };
  std::vector<RowWord> rowWords_;
  std::vector<uint64_t> wordBits_;
  WordTable words_;
};

std::string_view Trimmed(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t'))
    line.remove_suffix(1);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  return line;
}

bool IsUtf8WithHighBytes(std::string_view bytes) {
  const bool high = std::any_of(bytes.begin(), bytes.end(),
                                [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
  return high && ValidUtf8Prefix(bytes.data(), bytes.size()) == bytes.size();
}

// The UTF-8 word in the bytes of the encoding, or nothing when the
// encoding lacks one of its characters.
std::optional<std::string> InEncoding(std::string_view word, const TextEncoding& encoding) {
  std::string converted;
  for (size_t pos = 0; pos < word.size();) {
    const Decoded character = DecodeUtf8(word.data() + pos, word.size() - pos);
    pos += character.length;
    const std::optional<std::string> bytes = encoding.Encode(character.code);
    if (!bytes) return std::nullopt;
    converted += *bytes;
  }
  return converted;
}

}  // namespace

Vocabulary CollectVocabulary(PagedText& text, FilePrimitives& files) {
  Vocabulary vocabulary;
  vocabulary.bookPages =
      static_cast<int64_t>(text.lastBlock - 1) * kPagesPerBlock + text.lastPage + 1;
  Counter counter(text.Encoding(), vocabulary.bookPages);
  for (int block = 1; block <= text.lastBlock; ++block) {
    LoadBlock(text, files, block);
    for (int page = 0; page < kPagesPerBlock; ++page) {
      const int64_t number = static_cast<int64_t>(block - 1) * kPagesPerBlock + page + 1;
      if (number > vocabulary.bookPages) break;
      for (int row = 0; row < kLinesPerPage; ++row) {
        counter.Row(text.lineBuffer.RowText(page, row), number);
      }
    }
  }
  vocabulary.words.reserve(counter.words().Size());
  counter.words().ForEach([&](std::string_view word, const Tally& tally) {
    vocabulary.words.push_back(
        {std::string(word), tally.count, tally.pages, tally.first, tally.last, tally.cells});
  });
  return vocabulary;
}

std::string FoldedWord(std::string_view word, const TextEncoding& encoding) {
  std::string key;
  ForEachCharacter(encoding, word, [&](char32_t code, size_t at, size_t length) {
    AppendFolded(key, code, word.substr(at, length), encoding);
  });
  return key;
}

std::vector<std::string> FoldedWords(std::string_view list, const TextEncoding& encoding) {
  std::vector<std::string> words;
  const bool fromUtf8 = encoding.Kind() != EncodingKind::kUtf8 && IsUtf8WithHighBytes(list);
  while (!list.empty()) {
    const size_t end = list.find('\n');
    const std::string_view line = Trimmed(list.substr(0, end));
    if (fromUtf8) {
      // A word the encoding cannot hold stands in no text of it.
      const std::optional<std::string> converted = InEncoding(line, encoding);
      if (converted && !converted->empty()) words.push_back(FoldedWord(*converted, encoding));
    } else if (!line.empty()) {
      words.push_back(FoldedWord(line, encoding));
    }
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return words;
}

std::string ShownWord(const std::string& folded, const TextEncoding& encoding) {
  if (encoding.IsUnicode()) return folded;
  std::string shown = folded;
  for (char& c : shown) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return shown;
}

std::string DistributionBar(uint32_t cells) {
  std::string bar(kBarCells, ' ');
  for (int cell = 0; cell < kBarCells; ++cell) {
    if ((cells >> cell) & 1U) bar[static_cast<size_t>(cell)] = '#';
  }
  return bar;
}

bool PoorEntry(const VocabularyWord& word, int64_t bookPages) {
  return word.pages * 2 > bookPages;
}
