// Any bytes as a concordance file: the reader never fails, every term it
// keeps has a search term and came from a line of the file, the index
// built from it holds each term's heading, and sorting and writing the
// index in every format stay within what they were given.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "indexer/entries.h"
#include "indexer/entries_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  const EntriesFile file = ReadEntriesFile(content);
  int lines = 1;
  for (char c : content) lines += c == '\n';
  for (const EntryTerm& term : file.terms) {
    if (term.term.empty() || term.line < 1 || term.line > lines) __builtin_trap();
    if (term.term.find(';') != std::string::npos) __builtin_trap();
  }
  for (EncodingKind kind : {EncodingKind::kCp437, EncodingKind::kUtf8, EncodingKind::kLatin1}) {
    const TextEncoding& encoding = EncodingFor(kind);
    for (HeadingOrder order : {HeadingOrder::kWordByWord, HeadingOrder::kLetterByLetter}) {
      const IndexTree index = BuildIndex(
          file,
          [](const EntryTerm& term) {
            return std::vector<int64_t>{term.line, term.line + 1};
          },
          order, encoding);
      if (!file.terms.empty() && index.entries.empty()) __builtin_trap();
      for (OutputFormat format : {OutputFormat::kText, OutputFormat::kTsv, OutputFormat::kJson}) {
        ReportSettings settings;
        settings.format = format;
        settings.groups = true;
        settings.headingOrder = order;
        IndexReport(index, settings, /*ranges=*/true, encoding);
      }
    }
  }
  return 0;
}
