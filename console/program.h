#pragma once
// The frame of both programs: the command line, the console, the terminal,
// and the one place where the program ends.

#include <functional>
#include <string>
#include <vector>

#include "console/command_line.h"
#include "console/console.h"

struct ProgramInfo {
  std::string name;                     // "Folio"
  std::vector<std::string> usageLines;  // printed by --help
  bool needsTerminal = false;           // Folio cannot run without one
  std::string command;                  // "folio", for messages; the name in lower case if empty
  std::vector<OptionSpec> options;      // besides --help and --version
};

// The exit code of a command line that cannot be understood.
constexpr int kExitBadCommandLine = 2;

// Parses the command line; handles --help and --version, and an unknown
// option (a message and exit code 2); sets up the console (standard
// streams, terminal, signals), runs body with the command line, and
// returns the exit code: 0 when body returns, the code of a ProgramExit it
// throws, 1 for any other exception. The terminal is restored on every way
// out.
int RunConsoleProgram(int argc, const char* const* argv, const ProgramInfo& info,
                      const std::function<void(Console&, const CommandLine& line)>& body);

// The program's name as its messages begin: "folio".
std::string CommandName(const ProgramInfo& info);
