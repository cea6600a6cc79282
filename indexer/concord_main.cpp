// Concord: writes, for each word of a list, the pages on which it occurs.

#include <memory>

#include "console/program.h"
#include "indexer/indexer.h"

int main(int argc, char** argv) {
  ProgramInfo info{"Concord", /*needsTerminal=*/false, "concord", ConcordOptions()};
  // In a pipeline, with neither the words nor the page lists on the
  // terminal, Concord is a filter and leaves the terminal alone.
  info.usesTerminal = ConcordUsesTerminal;
  info.defaults = {"concord", "CONCORD", {{"FOLIO_INDEX", "index"}}};
  info.helpNotes = {"FILE may be a pipe, or - for standard input (the words then from --words)."};
  // On a terminal of 24 rows the prompt stays; the oldest line of the
  // output below it is the one left out.
  info.terminal.rowLeftOutOf24 = 2;
  return RunConsoleProgram(argc, argv, info, [&info](Console& console, const CommandLine& line) {
    ConcordSettings settings;
    std::string error;
    if (!ReadConcordSettings(line, settings, error)) BadCommandLine(info, error);
    auto indexer = std::make_unique<Indexer>();
    RunConcord(*indexer, console, settings);
  });
}
