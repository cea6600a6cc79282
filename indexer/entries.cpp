// The index of an entries file: headings, levels, order and references.

#include "indexer/entries.h"

#include <algorithm>
#include <map>
#include <set>

#include "indexer/output_format.h"
#include "indexer/reports.h"
#include "indexer/vocabulary.h"
#include "text/unicode.h"

namespace {

constexpr std::string_view kSee = "see ";
constexpr std::string_view kSeeAlso = "see also ";

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// An entry while the index is built: its subentries by heading.
struct Node {
  std::set<int64_t> pages;
  std::vector<std::string> see;
  std::vector<std::string> seeAlso;
  std::map<std::string, Node> children;
};

void AddOnce(std::vector<std::string>& list, const std::string& item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

std::vector<IndexEntry> Sorted(const std::map<std::string, Node>& nodes, HeadingOrder order,
                               const TextEncoding& encoding) {
  std::vector<std::pair<std::string, IndexEntry>> keyed;
  for (const auto& [heading, node] : nodes) {
    IndexEntry entry;
    entry.heading = heading;
    entry.pages.assign(node.pages.begin(), node.pages.end());
    entry.see = node.see;
    entry.seeAlso = node.seeAlso;
    entry.subentries = Sorted(node.children, order, encoding);
    keyed.emplace_back(HeadingSortKey(heading, order, encoding), std::move(entry));
  }
  // Headings that fold alike keep the order of their bytes.
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second.heading < b.second.heading;
  });
  std::vector<IndexEntry> entries;
  entries.reserve(keyed.size());
  for (auto& [key, entry] : keyed) entries.push_back(std::move(entry));
  return entries;
}

// Whether the row holds the bytes of the term exactly, as a whole word
// when wordOnly.
bool RowHoldsExactly(std::string_view row, const std::string& term, bool wordOnly,
                     const TextEncoding& encoding) {
  for (size_t at = row.find(term); at != std::string_view::npos; at = row.find(term, at + 1)) {
    if (!wordOnly) return true;
    bool before = false;
    // The character before: in UTF-8 its lead byte is the last byte that
    // is no continuation byte.
    if (at > 0) {
      size_t lead = at - 1;
      while (lead > 0 && encoding.Kind() == EncodingKind::kUtf8 &&
             IsUtf8Continuation(static_cast<uint8_t>(row[lead])))
        --lead;
      before = encoding.InWord(encoding.Next(row.data() + lead, at - lead).code);
    }
    const size_t after = at + term.size();
    const bool afterInWord =
        after < row.size() &&
        encoding.InWord(encoding.Next(row.data() + after, row.size() - after).code);
    if (!before && !afterInWord) return true;
  }
  return false;
}

}  // namespace

std::string HeadingSortKey(const std::string& heading, HeadingOrder order,
                           const TextEncoding& encoding) {
  const std::string folded = SortingFold(ToUtf8(heading, encoding.Kind()));
  std::string key;
  const TextEncoding& utf8 = EncodingFor(EncodingKind::kUtf8);
  ForEachCharacter(utf8, folded, [&](char32_t code, size_t at, size_t length) {
    const bool blank = code == ' ' || code == '\t' || code == '-';
    if (blank) {
      // Word by word, a run of blanks is one blank, and sorts before all.
      if (order == HeadingOrder::kWordByWord && !key.empty() && key.back() != ' ') key += ' ';
      return;
    }
    if ((code >= '0' && code <= '9') || (code >= 'a' && code <= 'z') || IsLetterOrMark(code)) {
      key.append(folded, at, length);
    }
  });
  if (!key.empty() && key.back() == ' ') key.pop_back();
  return key;
}

