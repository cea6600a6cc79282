#pragma once
// The two ways both programs end after a fault: a usage or file error at
// start-up, and a read error on the text while they run.

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "files/error_reason.h"

// Ends the program with code 1 after a usage or file error, the
// type-ahead emptied. When standard output is the terminal the text of the
// reason goes there as it always has (the usage lines for a usage error,
// after clearing the screen; "ERROR! File not found. " and the rest, CR
// LF), and the message naming the file and the cause follows on standard
// error. Otherwise nothing goes to standard output, so that a redirected
// page list never holds an error: standard error gets the usage lines, or
// the message, with LF line ends.
[[noreturn]] void ErrorExit(Console& console, ErrorReason reason,
                            const std::vector<std::string>& usageLines,
                            std::string_view fileName = {}, std::string_view cause = {});

// Where "Unexpected File Read Error" shows: Folio on its cleared screen at
// row 1, Concord on standard output when that is the terminal (through the
// screen, CR LF), and nowhere else.
enum class ReadErrorPlace : uint8_t { kClearedScreen, kTerminalOutput };
// Ends the program after a read error on the text: the message where the
// program shows it, then ProgramExit{1} with the message that names the
// text and the cause for standard error.
[[noreturn]] void ReadErrorExit(Console& console, ReadErrorPlace place, std::string_view textName,
                                std::string_view cause);
