// Concord's word loop, which reads words from standard input and has their
// page lists written, and the steps of it that the batch shares.

#include <optional>
#include <string>
#include <vector>

#include "console/standard_io.h"
#include "console/text_screen.h"
#include "files/file_primitives.h"
#include "indexer/indexer.h"
#include "indexer/word_list.h"
#include "text/byte_search.h"

namespace {

constexpr uint8_t kMessageAttribute = 7;
constexpr char kPrompt[] = "Enter word to index, type END to Quit ?";
constexpr int kWordColumn = 41;
// Columns 41 to 78: the word, "Scanning . . . " and the spinner cell.
constexpr int kWordFieldWidth = 38;

}  // namespace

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

std::string_view PlainLineEnd(const Console& console) {
  return console.io.outIsTerminal && console.terminal != nullptr ? "\r\n" : "\n";
}

void ShowWordRead(Console& console, const std::string& word) {
  PrintTextAt(console.screen, word, EncodingFor(console.textEncoding), 1, kWordColumn,
              kMessageAttribute);
}

const std::vector<std::string>& ConcordUsage() {
  static const std::vector<std::string> lines = {
      "Syntax  : Concord filenme [<wordlist] [>output]",
      "",
      "          filenme  = ASCII file to index, any number of lines.",
      "          wordlist = File containg words to index, 1 word per line",
      "                     Use 'END' as last word in list",
      "          output   = Output File for index word/page list",
      "          <,>      = DOS redirection symbols.  Without these, the program",
      "                     runs interactively, prompting for each index word",
  };
  return lines;
}

namespace {

// How the loop echoes the words it reads, and the stream it reads them
// through where the echo must go out as the word is read.
struct LoopEcho {
  // A list whose blank lines give no output line is read a word at a time
  // before the word's line is begun; its words are not typed (--words), so
  // the echo then follows the word, with the same bytes.
  bool readFirst = false;
  Echo echo = Echo::kOutput;
  // The echo that follows the word goes out as the word is read where the
  // word is too long to be kept; it is then no blank line, nor END.
  std::optional<WordRead::Stream> stream;
};

LoopEcho LoopEchoFor(const ListStyle& style, Console& console) {
  LoopEcho loop;
  loop.readFirst = style.skipBlankWords && !style.plain;
  if (style.plain) {
    loop.echo = Echo::kField;
    loop.stream = WordRead::Stream{&console, /*trimmed=*/true};
  }
  if (loop.readFirst) {
    loop.echo = Echo::kNone;
    loop.stream = WordRead::Stream{&console, false, [&console] { PromptForWord(console); }};
  }
  return loop;
}

// The output line of a word that is not the list's end.
void WriteWordLine(Indexer& indexer, Console& console, WordRead& word, bool holdable) {
  auto writeText = [&](std::string_view text) { WriteText(console, text); };
  if (indexer.style.plain) {
    if (!word.echo().cut()) word.echo().Write(writeText, /*trimmed=*/true);
    WriteText(console, ":");
    if (holdable) WritePageList(indexer, console);
    WriteText(console, PlainLineEnd(console));
  } else if (!indexer.indexWord.empty() && holdable) {
    WritePageList(indexer, console);
  }
}

}  // namespace

void WordLoop(Indexer& indexer, Console& console) {
  const ListStyle& style = indexer.style;
  LoopEcho loop = LoopEchoFor(style, console);
  bool afterCr = false;
  StartWordList(indexer, console);
  while (true) {
    indexer.scanBlock = 1;
    indexer.scanPage = 0;
    if (style.plain) {
      ShowPrompt(console);
    } else if (!loop.readFirst) {
      PromptForWord(console);
    }
    // About to wait for the next word: the progress report shows how far
    // the run has come.
    if (!InputBuffered(console)) indexer.progress.Flush();
    WordRead word(loop.stream ? &*loop.stream : nullptr);
    const WordEnd end = ReadWord(console, word, afterCr, loop.echo);
    bool holdable = true;
    indexer.indexWord = SearchedListWord(indexer, console, word, holdable, indexer.literalMarks);
    if (word.overlong()) NoteOverlongWord(indexer, console);
    if (style.skipBlankWords && indexer.indexWord.empty()) {
      if (end == WordEnd::kEndOfInput) return;
      continue;
    }
    if (loop.readFirst && !word.echo().cut()) {
      PromptForWord(console);
      word.echo().Write([&](std::string_view text) { WriteText(console, text); },
                        /*trimmed=*/false);
    }
    ShowWordRead(console, word.echo().Shown());
    if (EndsTheList(indexer, console, indexer.indexWord)) return;
    WriteWordLine(indexer, console, word, holdable);
    ++indexer.wordsDone;
    indexer.progress.Update(indexer.wordsDone, 100);
    // The end of the input completes the word in progress, as Enter would,
    // and then ends the run as END does: there is nothing more to wait for.
    if (end == WordEnd::kEndOfInput) return;
  }
}

void EndStartUp(Indexer& indexer, Console& console) {
  // A table from the index file is counted against the text before any
  // word is searched by it, so that every way of finding the pages goes by
  // the same table; one the text does not bear out is rebuilt here.
  ConfirmWholeTable(indexer.text, console.files);
  LoadBlock(indexer.text, console.files, 1);
  ClearScreen(console.screen);
  // Console output starts at the top left, under the prompt's row once the
  // first line end is written.
  MoveCursor(console.screen, 1, 1);
  // Without a terminal on which to draw, a long run is reported on
  // standard error when that is a terminal.
  if (console.terminal == nullptr) indexer.progress.Start(2, console.command);
}