IndexTree BuildIndex(const EntriesFile& file,
                     const std::function<std::vector<int64_t>(const EntryTerm&)>& pagesOf,
                     HeadingOrder order, const TextEncoding& encoding) {
  std::map<std::string, Node> top;
  std::vector<std::string> references;
  for (const EntryTerm& term : file.terms) {
    const std::string& alternative = term.alternative;
    const bool seeAlso = StartsWith(alternative, kSeeAlso);
    const bool see = !seeAlso && StartsWith(alternative, kSee);
    const std::string heading = alternative.empty() || see || seeAlso ? term.term : alternative;
    Node* node = nullptr;
    std::map<std::string, Node>* level = &top;
    for (const std::string* part : {&term.firstKey, &term.secondKey, &heading}) {
      if (part->empty()) continue;
      node = &(*level)[*part];
      level = &node->children;
    }
    if (see) {
      const std::string target = alternative.substr(kSee.size());
      AddOnce(node->see, target);
      references.push_back(target);
      continue;
    }
    if (seeAlso) {
      const std::string target = alternative.substr(kSeeAlso.size());
      AddOnce(node->seeAlso, target);
      references.push_back(target);
    }
    for (int64_t page : pagesOf(term)) node->pages.insert(page);
  }
  IndexTree index;
  index.entries = Sorted(top, order, encoding);
  std::set<std::string> headings;
  for (const auto& [heading, node] : top) headings.insert(HeadingSortKey(heading, order, encoding));
  for (const std::string& target : references) {
    if (!headings.contains(HeadingSortKey(target, order, encoding))) {
      AddOnce(index.missingReferences, target);
    }
  }
  return index;
}

// The matcher finds whole words without regard to case, so a term asks it
// for what it can give and narrows that down:
// - word only (the default): the term's pages, as its page list has them;
// - not word only: the pages of every word of the text that holds the
//   term (the vocabulary, read once), each word's pages as its page list
//   has them; a term of several words is taken as whole words;
// - match case: of those pages, the ones on which some row holds the term
//   in its exact bytes (as a whole word when word only).
std::vector<int64_t> FindTermPages(Indexer& indexer, Console& console, const EntryTerm& term) {
  PagedText& text = indexer.text;
  const TextEncoding& encoding = text.Encoding();
  std::set<int64_t> pages;
  const bool partOfWords = !term.wordOnly && term.term.find(' ') == std::string::npos;
  if (!partOfWords) {
    for (int64_t page : FindWordPages(indexer, console, NormaliseWord(term.term, encoding)))
      pages.insert(page);
  } else {
    if (!indexer.vocabularyWords) {
      Vocabulary vocabulary = CollectVocabulary(text, console.files);
      indexer.vocabularyWords = std::make_shared<std::vector<std::string>>();
      for (VocabularyWord& word : vocabulary.words)
        indexer.vocabularyWords->push_back(std::move(word.word));
    }
    const std::string folded = FoldedWord(term.term, encoding);
    for (const std::string& word : *indexer.vocabularyWords) {
      if (word.find(folded) == std::string::npos) continue;
      for (int64_t page : FindWordPages(indexer, console, NormaliseWord(word, encoding)))
        pages.insert(page);
    }
  }
  std::vector<int64_t> found(pages.begin(), pages.end());
  if (!term.matchCase) return found;
  std::erase_if(found, [&](int64_t page) {
    const int block = static_cast<int>((page - 1) / kPagesPerBlock) + 1;
    const int inBlock = static_cast<int>((page - 1) % kPagesPerBlock);
    LoadBlock(text, console.files, block);
    for (int row = 0; row < kLinesPerPage; ++row) {
      if (RowHoldsExactly(text.lineBuffer.RowText(inBlock, row), term.term, term.wordOnly,
                          encoding))
        return false;
    }
    return true;
  });
  return found;
}

