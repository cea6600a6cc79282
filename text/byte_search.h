#pragma once
// Pattern search and number parsing shared by both programs. Positions
// count from 1; 0 means nothing found. A "?" in the pattern matches any one
// character.

#include <cstdint>
#include <string_view>

// The first occurrence of pattern in text that begins at or after start.
int FindPattern(int start, std::string_view text, std::string_view pattern);
// The same, with the letters a-z and A-Z compared without regard to case.
int FindPatternNoCase(int start, std::string_view text, std::string_view pattern);
// The signed number at the start of text after blanks; blanks between the
// digits are skipped, anything else ends it; wraps modulo 2^32.
int32_t ParseNumber(std::string_view text);

// The text without the blanks and zero bytes at either end.
std::string_view TrimBlanks(std::string_view text);
