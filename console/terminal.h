#pragma once
// The real terminal: the only code that includes curses. It is opened on
// /dev/tty, so the screen reaches the terminal when standard input or output
// is redirected.

#include <memory>
#include <string>

#include "console/console.h"

class TtyTerminal;

// How a program wants the terminal beyond the screen itself.
struct TerminalSetup {
  // On a terminal of 24 rows, the row of the screen that is left out (the
  // others show in their order); 0 when the program needs all 25 rows.
  int rowLeftOutOf24 = 0;
  // A paste reaches the program whole (bracketed paste), marked off from
  // keys, for as long as it runs.
  bool bracketedPaste = false;
  // The program's screen follows the window: a terminal larger than 80 x 25
  // shows all its rows, and the wait for a command ends with
  // keys::kResized when the window changes its size.
  bool followsWindow = false;
};

// Opens the terminal, or returns null (with the reason in error) when the
// program has no terminal. The terminal is set up for full-screen work only
// when the screen is first shown. NO_COLOR set and not empty draws the
// screen without colours.
std::unique_ptr<Terminal> OpenTerminal(std::string* error, const TerminalSetup& setup = {});

// Restores the terminal and leaves the rows the program last showed
// readable in it, after keptOutput (bytes in the encoding, see
// Console::keptOutput). Safe to call more than once and with no terminal.
void CloseTerminal(Terminal* terminal, const TextScreen& finalScreen, bool showFinalScreen,
                   std::string_view keptOutput = {},
                   EncodingKind keptEncoding = EncodingKind::kCp437);