namespace {

void AppendReferences(std::string& out, const char* label,
                      const std::vector<std::string>& targets) {
  out += label;
  for (size_t i = 0; i < targets.size(); ++i) {
    if (i > 0) out += "; ";
    out += targets[i];
  }
}

void AppendTextEntry(std::string& out, const IndexEntry& entry, int depth, bool ranges,
                     const RangeStyle& style) {
  out.append(static_cast<size_t>(depth) * 2, ' ');
  out += entry.heading;
  if (!entry.pages.empty()) {
    out += ", ";
    AppendPageText(out, entry.pages, ranges, style);
  }
  if (!entry.see.empty()) AppendReferences(out, ". See ", entry.see);
  if (!entry.seeAlso.empty()) AppendReferences(out, ". See also ", entry.seeAlso);
  out += '\n';
  for (const IndexEntry& sub : entry.subentries)
    AppendTextEntry(out, sub, depth + 1, ranges, style);
}

void AppendJsonEntry(std::string& out, const IndexEntry& entry, EncodingKind encoding, int depth) {
  const std::string indent(static_cast<size_t>(depth) * 2 + 2, ' ');
  out += "{\"heading\": ";
  AppendJsonString(out, entry.heading, encoding);
  out += ", \"pages\": ";
  AppendJsonPages(out, entry.pages);
  for (const auto& [name, list] : {std::pair{"see", &entry.see}, {"see_also", &entry.seeAlso}}) {
    out += std::string(", \"") + name + "\": [";
    for (size_t i = 0; i < list->size(); ++i) {
      if (i > 0) out += ", ";
      AppendJsonString(out, (*list)[i], encoding);
    }
    out += "]";
  }
  out += ", \"subentries\": [";
  for (size_t i = 0; i < entry.subentries.size(); ++i) {
    out += i == 0 ? "\n" + indent + "  " : ",\n" + indent + "  ";
    AppendJsonEntry(out, entry.subentries[i], encoding, depth + 1);
  }
  if (!entry.subentries.empty()) out += "\n" + indent;
  out += "]}";
}

void AppendTsvEntry(std::string& out, const IndexEntry& entry, std::vector<std::string>& path,
                    bool ranges, const RangeStyle& style) {
  path.push_back(entry.heading);
  for (size_t level = 0; level < 3; ++level) {
    if (level < path.size()) AppendTsvField(out, path[level]);
    out += '\t';
  }
  AppendPageText(out, entry.pages, ranges, style);
  for (const std::vector<std::string>* list : {&entry.see, &entry.seeAlso}) {
    out += '\t';
    for (size_t i = 0; i < list->size(); ++i) {
      if (i > 0) out += "; ";
      AppendTsvField(out, (*list)[i]);
    }
  }
  out += '\n';
  for (const IndexEntry& sub : entry.subentries) AppendTsvEntry(out, sub, path, ranges, style);
  path.pop_back();
}

// The letter of a main heading's group: the first character of its sort
// key, in capitals where it is a to z; digits and the rest make "#".
std::string GroupOf(const IndexEntry& entry, HeadingOrder order, const TextEncoding& encoding) {
  const std::string key = HeadingSortKey(entry.heading, order, encoding);
  if (key.empty()) return "#";
  const char first = key[0];
  if (first >= 'a' && first <= 'z') return std::string(1, static_cast<char>(first - 'a' + 'A'));
  if (static_cast<uint8_t>(first) < 0x80) return "#";
  const Decoded decoded = DecodeUtf8(key.data(), key.size());
  return key.substr(0, decoded.length);
}

// The index as a JSON array of its entries.
void AppendJsonIndex(std::string& out, const IndexTree& index, const TextEncoding& encoding) {
  out += "[";
  for (size_t i = 0; i < index.entries.size(); ++i) {
    out += i == 0 ? "\n  " : ",\n  ";
    AppendJsonEntry(out, index.entries[i], encoding.Kind(), 0);
  }
  out += index.entries.empty() ? "]\n" : "\n]\n";
}

// The index as tab-separated rows under a row of column names.
void AppendTsvIndex(std::string& out, const IndexTree& index, bool ranges,
                    const RangeStyle& style) {
  out += "heading\tsubheading\tsub-subheading\tpages\tsee\tsee also\n";
  std::vector<std::string> path;
  for (const IndexEntry& entry : index.entries) AppendTsvEntry(out, entry, path, ranges, style);
}

// The index as text, each group of headings under its letter when the
// settings ask for groups.
void AppendTextIndex(std::string& out, const IndexTree& index, const ReportSettings& settings,
                     bool ranges, const RangeStyle& style, const TextEncoding& encoding) {
  std::string group;
  for (const IndexEntry& entry : index.entries) {
    if (settings.groups) {
      const std::string letter = GroupOf(entry, settings.headingOrder, encoding);
      if (letter != group) {
        if (!group.empty()) out += '\n';
        // The group's letter is UTF-8; in a text of another encoding a
        // letter above ASCII is written as the text writes it.
        out += encoding.Kind() == EncodingKind::kUtf8 || static_cast<uint8_t>(letter[0]) < 0x80
                   ? letter
                   : entry.heading.substr(0, 1);
        out += '\n';
        group = letter;
      }
    }
    AppendTextEntry(out, entry, 0, ranges, style);
  }
}

}  // namespace

std::string IndexReport(const IndexTree& index, const ReportSettings& settings, bool ranges,
                        const TextEncoding& encoding) {
  const RangeStyle style = RangeStyleFor(settings, encoding.Kind());
  std::string out;
  if (settings.format == OutputFormat::kJson) {
    AppendJsonIndex(out, index, encoding);
  } else if (settings.format == OutputFormat::kTsv) {
    AppendTsvIndex(out, index, ranges, style);
  } else {
    AppendTextIndex(out, index, settings, ranges, style, encoding);
  }
  return out;
}
