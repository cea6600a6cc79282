// Concord: writes, for each word of a list, the pages on which it occurs.

#include <memory>

#include "console/file_primitives.h"
#include "console/program.h"
#include "indexer/indexer.h"

int main(int argc, char** argv) {
  ProgramInfo info{"Concord", ConcordUsage(), /*needsTerminal=*/false, "concord",
                   ConcordOptions()};
  return RunConsoleProgram(argc, argv, info, [&info](Console& console, const CommandLine& line) {
    ConcordSettings settings;
    std::string error;
    if (!ReadConcordSettings(line, settings, error)) {
      const std::string message = CommandName(info) + ": " + error + "\n";
      WriteAll(2, message.data(), message.size());
      throw ProgramExit{kExitBadCommandLine};
    }
    auto indexer = std::make_unique<Indexer>();
    RunConcord(*indexer, console, settings);
  });
}
