#pragma once
// The frame of both programs: the command line, the console, the terminal,
// and the one place where the program ends.

#include <functional>
#include <string>
#include <vector>

#include "console/console.h"

struct ProgramInfo {
  std::string name;                     // "Folio"
  std::vector<std::string> usageLines;  // printed by --help
  bool needsTerminal = false;           // Folio cannot run without one
};

// Handles --help and --version, sets up the console (standard streams,
// terminal, signals), runs body with the command tail, and returns the
// exit code: 0 when body returns, the code of a ProgramExit it throws, 1
// for any other exception. The terminal is restored on every way out.
int RunConsoleProgram(int argc, const char* const* argv, const ProgramInfo& info,
                      const std::function<void(Console&, const std::string& tail)>& body);
