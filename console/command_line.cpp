/*
 * Turns argv into options keyed by long name and a list of operands, and reads single options back
 * out of that map. Parsing checks only that an option is known and that its value is present or
 * absent as its spec demands. What a value means is checked afterwards by ReadEncodingOption and
 * ReadWrapOption, which therefore need a line that is already parsed. The same OptionSpec entries
 * drive both the parser and the help listing.
 */
#include "console/command_line.h"

#include <algorithm>

#include "text/row_breaks.h"

namespace {

// The program's own specs are searched first, so one of them would hide a common option of the
// same name. The pointer leads into specs or the static common list and holds only while that
// vector is unchanged.
const OptionSpec* FindLong(const std::vector<OptionSpec>& specs, std::string_view name) {
  for (const auto* list : {&specs, &CommonOptions()}) {
    for (const OptionSpec& spec : *list) {
      if (spec.name == name) return &spec;
    }
  }
  return nullptr;
}

const OptionSpec* FindLetter(const std::vector<OptionSpec>& specs, char letter) {
  for (const auto* list : {&specs, &CommonOptions()}) {
    for (const OptionSpec& spec : *list) {
      if (spec.letter != 0 && spec.letter == letter) return &spec;
    }
  }
  return nullptr;
}

}  // namespace

std::string CommandLine::Value(std::string_view name, std::string_view fallback) const {
  auto found = options.find(name);
  // An option given as "--name=" yields the empty string, not the fallback. The result is a copy,
  // so the fallback may be a temporary.
  return std::string(found == options.end() ? fallback : std::string_view(found->second));
}

std::string CommandLine::Tail() const {
  std::string tail;
  for (size_t i = 0; i < operands.size(); ++i) {
    if (i > 0) tail.push_back(' ');
    tail += operands[i];
  }
  // Without operands, or with blanks alone, nothing is found, and substr would throw on npos.
  // Trailing blanks stay.
  std::string::size_type first = tail.find_first_not_of(" \t");
  return first == std::string::npos ? std::string() : tail.substr(first);
}

const std::vector<OptionSpec>& CommonOptions() {
  static const std::vector<OptionSpec> common = {
      {"help", 'h', "", "show this help and end"},
      {"version", 'V', "", "show the version and end"},
  };
  return common;
}

// Adds to line without clearing it. After a false return, line still holds what came before the
// bad argument.
bool ParseCommandLine(int argc, const char* const* argv, const std::vector<OptionSpec>& specs,
                      CommandLine& line, std::string& error) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    // The size test makes an empty argument an operand too, and guarantees that argument[1] exists
    // below. Operands may stand between options.
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      line.operands.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    const OptionSpec* spec = nullptr;
    std::string_view value;
    bool hasValue = false;
    if (argument[1] == '-') {
      std::string_view name = argument.substr(2);
      // Only the first "=" splits: "--index=a=b" gives the name "index" and the value "a=b".
      const size_t equals = name.find('=');
      if (equals != std::string_view::npos) {
        value = name.substr(equals + 1);
        name = name.substr(0, equals);
        hasValue = true;
      }
      spec = FindLong(specs, name);
    } else if (argument.size() == 2) {
      // Letters cannot be joined: "-hV" has three characters, so spec stays null and the argument
      // is refused as unknown.
      spec = FindLetter(specs, argument[1]);
    }
    if (spec == nullptr) {
      error = "unknown option '" + std::string(argument) + "'";
      return false;
    }
    if (spec->valueOptional) {
      // Nothing to do: the value is what follows "=", if anything.
    } else if (spec->value.empty()) {
      // Even "--help=" is refused, since hasValue records the "=" and not whether text follows it.
      if (hasValue) {
        error = "option '--" + spec->name + "' takes no value";
        return false;
      }
    } else if (!hasValue) {
      if (i + 1 >= argc) {
        error = "option '--" + spec->name + "' needs a value";
        return false;
      }
      // The next argument is taken whatever it looks like, even "--" or another option. Advancing
      // i keeps the loop from reading it a second time.
      value = argv[++i];
    }
    // The key is the spec's long name, not what was typed, so -h and --help both set "help".
    line.options[spec->name] = std::string(value);
  }
  return true;
}

OptionSpec EncodingOption() {
  return {"encoding", 0, "NAME", "auto (from the text; the default), cp437, utf-8, latin1"};
}

bool ReadEncodingOption(const CommandLine& line, EncodingChoice& choice, std::string& error) {
  // Leaving the option out takes the same path as "auto". On failure choice keeps its earlier
  // value.
  const std::optional<EncodingChoice> parsed = ParseEncodingChoice(line.Value("encoding", "auto"));
  if (!parsed) {
    error = "unknown encoding '" + line.Value("encoding") + "'";
    return false;
  }
  choice = *parsed;
  return true;
}

OptionSpec IndexOption() {
  return {"index", 0, "WHERE", "where index files live: beside (default), cache, never"};
}

OptionSpec WrapOption() {
  // The final true sets valueOptional. In "--wrap 72" the 72 is thus an operand, and only
  // "--wrap=72" sets the width.
  return {"wrap", 0, "WIDTH", "lines cut at blanks into rows of WIDTH (20-128, 80)", true};
}

bool ReadWrapOption(const CommandLine& line, int& width, std::string& error) {
  width = 0;
  if (!line.Has("wrap")) return true;
  const std::string value = line.Value("wrap");
  if (value.empty()) {
    width = kDefaultWrap;
    return true;
  }
  // The length limit keeps std::stoi from throwing on a long run of digits, and the empty value
  // has already returned above. "072" passes as 72, while "+72" and "1000" become -1 and fail the
  // range test below.
  const bool digits =
      value.size() <= 3 && value.find_first_not_of("0123456789") == std::string::npos;
  const int given = digits ? std::stoi(value) : -1;
  if (given < kNarrowestWrap || given > kWidestWrap) {
    error = "invalid wrap width '" + value + "': a number from " + std::to_string(kNarrowestWrap) +
            " to " + std::to_string(kWidestWrap);
    return false;
  }
  width = given;
  return true;
}

std::vector<std::string> OptionHelpLines(const std::vector<OptionSpec>& specs) {
  const std::vector<OptionSpec>& common = CommonOptions();
  std::vector<const OptionSpec*> all;
  all.reserve(specs.size() + common.size());
  for (const OptionSpec& spec : specs) {
    if (!spec.toldElsewhere) all.push_back(&spec);
  }
  for (const OptionSpec& spec : common) all.push_back(&spec);
  std::vector<std::string> lines;
  lines.reserve(all.size());
  std::vector<std::string> forms;
  forms.reserve(all.size());
  size_t widest = 0;
  for (const OptionSpec* spec : all) {
    // Four blanks take the place of "-h, " so that the long names line up.
    std::string form = spec->letter != 0 ? std::string("-") + spec->letter + ", " : "    ";
    form += "--" + spec->name;
    if (spec->valueOptional) {
      form += "[=" + spec->value + "]";
    } else if (!spec->value.empty()) {
      form += "=" + spec->value;
    }
    widest = std::max(widest, form.size());
    forms.push_back(std::move(form));
  }
  for (size_t i = 0; i < all.size(); ++i) {
    std::string line = "  " + forms[i];
    // Padding needs the widest form, hence the two passes. With the common options alone that is
    // "-V, --version", 13 characters, so each help text starts after 2 + 13 + 2 = 17. No form is
    // wider, so resize never cuts one.
    line.resize(2 + widest + 2, ' ');
    lines.push_back(line + all[i]->help);
  }
  return lines;
}
