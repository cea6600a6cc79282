// The lines of a book: words of the vocabulary in mixed case with
// punctuation, numbers and tabs, lines of many lengths, and the markers.

#include <algorithm>

#include "support/book_common.h"
#include "support/book_generator.h"

namespace book {

namespace {

class LineMaker {
 public:
  explicit LineMaker(uint64_t seed)
      : random_(seed), words_(Vocabulary()), cumulative_(BuildCumulativeWeights(words_.size())) {}

  // A line of at most `target` characters, starting with `prefix` (words
  // follow it after a blank).
  std::string Line(int target, const std::string& prefix) {
    std::string line = prefix;
    if (line.empty() && target > 0 && random_.Chance(50)) {
      line.push_back('\t');
      sentenceStart_ = true;
    }
    const size_t start = line.size();
    while (static_cast<int>(line.size()) < target) {
      const bool afterStop = sentenceStart_;
      std::string token = Token();
      std::string separator;
      if (line.size() > start || !prefix.empty()) {
        separator = random_.Chance(10) ? "\t" : (afterStop && random_.Chance(300) ? "  " : " ");
      }
      if (line.size() + separator.size() + token.size() > static_cast<size_t>(target)) {
        // A first token too long for its line is cut, so no line is empty
        // unless it was meant to be.
        if (line.size() == start && prefix.empty()) line += token.substr(0, target - line.size());
        break;
      }
      line += separator;
      line += token;
    }
    if (line.empty()) sentenceStart_ = true;
    return line;
  }

  // The length a line is meant to have: a few empty, most of 41 to 90
  // characters, some longer than a row.
  int Target() {
    int roll = static_cast<int>(random_.Below(1000));
    if (roll < 70) return 0;
    if (roll < 270) return random_.Between(1, 40);
    if (roll < 920) return random_.Between(41, 90);
    if (roll < 970) return random_.Between(91, kRowLength);
    return random_.Between(kRowLength + 1, kLongestLine);
  }

 private:
  const std::string& DrawWord() {
    uint64_t pick = random_.Below(cumulative_.back());
    size_t r = std::upper_bound(cumulative_.begin(), cumulative_.end(), pick) - cumulative_.begin();
    return words_[r];
  }

  std::string Number() {
    switch (random_.Below(4)) {
      case 0:
        return std::to_string(random_.Between(0, 9999));
      case 1:
        return std::to_string(random_.Between(1600, 2024));
      case 2:
        return std::to_string(random_.Between(0, 99)) + "." +
               std::to_string(random_.Between(0, 99));
      default:
        return std::to_string(random_.Between(1, 12)) + ":" +
               std::to_string(random_.Between(10, 59));
    }
  }

  std::string Token() {
    if (random_.Chance(20)) {
      sentenceStart_ = false;
      return Number();
    }
    std::string word = DrawWord();
    if (sentenceStart_) word = Capitalised(word);
    if (random_.Chance(15)) word = UpperCase(word);
    if (random_.Chance(10)) word += "-" + DrawWord();
    if (random_.Chance(8)) word += "'s";
    if (random_.Chance(8)) {
      word = "\"" + word + "\"";
    } else if (random_.Chance(5)) {
      word = "(" + word + ")";
    }
    int roll = static_cast<int>(random_.Below(1000));
    sentenceStart_ = false;
    if (roll < 60) {
      word += ",";
    } else if (roll < 100) {
      word += ".";
      sentenceStart_ = true;
    } else if (roll < 108) {
      word += ";";
    } else if (roll < 116) {
      word += ":";
    } else if (roll < 121) {
      word += "!";
      sentenceStart_ = true;
    } else if (roll < 126) {
      word += "?";
      sentenceStart_ = true;
    }
    return word;
  }

  Random random_;
  const std::vector<std::string>& words_;
  std::vector<uint64_t> cumulative_;
  bool sentenceStart_ = true;
};

}  // namespace

int64_t PageOfLine(int64_t line) {
  return (line - 1) / kLinesPerPage + 1;
}

std::vector<Marker> BookMarkers(int64_t lines) {
  std::vector<Marker> markers;
  if (lines <= 0) return markers;
  markers.push_back({"FolioAlpha", 1, 0, true});
  if (lines > kLinesPerBlock) markers.push_back({"FolioEdge", kLinesPerBlock + 1, 0, true});
  markers.push_back({"FolioMedian", lines / 2 + 1, 0, true});
  markers.push_back({"FolioHidden", lines / 4 + 1, kRowLength + 2, false});
  markers.push_back({"FolioOmega", lines, 0, true});
  // The markers that open a line stand there one after the other, in this
  // order, each followed by a blank.
  for (size_t m = 0; m < markers.size(); ++m) {
    if (markers[m].column != 0) continue;
    int column = 1;
    for (size_t before = 0; before < m; ++before) {
      if (markers[before].line == markers[m].line && markers[before].column <= kRowLength)
        column += static_cast<int>(markers[before].word.size()) + 1;
    }
    markers[m].column = column;
  }
  for (Marker& marker : markers) {
    if (marker.line > kMaxLines) marker.findable = false;
  }
  return markers;
}

void WriteBook(const BookOptions& options, const std::function<void(std::string_view)>& sink) {
  LineMaker maker(options.seed);
  const std::vector<Marker> markers = BookMarkers(options.lines);
  const char* lineEnd = options.crlf ? "\r\n" : "\n";
  std::string buffer;
  constexpr size_t kFlushSize = 1 << 20;
  for (int64_t number = 1; number <= options.lines; ++number) {
    std::string prefix;
    const Marker* hidden = nullptr;
    for (const Marker& marker : markers) {
      if (marker.line != number) continue;
      if (marker.column > kRowLength) {
        hidden = &marker;
      } else {
        if (!prefix.empty()) prefix += " ";
        prefix += marker.word;
      }
    }
    int target = maker.Target();
    if (hidden != nullptr) target = kRowLength;
    target = std::max(target, static_cast<int>(prefix.size()));
    std::string line = maker.Line(target, prefix);
    if (hidden != nullptr) {
      // A blank in column 129 keeps the marker a word of its own.
      line.resize(kRowLength + 1, ' ');
      line += hidden->word;
    }
    buffer += line;
    buffer += lineEnd;
    if (buffer.size() >= kFlushSize) {
      sink(buffer);
      buffer.clear();
    }
  }
  if (!buffer.empty()) sink(buffer);
}

std::string MakeBook(const BookOptions& options) {
  std::string text;
  WriteBook(options, [&text](std::string_view piece) { text += piece; });
  return text;
}

}  // namespace book
