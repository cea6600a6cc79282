#pragma once
// curses as the terminal's files use it: the wide-character interface of
// ncursesw, without the macros that would clash with the standard
// library's names (move, erase, clear, timeout). Only the terminal and its
// colour pairs include it.

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>
