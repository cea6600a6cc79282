// The life of Folio: the start values, the start-up shared with Concord
// (file checks, the block table from the index file or from a pass, block
// 1), the command loop, and the closing screen after Esc.

#include <optional>
#include <string>
#include <vector>

#include "pager/pager.h"

namespace {

constexpr uint8_t kNoticeAttribute = 7;
constexpr uint8_t kBlinkingNoticeAttribute = 140;  // blinking light red on black

const char* const kFirstNotice = "Folio: thank you for reading.";
const char* const kSecondNotice = "Come back to your book any time.";

}  // namespace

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
  static const std::vector<OptionSpec> options = {EncodingOption()};
  return options;
}

bool ReadFolioSettings(const CommandLine& line, FolioSettings& settings, std::string& error) {
  settings.fileName = line.Tail();
  return ReadEncodingOption(line, settings.encoding, error);
}

void RunFolio(Pager& pager, Console& console, const FolioSettings& settings) {
  pager.statusText = BuildStatusText();
  pager.view = ViewPosition{1, 0, 0};
  pager.leftColumn = 1;
  pager.highlightRow = 0;

  // The name is used exactly as typed: Linux file names are case-sensitive.
  pager.text.encodingChoice = settings.encoding;
  pager.indexInUse = StartUp(pager.text, console, kFolioStore, settings.fileName, FolioUsage(),
                             &pager.history.entries[kBookmarkEntry]);
  // A CP437 text shows its tabs as the PC does, as a ring; in a Unicode
  // text they stand for the blanks up to the next multiple of 8.
  pager.tabStop = pager.text.Encoding().IsUnicode() ? kDefaultTabStop : 0;

  CommandLoop(pager, console);

  ClearScreen(console.screen);
  PrintAt(console.screen, kFirstNotice, 1, 1, kNoticeAttribute);
  PrintAt(console.screen, kSecondNotice, 12, 10, kBlinkingNoticeAttribute);
}
