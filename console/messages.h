#pragma once
// The messages both programs write on standard error: a file name made
// safe to show, and the line that names the program, the file and the
// cause ("concord: notes.txt: No such file or directory").

#include <string>
#include <string_view>

#include "console/locale_charset.h"

struct Console;

// The name as it may reach a terminal: every character that the terminal
// would take as a control, or would not show, is shown visibly instead of
// being sent, so that a name holding an escape sequence cannot move the
// cursor, change colours or retitle the window, and a name cannot pass for
// another. Bytes 0 to 31 are shown in caret form ("^[" for Esc), 127 as
// "^?". On a UTF-8 terminal a control or format character above ASCII
// (IsControlOrFormat: the C1 controls, the direction marks and overrides,
// the zero-width characters, the byte-order mark, the tag characters, the
// line and paragraph separators) shows as one "?", and so does every byte
// that is not part of a valid UTF-8 sequence; the other characters stay
// as they are. On any other terminal every byte of 128 or above shows as
// "?", since any of them may be a control there (the third byte of U+201B
// is CSI).
std::string ShowableName(std::string_view name, TerminalCharset charset);
// The same for the terminal that the locale names (LocaleCharset).
std::string ShowableName(std::string_view name);

// "COMMAND: NAME: CAUSE" and LF, with the name made showable; COMMAND is
// console.command ("folio"), left out when empty.
std::string NamedMessage(const Console& console, std::string_view fileName, std::string_view cause);
