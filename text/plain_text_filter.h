#pragma once
// What a program writes for a terminal or a printer, made plain text as it
// comes through a pipe: the colour sequences (Esc [ ... m) of git, grep or
// ls are dropped, and the overstrikes of man pages (a character, a
// backspace and another one: "a\ba" for bold a, "_\ba" for underlined a)
// become the one character they show. Everything else passes as it is.
// Pure: it is fed bytes in pieces of any size and can be tested piece by
// piece.

#include <string>
#include <string_view>

class PlainTextFilter {
 public:
  // The longest colour sequence dropped; a longer one is no colour
  // sequence and is kept as text.
  static constexpr size_t kMaxSequence = 64;

  // Filters the next piece and appends to out what is now settled. The
  // last character of a line is held back, since a backspace may follow,
  // and so is an escape sequence under way.
  void Feed(std::string_view bytes, std::string& out);
  // The input has ended: appends whatever was held back.
  void Finish(std::string& out);

 private:
  void Byte(char byte, std::string& out);
  // The character being read (a UTF-8 one may take several bytes) is
  // complete.
  void EndCharacter(std::string& out);
  void Character(const std::string& character, std::string& out);
  // Writes out the character held back, and one that a backspace took back
  // with nothing after it.
  void Settle(std::string& out);
  // An escape sequence that turned out to be no colour sequence is text.
  void SequenceAsText(std::string& out);

  std::string character_;   // the bytes of the character being read
  std::string last_;        // the line's last character, held back
  std::string overstruck_;  // the character a backspace took back
  std::string sequence_;    // an escape sequence under way, from its Esc
};
