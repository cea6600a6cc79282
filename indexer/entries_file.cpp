// The reader of the concordance file.

#include "indexer/entries_file.h"

#include <array>

namespace {

constexpr size_t kFields = 6;

// The result is a view into the caller's bytes, empty when the field is all blanks. A CR is taken
// off at the back only, which turns a CR LF line end into a plain one.
std::string_view Trimmed(std::string_view field) {
  while (!field.empty() && (field.back() == ' ' || field.back() == '\t' || field.back() == '\r'))
    field.remove_suffix(1);
  while (!field.empty() && (field.front() == ' ' || field.front() == '\t')) field.remove_prefix(1);
  return field;
}

// A field of 0 or 1; anything else keeps the fallback and is a problem.
bool Flag(std::string_view field, bool fallback, const char* name, int line,
          std::vector<std::string>& problems) {
  if (field.empty()) return fallback;
  if (field == "0") return false;
  if (field == "1") return true;
  problems.push_back("line " + std::to_string(line) + ": " + name + " must be 0 or 1");
  return fallback;
}

}  // namespace

EntriesFile ReadEntriesFile(std::string_view content) {
  EntriesFile file;
  int lineNumber = 0;
  while (!content.empty()) {
    const size_t end = content.find('\n');
    const std::string_view line = Trimmed(content.substr(0, end));
    content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
    // Comments and blank lines count too, so the numbers in problems match the file.
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;
    std::array<std::string_view, kFields> fields{};
    std::string_view rest = line;
    // A null data pointer marks that the last field had no semicolon after it. For "a;" the rest
    // is empty but not null, so a second, empty field is read before the loop ends.
    for (size_t field = 0; field < kFields && rest.data() != nullptr; ++field) {
      const size_t semicolon = rest.find(';');
      fields[field] = Trimmed(rest.substr(0, semicolon));
      rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
    }
    // A semicolon after the sixth field with nothing behind it leaves an empty rest and is no
    // problem.
    if (!rest.empty()) {
      file.problems.push_back("line " + std::to_string(lineNumber) +
                              ": more than six fields; the rest is left out");
    }
    if (fields[0].empty()) {
      file.problems.push_back("line " + std::to_string(lineNumber) + ": no search term");
      continue;
    }
    EntryTerm term;
    // The strings copy their bytes here, so the terms may outlive content.
    term.term = fields[0];
    term.alternative = fields[1];
    term.firstKey = fields[2];
    term.secondKey = fields[3];
    term.matchCase = Flag(fields[4], false, "match case", lineNumber, file.problems);
    term.wordOnly = Flag(fields[5], true, "word only", lineNumber, file.problems);
    term.line = lineNumber;
    file.terms.push_back(std::move(term));
  }
  return file;
}
