#pragma once
// Standard input and output as the programs use them. When standard output
// is the terminal, what is written goes through the TextScreen like a PC
// console; when standard input is the terminal, ReadChars takes single
// keystrokes. Otherwise bytes pass unchanged.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct Console;

struct StandardIo {
  int inFd = 0;
  int outFd = 1;
  bool inIsTerminal = false;
  bool outIsTerminal = false;
  // Bytes read ahead from a redirected standard input, from inPending on
  // not yet handed out by ReadChars.
  std::string inBuffer;
  size_t inPending = 0;
  // The errno of a write to a redirected standard output that failed, or
  // 0: a full disk, or a pipe whose reader has gone.
  int outError = 0;
};

// A write that fails (a full disk behind ">", a pipe whose reader has
// gone) ends the run: what follows could not be written either, and a run
// whose output is lost must not end as if it had succeeded. The error is
// kept in outError and ProgramExit{1} is thrown; the frame then reports it.
void WriteText(Console& console, std::string_view text);
// WriteText, then CR LF.
void WriteLine(Console& console, std::string_view text);
// Up to count characters; the empty string at the end of the input.
std::string ReadChars(Console& console, int count);
// Gives back what ReadChars read ahead from a redirected standard input and
// did not hand out: a file is set back to just after the last byte handed
// out, so a program that reads the same file next goes on from there (from
// a pipe the bytes are gone).
void ReleaseInput(Console& console);
// Where in a redirected standard input that is a file the next byte to be
// handed out lies, and a return there that drops what was read ahead: a
// program that read words ahead and must end before it would have read
// them gives them back.
int64_t InputOffset(const Console& console);
void ReturnInputTo(Console& console, int64_t offset);
// Bytes read ahead from a redirected standard input wait to be handed out:
// the next ReadChars does not wait for its input.
bool InputBuffered(const Console& console);
// Standard input is a file of the file system, not a terminal or a pipe:
// its bytes are all there and can be read ahead without waiting.
bool InputIsFile(const Console& console);
// What a redirected standard input still holds past the bytes handed out,
// for a word list that must know what follows a word before it acts on
// it. From a file the rest is read where it lies and the file's place is
// left alone; from a pipe it is read ahead into the buffer, from which
// ReadChars hands it out later, until stop says that enough is seen
// (piece by piece, each piece the bytes after the last). For a terminal,
// nothing is looked at.
void LookAtRestOfInput(Console& console, const std::function<bool(std::string_view)>& stop);
// A UTF-8 byte-order mark that the bytes to be handed out next begin with
// is passed over (a redirected input only).
void SkipInputByteOrderMark(Console& console);
// The program's arguments joined by single blanks, leading blanks and tabs
// dropped.
std::string CommandTail(int argc, const char* const* argv);
