// Folio: reads a long plain-text file as a printed book.

#include <memory>

#include "console/program.h"
#include "pager/pager.h"

int main(int argc, char** argv) {
  ProgramInfo info{"Folio", FolioUsage(), /*needsTerminal=*/true};
  return RunConsoleProgram(argc, argv, info, [](Console& console, const std::string& tail) {
    // The pager's tables are large; they live on the heap for the whole run.
    auto pager = std::make_unique<Pager>();
    RunFolio(*pager, console, tail);
  });
}
