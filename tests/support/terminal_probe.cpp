// A small program for the terminal tests under tmux. It runs in the same
// frame as folio and concord and shows a known screen through the real
// terminal layer: the glyphs of every byte, a row of colours, and the code
// of each key it reads, so a test can type with send-keys and read the
// result with capture-pane.
//
//   terminal_probe keys [PIDFILE]   the screen and the key log; keys:
//                                   q ends with two closing lines,
//                                   p pauses for a second, f pauses for a
//                                   second and then flushes the keys typed
//                                   meanwhile, as before a question, o
//                                   writes a line to standard output, x
//                                   throws, b beeps
//   terminal_probe error            an error text through standard output
//                                   and exit code 1 before any screen
//   terminal_probe optional         runs without a terminal too, as concord

#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/program.h"

namespace {

std::string Bytes(int first, int last) {
  std::string bytes;
  for (int byte = first; byte <= last; ++byte) bytes.push_back(static_cast<char>(byte));
  return bytes;
}

void DrawProbeScreen(Console& console) {
  TextScreen& screen = console.screen;
  ClearScreen(screen);
  PrintAt(screen, " Terminal probe ", 1, 1, 0x1F);
  // Byte 0 is an empty cell, so each row of glyphs is fenced by a letter
  // and a bar that show where it starts and ends.
  PrintAt(screen, "A" + Bytes(0, 31) + Bytes(127, 127) + "|", 2, 1, 0x07);
  PrintAt(screen, "B" + Bytes(128, 191) + "|", 3, 1, 0x07);
  PrintAt(screen, "C" + Bytes(192, 255) + "|", 4, 1, 0x07);
  // The 16 character colours on black, then the 8 background colours
  // under bright white, then blinking light red.
  PrintAt(screen, "D", 5, 1, 0x07);
  for (int colour = 0; colour < 16; ++colour) {
    PrintAt(screen, "f", 5, 2 + colour, static_cast<uint8_t>(colour));
  }
  for (int colour = 0; colour < 8; ++colour) {
    PrintAt(screen, "b", 5, 18 + colour, static_cast<uint8_t>(colour << 4 | 0x0F));
  }
  PrintAt(screen, "blink", 5, 27, 0x8C);
  PrintAt(screen, "q quits  p pauses  o writes a line  x throws  b beeps", 25, 1, 0x70);
  PrintAt(screen, "READY", 7, 1, 0x07);
  MoveCursor(screen, 25, 75);
}

void RunKeys(Console& console, const std::string& pidFile) {
  if (!pidFile.empty()) std::ofstream(pidFile) << getpid() << "\n";
  DrawProbeScreen(console);
  std::string log = "KEYS:";
  for (int count = 1;; ++count) {
    int key = ReadKey(console);
    std::string entry = "#" + std::to_string(count) + ": " + std::to_string(key);
    PrintAt(console.screen, "LAST " + entry + "          ", 8, 1, 0x07);
    log += " " + std::to_string(key);
    PrintAt(console.screen, log, 10, 1, 0x07);
    switch (key) {
      case 'q':
        ClearScreen(console.screen);
        PrintAt(console.screen, "Probe closing line one", 1, 1, 0x07);
        PrintAt(console.screen, "Probe closing line two", 12, 10, 0x8C);
        return;
      case 'p':
        PrintAt(console.screen, "PAUSED", 7, 1, 0x07);
        WaitTicks(console, 18);
        PrintAt(console.screen, "READY ", 7, 1, 0x07);
        break;
      case 'f':
        PrintAt(console.screen, "PAUSED", 7, 1, 0x07);
        WaitTicks(console, 18);
        FlushKeyboard(console);
        PrintAt(console.screen, "READY ", 7, 1, 0x07);
        break;
      case 'o':
        WriteLine(console, "Probe output line");
        break;
      case 'x':
        throw std::runtime_error("the probe failed on request");
      case 'b':
        Tone(console, 500, 1);
        break;
      default:
        break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string_view mode = argc > 1 ? argv[1] : "";
  ProgramInfo info{"Probe", /*needsTerminal=*/mode != "optional", "terminal_probe", {}};
  info.synopsis = "keys|error|optional [pidfile]";
  return RunConsoleProgram(argc, argv, info, [](Console& console, const CommandLine& line) {
    const std::string tail = line.Tail();
    std::string_view rest(tail);
    std::string_view word = rest.substr(0, rest.find(' '));
    std::string pidFile =
        word.size() < rest.size() ? std::string(rest.substr(word.size() + 1)) : "";
    if (word == "keys") {
      RunKeys(console, pidFile);
    } else if (word == "error") {
      WriteLine(console, "ERROR! File not found. ");
      FlushKeyboard(console);
      throw ProgramExit{1};
    } else if (word == "optional") {
      WriteLine(console, console.terminal != nullptr ? "with a terminal" : "without a terminal");
      PrintAt(console.screen, "Screen text nobody sees", 1, 1, 0x07);
      ShowProgress(console);
    } else {
      WriteLine(console, "Syntax  : terminal_probe keys|error|optional [pidfile]");
      throw ProgramExit{1};
    }
  });
}
