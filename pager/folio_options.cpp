// What Folio's command line says and takes: the usage text, the options
// and the notes of --help, and the settings read from them.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pager/key_list.h"
#include "pager/pager.h"

const std::vector<std::string>& FolioUsage() {
  static const std::vector<std::string> usage = {
      "Syntax  : Folio filename ",
      "",
      "          filename  = ASCII file to read. ",
      "                      any number of lines.",
      "                      128 char. per line max.",
  };
  return usage;
}

const std::vector<OptionSpec>& FolioOptions() {
  static const std::vector<OptionSpec> options = {
      EncodingOption(),
      {"binary", 0, "", "show a file that looks binary without asking first"},
      {"mouse", 0, "", "the mouse wheel scrolls, three lines a notch"},
      {"tabs", 0, "N", "tab stops every N columns (8; 0 shows the PC's glyph)"},
      IndexOption(),
      {"resume", 0, "", "open the text where it was left"},
      // The notes of --help tell --page with +N.
      {"page", 0, "N", "open at page N, as +N does", false, true},
      WrapOption(),
      {"words", 0, "FILE", "light FILE's words as concord does (and --match-case)"},
      // The line of --words tells --match-case.
      {"match-case", 0, "", "the words of --words only in their own case", false, true},
  };
  return options;
}

namespace {

// The paragraph on the keys is filled to 76 columns.
constexpr size_t kKeyNoteWidth = 79;

// Adds the keys as one piece, which a line break never splits (a list of
// keys cut after one of its commas reads as if it ended there), and then
// the words after them one by one.
void AddNote(std::vector<std::string>& pieces, std::string_view keys, std::string_view words) {
  if (!keys.empty()) pieces.emplace_back(keys);
  while (!words.empty()) {
    const size_t blank = words.find(' ');
    pieces.emplace_back(words.substr(0, blank));
    words = blank == std::string_view::npos ? std::string_view() : words.substr(blank + 1);
  }
}

bool ShowsHelp(const KeyRow& row) {
  return std::ranges::any_of(
      row.bindings, [](const KeyBinding& binding) { return binding.verb == Verb(ShowHelp); });
}

// What --help says of the keys, made from the key list: the keys of the
// help as the heading, then each row that --help names, in the list's
// order, filled into lines.
std::vector<std::string> KeyNotes() {
  std::vector<std::string> pieces = {"Keys"};
  for (const KeyRow& row : FolioKeys()) {
    if (ShowsHelp(row))
      AddNote(pieces, "(" + std::string(row.noteKeys), std::string(row.note) + "):");
  }
  for (const KeyRow& row : FolioKeys()) {
    if (!ShowsHelp(row)) AddNote(pieces, row.noteKeys, row.note);
  }
  std::vector<std::string> lines = {""};
  for (const std::string& piece : pieces) {
    std::string& line = lines.back();
    if (line.empty()) {
      line = piece;
    } else if (line.size() + 1 + piece.size() <= kKeyNoteWidth) {
      line += " " + piece;
    } else {
      lines.push_back(piece);
    }
  }
  return lines;
}

}  // namespace

const std::vector<std::string>& FolioHelpNotes() {
  static const std::vector<std::string> notes = [] {
    std::vector<std::string> lines = {
        "",
        "No FILE, or -: standard input (git log | folio), as for a pipe named as FILE.",
        "+N, --page=N: open at page N; +/TEXT: at the first line holding TEXT, lit.",
        "",
    };
    for (const std::string& line : KeyNotes()) lines.push_back(line);
    return lines;
  }();
  return notes;
}

namespace {

// A page number as +N or --page=N give it: digits only, from 1; a number
// past any book's pages is kept as the largest, which opens the last page.
bool ReadStartPage(const std::string& value, int64_t& page, std::string& error) {
  constexpr size_t kMostDigits = 18;
  const bool digits = !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
  page = !digits ? 0 : value.size() > kMostDigits ? INT64_MAX : std::stoll(value);
  if (page < 1) {
    error = "invalid page '" + value + "': a page number from 1";
    return false;
  }
  return true;
}

// +N or +/TEXT before the file's name says where to open: it is taken off
// the operands, and the rest name the file. A file whose name begins
// with + is named as ./+NAME.
bool ReadStartPlace(const CommandLine& line, FolioSettings& settings, std::string& error) {
  CommandLine rest = line;
  if (!rest.operands.empty() && rest.operands.front().size() > 1 &&
      rest.operands.front().front() == '+') {
    const std::string place = rest.operands.front().substr(1);
    rest.operands.erase(rest.operands.begin());
    if (place.front() == '/') {
      settings.startText = place.substr(1);
      if (settings.startText.empty()) {
        error = "+/ needs the text to open at";
        return false;
      }
    } else if (!ReadStartPage(place, settings.startPage, error)) {
      return false;
    }
  }
  settings.fileName = rest.Tail();
  if (line.Has("page")) return ReadStartPage(line.Value("page"), settings.startPage, error);
  return true;
}

}  // namespace

bool ReadFolioSettings(const CommandLine& line, FolioSettings& settings, std::string& error) {
  if (!ReadStartPlace(line, settings, error)) return false;
  settings.mouse = line.Has("mouse");
  settings.binary = line.Has("binary");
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
  if (line.Has("index") && !ReadIndexPlace(line.Value("index"), settings.indexPlace, error)) {
    return false;
  }
  settings.resume = line.Has("resume");
  if (!ReadWrapOption(line, settings.wrap, error)) return false;
  settings.matchCase = line.Has("match-case");
  if (line.Has("words")) {
    // The list is read whole before the text opens: a list that cannot be
    // read is told on the command line's terms, as a bad option is.
    std::ifstream list(line.Value("words"), std::ios::binary);
    if (!list) {
      error = "cannot read the word list '" + line.Value("words") + "'";
      return false;
    }
    settings.wordList = std::string(std::istreambuf_iterator<char>(list), {});
    settings.wordListName = line.Value("words");
    settings.hasWordList = true;
  }
  return ReadEncodingOption(line, settings.encoding, error);
}
