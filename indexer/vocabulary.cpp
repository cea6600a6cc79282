// The vocabulary pass: one pass over the blocks of the text, a hash map of
// folded words.

#include "indexer/vocabulary.h"

#include <array>
#include <unordered_map>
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

class Counter {
 public:
  Counter(const TextEncoding& encoding, int64_t bookPages)
      : encoding_(encoding), tables_(encoding), bookPages_(bookPages) {}

  // Every word of the row counts as an occurrence. The page is the
  // word's only where its page list would list it: the page lists judge
  // the first place in the row where the word's folded characters stand,
  // so a word whose first place lies inside a longer word leaves the row
  // out. The row is folded as the words are, and each word of it looked
  // up there.
  void Row(std::string_view row, int64_t page) {
    folded_.clear();
    starts_.clear();
    bool inWord = false;
    const auto add = [&](bool word, std::string_view bytes, char32_t code) {
      if (word && !inWord) starts_.push_back(folded_.size());
      if (word) {
        if (encoding_.Kind() == EncodingKind::kUtf8) {
          AppendFolded(folded_, code, bytes, encoding_);
        } else {
          folded_ += tables_.folded[static_cast<uint8_t>(bytes[0])];
        }
      } else {
        if (inWord) ends_.push_back(folded_.size());
        folded_ += bytes;
      }
      inWord = word;
    };
    ends_.clear();
    if (encoding_.Kind() != EncodingKind::kUtf8) {
      for (size_t at = 0; at < row.size(); ++at) {
        add(tables_.inWord[static_cast<uint8_t>(row[at])], row.substr(at, 1), 0);
      }
    } else {
      ForEachCharacter(encoding_, row, [&](char32_t code, size_t at, size_t length) {
        add(encoding_.InWord(code), row.substr(at, length), code);
      });
    }
    if (inWord) ends_.push_back(folded_.size());
    for (size_t i = 0; i < starts_.size(); ++i) {
      key_.assign(folded_, starts_[i], ends_[i] - starts_[i]);
      Count(page, folded_.find(key_) == starts_[i]);
    }
  }

  std::unordered_map<std::string, Tally>& tallies() { return tallies_; }

 private:
  void Count(int64_t page, bool listed) {
    Tally& tally = tallies_[key_];
    ++tally.count;
    if (!listed || tally.last == page) return;
    if (tally.pages == 0) tally.first = page;
    ++tally.pages;
    tally.last = page;
    tally.cells |= uint32_t{1} << static_cast<unsigned>((page - 1) * kBarCells / bookPages_);
  }

  const TextEncoding& encoding_;
  ByteTables tables_;
  int64_t bookPages_;
  std::string key_;
  std::string folded_;
  std::vector<size_t> starts_;
  std::vector<size_t> ends_;
  std::unordered_map<std::string, Tally> tallies_;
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
  vocabulary.words.reserve(counter.tallies().size());
  for (auto& [word, tally] : counter.tallies()) {
    vocabulary.words.push_back(
        {word, tally.count, tally.pages, tally.first, tally.last, tally.cells});
  }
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
