// Concord's word loop, which reads words from standard input and has their
// page lists written, and the steps of it that the batch shares.

#include <optional>
#include <string>
#include <vector>

#include "console/standard_io.h"
#include "console/text_screen.h"
#include "files/file_primitives.h"
#include "indexer/indexer.h"
#include "text/byte_search.h"
#include "text/line_ends.h"

namespace {

constexpr uint8_t kMessageAttribute = 7;
constexpr char kPrompt[] = "Enter word to index, type END to Quit ?";
constexpr int kWordColumn = 41;
// Columns 41 to 78: the word, "Scanning . . . " and the spinner cell.
constexpr int kWordFieldWidth = 38;
constexpr char kEndWord[] = "END";

}  // namespace

// afterCr carries over from word to word: the LF of a CR LF pair belongs to
// the word before and is skipped, while an LF alone ends a word, so word
// lists from Linux editors work too.
//
// Typed words are echoed, and drawn in the word field, character by
// character. A word list from a file or a pipe is echoed to a file or a
// pipe once its word is complete (the same bytes, in one write instead of
// one a byte), and its word field is drawn once the word is read: one line
// of megabytes then costs time as its length, not as its length times the
// screen.
WordEnd ReadWord(Console& console, std::string& word, bool& afterCr, Echo echo) {
  const bool typed = console.io.inIsTerminal && console.terminal != nullptr;
  const bool echoSeen = typed || (console.io.outIsTerminal && console.terminal != nullptr);
  std::string echoed;
  auto complete = [&](WordEnd end) {
    WriteText(console, echoed);
    return end;
  };
  while (true) {
    std::string got = ReadChars(console, 1);
    if (got.empty()) return complete(WordEnd::kEndOfInput);
    // The line rule of the text, each character read a chunk of its own:
    // the LF of a CR LF pair is passed over, and any other CR or LF ends
    // the word. A typed character of several bytes never holds either.
    size_t start;
    if (SkipCarriedLineFeed(got.data(), 1, afterCr, start)) continue;
    if (FindLineEnd(got.data(), 0, 1) == 0) {
      // A CR sets afterCr: the LF that may come next is its own.
      NextLineStart(got.data(), 0, 1, afterCr);
      return complete(WordEnd::kEnter);
    }
    const unsigned char code = static_cast<unsigned char>(got[0]);
    if (code >= ' ') {
      // A typed character above ASCII may come as several bytes.
      if (echo == Echo::kOutput) {
        if (echoSeen) {
          WriteText(console, got);
        } else {
          echoed += got;
        }
      }
      word += got;
      if (echo == Echo::kField && typed) ShowWordRead(console, word);
    }
    // Every other control code is ignored, backspace included: a typing
    // error cannot be taken back.
  }
}

void PromptForWord(Console& console) {
  // Ends the previous word's output line; the output thus begins with an
  // empty line. It comes before the prompt: on a console whose output has
  // reached the bottom row this line end scrolls the screen, and the
  // prompt must be written after that to stay on row 1 while the word is
  // typed.
  WriteLine(console, "");
  ShowPrompt(console);
}

void ShowPrompt(Console& console) {
  PrintAt(console.screen, kPrompt, 1, 1, kMessageAttribute);
  PrintAt(console.screen, std::string(kWordFieldWidth, ' '), 1, kWordColumn, kMessageAttribute);
}

std::string PlainWord(const std::string& asRead) {
  return std::string(TrimBlanks(asRead));
}

std::string_view PlainLineEnd(const Console& console) {
  return console.io.outIsTerminal && console.terminal != nullptr ? "\r\n" : "\n";
}

void ShowWordRead(Console& console, const std::string& word) {
  PrintTextAt(console.screen, word, EncodingFor(console.textEncoding), 1, kWordColumn,
              kMessageAttribute);
}

bool IsEndWord(const std::string& normalised) {
  if (normalised.size() != sizeof kEndWord - 1) return false;
  for (size_t i = 0; i < normalised.size(); ++i) {
    if (UpperCase(normalised[i]) != kEndWord[i]) return false;
  }
  return true;
}

const std::vector<std::string>& ConcordUsage() {
  static const std::vector<std::string> lines = {
      "Syntax  : Concord filenme [<wordlist] [>output]",
      "",
      "          filenme  = ASCII file to index, 175,000 lines max.",
      "          wordlist = File containg words to index, 1 word per line",
      "                     Use 'END' as last word in list",
      "          output   = Output File for index word/page list",
      "          <,>      = DOS redirection symbols.  Without these, the program",
      "                     runs interactively, prompting for each index word",
  };
  return lines;
}

std::string NormaliseWord(const std::string& word, const TextEncoding& encoding) {
  if (encoding.IsUnicode()) return std::string(TrimBlanks(word));
  std::string result;
  result.reserve(word.size());
  for (char c : word) result.push_back(UpperCase(c));
  return std::string(TrimBlanks(result));
}

void WordLoop(Indexer& indexer, Console& console) {
  const ListStyle& style = indexer.style;
  // A list whose blank lines give no output line is read a word at a time
  // before the word's line is begun; its words are not typed (--words), so
  // the echo then follows the word, with the same bytes.
  const bool readFirst = style.skipBlankWords && !style.plain;
  Echo echo = Echo::kOutput;
  if (style.plain) echo = Echo::kField;
  if (readFirst) echo = Echo::kNone;
  bool afterCr = false;
  while (true) {
    indexer.scanBlock = 1;
    indexer.scanPage = 0;
    indexer.indexWord.clear();
    if (style.plain) {
      ShowPrompt(console);
    } else if (!readFirst) {
      PromptForWord(console);
    }
    // About to wait for the next word: the progress report shows how far
    // the run has come.
    if (!InputBuffered(console)) indexer.progress.Flush();
    WordEnd end = ReadWord(console, indexer.indexWord, afterCr, echo);
    const std::string asRead = indexer.indexWord;
    indexer.indexWord = NormaliseWord(indexer.indexWord, indexer.text.Encoding());
    if (style.skipBlankWords && indexer.indexWord.empty()) {
      if (end == WordEnd::kEndOfInput) return;
      continue;
    }
    if (readFirst) {
      PromptForWord(console);
      WriteText(console, asRead);
    }
    ShowWordRead(console, asRead);
    if (IsEndWord(indexer.indexWord)) return;
    if (style.plain) {
      WriteText(console, PlainWord(asRead) + ":");
      WritePageList(indexer, console);
      WriteText(console, PlainLineEnd(console));
    } else if (!indexer.indexWord.empty()) {
      WritePageList(indexer, console);
    }
    ++indexer.wordsDone;
    indexer.progress.Update(indexer.wordsDone, 100);
    // The end of the input completes the word in progress, as Enter would,
    // and then ends the run as END does: there is nothing more to wait for.
    if (end == WordEnd::kEndOfInput) return;
  }
}

void EndStartUp(Indexer& indexer, Console& console) {
  LoadBlock(indexer.text, console, kConcordStore, 1);
  ClearScreen(console.screen);
  // Console output starts at the top left, under the prompt's row once the
  // first line end is written.
  MoveCursor(console.screen, 1, 1);
  // Without a terminal on which to draw, a long run is reported on
  // standard error when that is a terminal.
  if (console.terminal == nullptr) indexer.progress.Start(2, console.command);
}
