// The vocabulary pass: one pass over the blocks of the text, a hash map of
// folded words.

#include "indexer/vocabulary.h"

#include <array>
#include <vector>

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

// A byte-wise encoding's word characters and folded bytes, looked up by
// byte: a book has millions of characters.
struct ByteTables {
  std::array<bool, 256> inWord{};
  std::array<char, 256> folded{};
  explicit ByteTables(const TextEncoding& encoding) {
    for (int byte = 0; byte < 256; ++byte) {
      const char raw = static_cast<char>(byte);
      const char32_t code = encoding.Next(&raw, 1).code;
      inWord[static_cast<size_t>(byte)] = encoding.InWord(code);
      std::string key;
      AppendFolded(key, code, std::string_view(&raw, 1), encoding);
      folded[static_cast<size_t>(byte)] = key[0];
    }
  }
};

// The words seen so far, each with its tally: open addressing over the
// folded words, which live one after another in one string. A book has
// millions of words but some tens of thousands of different ones, so a
// look-up costs one hash and, nearly always, one comparison.
class WordTable {
 public:
  WordTable() : slots_(1024) {}

  Tally& Find(std::string_view key, uint64_t hash) {
    const auto check = static_cast<uint32_t>(hash >> 32);
    size_t index = hash & (slots_.size() - 1);
    while (true) {
      const Slot& slot = slots_[index];
      if (slot.entry == 0) break;
      if (slot.check == check) {
        Entry& entry = entries_[slot.entry - 1];
        if (std::string_view(words_).substr(entry.offset, entry.length) == key) return entry.tally;
      }
      index = (index + 1) & (slots_.size() - 1);
    }
    entries_.push_back({words_.size(), key.size(), hash, {}});
    slots_[index] = {check, static_cast<uint32_t>(entries_.size())};
    words_ += key;
    // Kept at most half full, so that a search ends soon at an empty slot.
    if (entries_.size() * 2 > slots_.size()) Grow();
    return entries_.back().tally;
  }

  template <typename Visit>
  void ForEach(Visit&& visit) const {
    for (const Entry& entry : entries_) {
      visit(std::string_view(words_).substr(entry.offset, entry.length), entry.tally);
    }
  }
  size_t Size() const { return entries_.size(); }

 private:
  // A slot is small, so that the table's probes stay in the cache: the
  // high half of the word's hash, and which entry holds the word.
  struct Slot {
    uint32_t check = 0;
    uint32_t entry = 0;  // the entry's index + 1; 0 for an empty slot
  };
  struct Entry {
    size_t offset = 0;  // of the word in words_
    size_t length = 0;
    uint64_t hash = 0;
    Tally tally;
  };

  void Grow() {
    slots_.assign(slots_.size() * 2, Slot{});
    for (size_t i = 0; i < entries_.size(); ++i) {
      const uint64_t hash = entries_[i].hash;
      size_t index = hash & (slots_.size() - 1);
      while (slots_[index].entry != 0) index = (index + 1) & (slots_.size() - 1);
      slots_[index] = {static_cast<uint32_t>(hash >> 32), static_cast<uint32_t>(i + 1)};
    }
  }

  std::vector<Slot> slots_;
  std::string words_;
  std::vector<Entry> entries_;
};

// FNV-1a over the folded bytes of a word, taken a byte at a time as the
// word is folded.
constexpr uint64_t kHashStart = 14695981039346656037ULL;
constexpr uint64_t HashStep(uint64_t hash, char byte) {
  return (hash ^ static_cast<uint8_t>(byte)) * 1099511628211ULL;
}

class Counter {
 public:
  Counter(const TextEncoding& encoding, int64_t bookPages)
      : encoding_(encoding), tables_(encoding), bookPages_(bookPages) {}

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
    size_t at = 0;
    while (true) {
      while (at < size && !tables_.inWord[static_cast<uint8_t>(row[at])]) ++at;
      if (at == size) return;
      key_.clear();
      uint64_t hash = kHashStart;
      while (at < size && tables_.inWord[static_cast<uint8_t>(row[at])]) {
        const char folded = tables_.folded[static_cast<uint8_t>(row[at])];
        key_ += folded;
        hash = HashStep(hash, folded);
        ++at;
      }
      Count(page, hash);
    }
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
        Count(page, HashOf(key_));
      }
      inWord = word;
    });
    if (inWord) Count(page, HashOf(key_));
  }

  static uint64_t HashOf(std::string_view key) {
    uint64_t hash = kHashStart;
    for (const char byte : key) hash = HashStep(hash, byte);
    return hash;
  }

  void Count(int64_t page, uint64_t hash) {
    Tally& tally = words_.Find(key_, hash);
    ++tally.count;
    if (tally.last == page) return;
    if (tally.pages == 0) tally.first = page;
    ++tally.pages;
    tally.last = page;
    tally.cells |= uint32_t{1} << static_cast<unsigned>((page - 1) * kBarCells / bookPages_);
  }

  const TextEncoding& encoding_;
  ByteTables tables_;
  int64_t bookPages_;
  std::string key_;
  WordTable words_;
};

std::string_view Trimmed(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t'))
    line.remove_suffix(1);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  return line;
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
  while (!list.empty()) {
    const size_t end = list.find('\n');
    const std::string_view line = Trimmed(list.substr(0, end));
    if (!line.empty()) words.push_back(FoldedWord(line, encoding));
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
