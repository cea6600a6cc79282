#pragma once
// What the locale says of the terminal that shows what the programs write
// for people (the screen, the messages on standard error): whether it
// takes the bytes of 128 and above as UTF-8.

#include <cstdint>

// How a terminal takes a byte of 128 or above: as part of a UTF-8
// character, or on its own in some other character set, where it may even
// be a control (9B is CSI on a terminal that takes eight-bit controls).
enum class TerminalCharset : uint8_t { kUtf8, kOther };

// The locale that the environment asks for (the first of LC_ALL, LC_CTYPE
// and LANG that is set and not empty) is named as a UTF-8 one: its name
// ends in ".UTF-8" or ".utf8". Such a locale means a UTF-8 terminal even
// where it is not installed, as is common in small containers.
bool EnvironmentNamesUtf8Locale();

// The terminal's character set as the locale in use says once one is
// loaded (the terminal loads it when it opens), else as the environment
// names it. The locale is not loaded for this alone: that costs a run
// without a terminal (a batch index) more than a short text takes to read.
TerminalCharset LocaleCharset();
