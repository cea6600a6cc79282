// Folio: reads a long plain-text file as a printed book.

#include <memory>

#include "console/program.h"
#include "pager/pager.h"

int main(int argc, char** argv) {
  ProgramInfo info{"Folio", /*needsTerminal=*/true, "folio", FolioOptions()};
  // Standard input may be the text; +N or +/TEXT says where to open it.
  info.synopsis = "[+N | +/TEXT] [FILE]";
  info.defaults = {"folio", "FOLIO", {{"FOLIO_INDEX", "index"}}};
  // On a terminal of 24 rows the window's last row is left out; pastes
  // come whole, for the prompts; a larger window is used whole.
  info.terminal = {.rowLeftOutOf24 = 24, .bracketedPaste = true, .followsWindow = true};
  info.helpNotes = FolioHelpNotes();
  // Without a terminal, a file that cannot be read is named first.
  info.checkWithoutTerminal = [&info](Console& console, const CommandLine& line) {
    FolioSettings settings;
    std::string error;
    if (!ReadFolioSettings(line, settings, error)) BadCommandLine(info, error);
    CheckBeforeTerminal(console, settings);
  };
  return RunConsoleProgram(argc, argv, info, [&info](Console& console, const CommandLine& line) {
    FolioSettings settings;
    std::string error;
    if (!ReadFolioSettings(line, settings, error)) BadCommandLine(info, error);
    // The pager's tables are large; they live on the heap for the whole run.
    auto pager = std::make_unique<Pager>();
    RunFolio(*pager, console, settings);
    if (!pager->notes.empty()) throw ProgramExit{0, pager->notes};
  });
}
