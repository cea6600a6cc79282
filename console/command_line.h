#pragma once
// The command line of both programs: options in the Linux manner (--name,
// --name=VALUE or --name VALUE, a few of them also as one letter), "--"
// ending them, and the operands, which join into the command tail.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "text/text_encoding.h"

// One option a program takes.
struct OptionSpec {
  std::string name;   // the long form, without "--"
  char letter = 0;    // the one-letter form, or 0
  std::string value;  // the name of its value in the help ("N"), empty for a flag
  std::string help;   // what it does, for --help
  // The value may be left out: it is then given only as --name=VALUE, and
  // --name alone stands as a flag.
  bool valueOptional = false;
  // Told elsewhere in --help (the notes, or another option's line), where
  // a line of its own would make the help taller than a screen.
  bool toldElsewhere = false;
};

struct CommandLine {
  // The options given, by long name, with their values ("" for a flag);
  // a later one wins.
  std::map<std::string, std::string, std::less<>> options;
  std::vector<std::string> operands;

  bool Has(std::string_view name) const { return options.find(name) != options.end(); }
  // The value given, or fallback when the option was not given.
  std::string Value(std::string_view name, std::string_view fallback = {}) const;
  // The operands joined by single blanks, leading blanks and tabs dropped,
  // so that an unquoted name with a blank in it still works.
  std::string Tail() const;
};

// The options every program takes: --help (-h) and --version (-V).
const std::vector<OptionSpec>& CommonOptions();

// Parses the arguments after the program's name. Returns false with a
// message ("unknown option '--x'") when an argument is not an option of
// specs or of CommonOptions, or an option lacks its value. A lone "-" is an
// operand; every argument after "--" is one too.
bool ParseCommandLine(int argc, const char* const* argv, const std::vector<OptionSpec>& specs,
                      CommandLine& line, std::string& error);

// --encoding, which both programs take, and its value: false with the
// message when the value names no encoding.
OptionSpec EncodingOption();
bool ReadEncodingOption(const CommandLine& line, EncodingChoice& choice, std::string& error);

// --index, which both programs take (and FOLIO_INDEX stands for): where
// index files live.
OptionSpec IndexOption();

// --wrap[=WIDTH], which both programs take, and its value: 0 when not
// given, the width (80 when none is given) else; false with the message
// when the width is not a number from 20 to 128.
OptionSpec WrapOption();
bool ReadWrapOption(const CommandLine& line, int& width, std::string& error);

// The lines of --help that list the options.
std::vector<std::string> OptionHelpLines(const std::vector<OptionSpec>& specs);
