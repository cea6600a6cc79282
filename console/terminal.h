#pragma once
// The real terminal: the only code that includes curses. It is opened on
// /dev/tty, so the screen reaches the terminal when standard input or output
// is redirected.

#include <memory>
#include <string>

#include "console/console.h"

class TtyTerminal;

// Opens the terminal, or returns null (with the reason in error) when the
// program has no terminal. The terminal is set up for full-screen work only
// when the screen is first shown.
std::unique_ptr<Terminal> OpenTerminal(std::string* error);

// Restores the terminal and leaves the rows the program last showed
// readable in it. Safe to call more than once and with no terminal.
void CloseTerminal(Terminal* terminal, const TextScreen& finalScreen, bool showFinalScreen);
