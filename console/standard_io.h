#pragma once
// Standard input and output as the programs use them. When standard output
// is the terminal, what is written goes through the TextScreen like a PC
// console; when standard input is the terminal, ReadChars takes single
// keystrokes. Otherwise bytes pass unchanged.

#include <string>
#include <string_view>

struct Console;

struct StandardIo {
  int inFd = 0;
  int outFd = 1;
  bool inIsTerminal = false;
  bool outIsTerminal = false;
};

// Write errors are not reported: the text is lost and the program goes on.
void WriteText(Console& console, std::string_view text);
// WriteText, then CR LF.
void WriteLine(Console& console, std::string_view text);
// Up to count characters; the empty string at the end of the input.
std::string ReadChars(Console& console, int count);
// The program's arguments joined by single blanks, leading blanks and tabs
// dropped.
std::string CommandTail(int argc, const char* const* argv);
