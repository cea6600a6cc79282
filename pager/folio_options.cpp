// What Folio's command line says and takes: the usage text, the options
// and the notes of --help, and the settings read from them.

#include <string>
#include <vector>

#include "pager/pager.h"

const std::vector<std::string>& FolioUsage() {
  static const std::vector<std::string> usage = {
      "Syntax  : Folio filename ",
      "",
      "          filename  = ASCII file to read. ",
      "                      175,000 lines max.",
      "                      128 char. per line max.",
  };
  return usage;
}

const std::vector<OptionSpec>& FolioOptions() {
  static const std::vector<OptionSpec> options = {
      EncodingOption(),
      {"mouse", 0, "", "the mouse wheel scrolls, three lines a notch"},
      {"tabs", 0, "N", "tabs as blanks to the next multiple of N columns"},
  };
  return options;
}

const std::vector<std::string>& FolioHelpNotes() {
  static const std::vector<std::string> notes = {
      "",
      "With no FILE, or when FILE is -, folio reads standard input: git log | folio.",
      "--tabs: 8 by default in utf-8 and latin1, the tab glyph in cp437; 0: the glyph.",
      "",
      "Keys (F1 or h shows them all while reading): Up, Down, PgUp, PgDn, b, Space",
      "move; Home, End, g, G go to the first or last page; digits and Enter go to a",
      "page, Enter alone back; S, s, / scan forward, ? backward, R, n, N repeat;",
      "M, K set and recall the bookmark; Esc, q end.",
  };
  return notes;
}

bool ReadFolioSettings(const CommandLine& line, FolioSettings& settings, std::string& error) {
  settings.fileName = line.Tail();
  settings.mouse = line.Has("mouse");
  if (line.Has("tabs")) {
    const std::string value = line.Value("tabs");
    const bool digits = !value.empty() && value.size() <= 3 &&
                        value.find_first_not_of("0123456789") == std::string::npos;
    settings.tabs = digits ? std::stoi(value) : -1;
    if (settings.tabs < 0 || settings.tabs > kMaxTabStop) {
      error = "invalid tab stop '" + value + "': a number from 0 to " + std::to_string(kMaxTabStop);
      return false;
    }
  }
  return ReadEncodingOption(line, settings.encoding, error);
}
