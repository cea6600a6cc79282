#pragma once
// Default options from outside the command line: the configuration file,
// shared by both programs, and the environment (FOLIO, CONCORD and the
// variables that stand for one option, such as FOLIO_INDEX). They are read
// before the command line, so that the command line wins over them, and the
// environment wins over the file.
//
// The configuration file holds one option a line, written as on the
// command line (--mouse, --tabs=4, --tabs 4). A line whose first non-blank
// is # is a comment; blank lines are skipped. Lines before any section
// header hold for both programs; after "[folio]" or "[concord]" they hold
// for that program alone, until the next header.

#include <string>
#include <string_view>
#include <vector>

#include "console/command_line.h"

// Splits a variable's value into arguments as a shell would, in its
// simplest form: blanks and tabs separate them; '...' keeps everything in
// it as it is; "..." keeps blanks, and a backslash in it or outside quotes
// keeps the next character as it is. False with the message for an
// unterminated quote.
bool SplitOptionWords(std::string_view text, std::vector<std::string>& words, std::string& error);

// One line of the configuration file that holds an option for the program.
struct ConfigLine {
  int number = 0;  // from 1
  std::vector<std::string> words;
};

// The lines of a configuration file's text that hold for the program named
// (its command, "folio"), in order. False with "LINE: message" for a line
// that cannot be read (an unknown section, an unterminated quote).
bool ReadConfigText(std::string_view text, std::string_view program, std::vector<ConfigLine>& lines,
                    std::string& error);

// Where the configuration file is: $XDG_CONFIG_HOME/folio/config, or
// ~/.config/folio/config where that variable is unset or not an absolute
// path; empty when neither can be found.
std::string ConfigFilePath();

// A variable that stands for one option: FOLIO_INDEX=cache for
// --index=cache.
struct OptionVariable {
  std::string variable;
  std::string option;
};

// Where the program's default options come from.
struct OptionSources {
  std::string program;   // "folio": its section of the file
  std::string variable;  // "FOLIO": its variable of options
  std::vector<OptionVariable> optionVariables = {};
};

// Reads the default options of the configuration file and the environment
// into line, checked against specs as the command line is. False with a
// message that names where the bad option came from ("FOLIO: unknown
// option '--x'", "PATH:3: unknown option '--x'").
bool ReadDefaultOptions(const OptionSources& sources, const std::vector<OptionSpec>& specs,
                        CommandLine& line, std::string& error);
