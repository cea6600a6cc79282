/*
 * Collects default options into one CommandLine from the weakest source to the strongest, so that
 * a later value for an option replaces an earlier one. ReadDefaultOptions takes the configuration
 * file first, then the variables for single options, then the program's own variable. File rows
 * and that last variable are split by SplitOptionWords, and the words of all three sources go
 * through ParseWords to be checked. The first failure ends the reading, with the place it came
 * from put in front of its message.
 */
#include "console/option_defaults.h"

#include <cstdlib>

#include "files/small_file.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// Parses words as the command line's arguments, into a line of their own
// first, so that an operand (a file name) is refused: default options name
// no file.
bool ParseWords(const std::vector<std::string>& words, const std::vector<OptionSpec>& specs,
                CommandLine& line, std::string& error) {
  // The first entry fills the place of the program's name. The pointers added next borrow from
  // words, which must stay unchanged until the parse is done.
  std::vector<const char*> argv = {"defaults"};
  for (const std::string& word : words) argv.push_back(word.c_str());
  CommandLine read;
  if (!ParseCommandLine(static_cast<int>(argv.size()), argv.data(), specs, read, error))
    return false;
  if (!read.operands.empty()) {
    error = "'" + read.operands.front() + "' is not an option";
    return false;
  }
  // Reached only when all the words were accepted, so a refused set leaves line as it was. An
  // option already there is overwritten.
  for (auto& [name, value] : read.options) line.options[name] = value;
  return true;
}

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// Appends to word what the quote that opens at text[open] holds, and gives
// where the quote closes: npos when it does not. Inside single quotes every
// character stands for itself; inside double quotes a backslash keeps the
// next character.
size_t AppendQuoted(std::string_view text, size_t open, std::string& word) {
  const char quote = text[open];
  if (quote == '\'') {
    const size_t end = text.find(quote, open + 1);
    if (end != std::string_view::npos) word.append(text.substr(open + 1, end - open - 1));
    return end;
  }
  size_t j = open + 1;
  for (; j < text.size() && text[j] != '"'; ++j) {
    // Stepping past the backslash here keeps an escaped quote from ending the loop: "a\"b" gives
    // a"b.
    if (text[j] == '\\' && j + 1 < text.size()) ++j;
    word.push_back(text[j]);
  }
  return j >= text.size() ? std::string_view::npos : j;
}

}  // namespace

bool SplitOptionWords(std::string_view text, std::vector<std::string>& words, std::string& error) {
  std::string word;
  // Tracked apart from word, because a pair of empty quotes makes a word that has no characters.
  bool inWord = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (IsBlank(c)) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
      continue;
    }
    inWord = true;
    if (c == '\'' || c == '"') {
      const size_t end = AppendQuoted(text, i, word);
      if (end == std::string_view::npos) {
        error = "unterminated quote";
        return false;
      }
      // Left on the closing quote, which the loop's ++i then steps past. The word goes on after
      // it, so a'b c'd is the single word ab cd.
      i = end;
    } else if (c == '\\' && i + 1 < text.size()) {
      word.push_back(text[++i]);
    } else {
      word.push_back(c);
    }
  }
  if (inWord) words.push_back(word);
  return true;
}

bool ReadConfigText(std::string_view text, std::string_view program, std::vector<ConfigLine>& lines,
                    std::string& error) {
  bool forProgram = true;
  int number = 0;
  while (!text.empty()) {
    ++number;
    const size_t end = text.find('\n');
    // On a last row without a line feed, end is npos and substr takes all that is left.
    std::string_view row = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    while (!row.empty() && IsBlank(row.front())) row.remove_prefix(1);
    while (!row.empty() && IsBlank(row.back())) row.remove_suffix(1);
    if (row.empty() || row.front() == '#') continue;
    if (row.front() == '[') {
      if (row.back() != ']' || (row != "[folio]" && row != "[concord]")) {
        error = std::to_string(number) + ": unknown section '" + std::string(row) +
                "': [folio] or [concord]";
        return false;
      }
      forProgram = row.substr(1, row.size() - 2) == program;
      continue;
    }
    ConfigLine line{number, {}};
    std::string splitError;
    // Rows meant for the other program are split too, so an unterminated quote there also fails
    // the read.
    if (!SplitOptionWords(row, line.words, splitError)) {
      error = std::to_string(number) + ": " + splitError;
      return false;
    }
    if (forProgram) lines.push_back(std::move(line));
  }
  return true;
}

std::string ConfigFilePath() {
  // A relative value is ignored, as if the variable were unset: a folder
  // that moved with the working directory would be no place to keep
  // settings.
  const std::string config = EnvironmentValue("XDG_CONFIG_HOME");
  if (!config.empty() && config.front() == '/') return config + "/folio/config";
  const std::string home = EnvironmentValue("HOME");
  if (home.empty()) return {};
  return home + "/.config/folio/config";
}

bool ReadDefaultOptions(const OptionSources& sources, const std::vector<OptionSpec>& specs,
                        CommandLine& line, std::string& error) {
  const std::string path = ConfigFilePath();
  std::string text;
  // When ReadSmallFile gives false, the file is passed over without an error and the environment
  // is still read.
  if (!path.empty() && ReadSmallFile(path, text)) {
    std::vector<ConfigLine> lines;
    std::string lineError;
    if (!ReadConfigText(text, sources.program, lines, lineError)) {
      error = path + ":" + lineError;
      return false;
    }
    for (const ConfigLine& configLine : lines) {
      if (!ParseWords(configLine.words, specs, line, lineError)) {
        error = path;
        error.append(":").append(std::to_string(configLine.number)).append(": ").append(lineError);
        return false;
      }
    }
  }
  for (const OptionVariable& variable : sources.optionVariables) {
    const char* value = std::getenv(variable.variable.c_str());
    if (value == nullptr || *value == '\0') continue;
    std::string variableError;
    // The value is not split into words, so blanks and quotes in it reach the parser as they are.
    if (!ParseWords({"--" + variable.option + "=" + value}, specs, line, variableError)) {
      error = variable.variable + ": " + variableError;
      return false;
    }
  }
  if (sources.variable.empty()) return true;
  // An unset variable gives an empty string here, which splits into no words.
  const std::string value = EnvironmentValue(sources.variable.c_str());
  std::vector<std::string> words;
  std::string variableError;
  if (!SplitOptionWords(value, words, variableError) ||
      !ParseWords(words, specs, line, variableError)) {
    error = sources.variable + ": " + variableError;
    return false;
  }
  return true;
}
