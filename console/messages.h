#pragma once
// The messages both programs write on standard error: a file name made
// safe to show, and the line that names the program, the file and the
// cause ("concord: notes.txt: No such file or directory").

#include <string>
#include <string_view>

struct Console;

// The name as it may reach a terminal: every control character is shown
// visibly instead of being sent, so that a name holding an escape sequence
// cannot move the cursor, change colours or retitle the window. Bytes 0 to
// 31 are shown in caret form ("^[" for Esc), 127 as "^?"; the C1 controls
// (U+0080 to U+009F) and the invisible direction overrides and isolates
// (U+202A to U+202E, U+2066 to U+2069), and every byte that is not part of
// a valid UTF-8 sequence, as "?". Everything else, UTF-8 letters included,
// stays as it is.
std::string ShowableName(std::string_view name);

// "COMMAND: NAME: CAUSE" and LF, with the name made showable; COMMAND is
// console.command ("folio"), left out when empty.
std::string NamedMessage(const Console& console, std::string_view fileName, std::string_view cause);
