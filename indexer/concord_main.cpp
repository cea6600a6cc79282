// Concord: writes, for each word of a list, the pages on which it occurs.

#include <memory>

#include "console/program.h"
#include "indexer/indexer.h"

int main(int argc, char** argv) {
  ProgramInfo info{"Concord", ConcordUsage(), /*needsTerminal=*/false};
  return RunConsoleProgram(argc, argv, info, [](Console& console, const std::string& tail) {
    auto indexer = std::make_unique<Indexer>();
    RunConcord(*indexer, console, tail);
  });
}
