#pragma once
// The signals of a program whose terminal is in full-screen mode: Ctrl+C,
// kill and hang-up put the terminal back before the program ends, Ctrl+Z
// puts it back before the program stops, and a resize or a resume is noted
// for the waits to act on. Only the real terminal uses this.

#include <termios.h>

#include <cstddef>
#include <string_view>

// Installs the handlers, before curses starts so that curses leaves these
// signals alone. A handler that restores the terminal writes the leave bytes
// to ttyFd and sets the saved modes; every handler wakes a wait by writing
// a byte to wakeFd. Signals the caller ignores stay ignored.
void InstallTerminalSignals(int ttyFd, int wakeFd, const termios& saved);
// Puts back the handlers that were installed before.
void RemoveTerminalSignals();

// The bytes that leave full-screen mode (normal attributes and cursor, the
// normal screen back), worked out in advance: a handler cannot ask curses.
void SetLeaveBytes(std::string_view bytes);
// Whether the terminal is in the program's modes (taken) or the shell's.
// Only a taken terminal is restored, and only once.
void SetTerminalTaken(bool taken);

struct TerminalEvents {
  bool resized = false;
  bool resumed = false;
  // The stop handler gave the terminal back to the shell before the stop.
  bool leftForStop = false;
};
// What the signals noted since the last call.
TerminalEvents TakeTerminalEvents();
