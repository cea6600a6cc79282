#pragma once
// The frame of both programs: the command line, the console, the terminal,
// and the one place where the program ends.

#include <functional>
#include <string>
#include <vector>

#include "console/command_line.h"
#include "console/console.h"
#include "console/option_defaults.h"
#include "console/terminal.h"

struct ProgramInfo {
  std::string name;                 // "Folio"
  bool needsTerminal = false;       // Folio cannot run without one
  std::string command;              // "folio", for messages; the name in lower case if empty
  std::vector<OptionSpec> options;  // besides --help and --version
  // Where default options come from before the command line: the
  // program's section of the configuration file and its variables. With no
  // program named, none are read.
  OptionSources defaults = {};
  // The operands after the options in the short usage: "FILE" gives
  // "Usage: folio [OPTION]... FILE".
  std::string synopsis = "FILE";
  // Whether the run is to open the terminal, from the command line and
  // whether standard input and output are terminals; null opens it always.
  // A program that does not open it draws nothing on the terminal.
  std::function<bool(const CommandLine& line, bool inIsTerminal, bool outIsTerminal)> usesTerminal =
      nullptr;
  // What the program asks of the terminal: the row it can do without on a
  // terminal of 24 rows, whether pastes come whole.
  TerminalSetup terminal = {};
  // Lines that --help writes after the options.
  std::vector<std::string> helpNotes = {};
  // For a program that needs a terminal and has none: what it checks of
  // its command line first, so that a fault there (a file that is not
  // there) is named before the missing terminal is. It ends the program by
  // throwing ProgramExit, as the body does; when it returns, the missing
  // terminal is told.
  std::function<void(Console&, const CommandLine& line)> checkWithoutTerminal = nullptr;
};

// The exit code of a command line that cannot be understood.
constexpr int kExitBadCommandLine = 2;

// Parses the command line; handles --help and --version, and an unknown
// option (the message, the short usage and exit code 2, all on standard
// error); sets up the console (standard streams, terminal, signals), runs
// body with the command line, and returns the exit code: 0 when body
// returns, the code of a ProgramExit it throws, 1 for any other exception.
// The terminal is restored on every way out, and only then is the error
// text of a ProgramExit written to standard error.
int RunConsoleProgram(int argc, const char* const* argv, const ProgramInfo& info,
                      const std::function<void(Console&, const CommandLine& line)>& body);

// The program's name as its messages begin: "folio".
std::string CommandName(const ProgramInfo& info);
// "Usage: folio [OPTION]... FILE".
std::string ShortUsage(const ProgramInfo& info);
// Ends the program with code 2 after a command line that cannot be used:
// "folio: MESSAGE", the short usage and where to find more, on standard
// error.
[[noreturn]] void BadCommandLine(const ProgramInfo& info, const std::string& message);
