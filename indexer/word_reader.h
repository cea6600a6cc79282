#pragma once
// Concord's word reader: the characters of one word from standard input,
// ended by the line rule, and what is kept of them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "text/text_encoding.h"

// How a word ended: at its line end, or at the end of the input.
enum class WordEnd { kEnter, kEndOfInput };
// Where ReadWord shows the printable characters as they come: nowhere, on
// standard output (the echo of the default layout), or in the word field of row 1
// (--plain while words are typed).
enum class Echo { kNone, kOutput, kField };

// A word is kept as it is read up to this many bytes. A row holds at most
// 128 characters (512 bytes in UTF-8), so no longer word is ever found; the
// bound lies well past that, and past what the screen's word field can
// show, and the rest of a longer word is read past without being kept.
constexpr size_t kWordKeptBytes = 64 << 10;

// The echo of a word (its characters of code 32 and above, as read) as far
// as it is kept: the blanks before its first character that is no blank,
// counted, the first kWordKeptBytes from there, and the blanks after
// those, counted.
class WordEcho {
 public:
  // Keeps the character, unless something other than blanks comes after
  // all that can be kept: the echo is then cut, and false returned.
  bool Add(std::string_view bytes, bool blank);
  // The echo went on past what is kept.
  bool cut() const { return cut_; }
  // The echo as far as it is kept: what the word field shows.
  std::string Shown() const;
  // Writes the echo as far as it is kept, as read or with the blanks at
  // its ends left out.
  void Write(const std::function<void(std::string_view)>& write, bool trimmed) const;
  uint64_t leadingBlanks() const { return leadingBlanks_; }
  const std::string& body() const { return body_; }
  uint64_t heldBlanks() const { return heldBlanks_; }

 private:
  uint64_t leadingBlanks_ = 0;
  std::string body_;
  uint64_t heldBlanks_ = 0;
  bool cut_ = false;
};

// A word as ReadWord keeps it: its echo, and the word that is searched (the
// same from its first byte that is neither a blank nor a zero byte, with
// the zero bytes of a word list, which are not echoed).
class WordRead {
 public:
  // Where the echo of a word too long to be kept goes as it is read: once
  // it is cut, begin (when given) is called and the echo is written from
  // its start, as read or with the blanks at its ends left out, and then
  // goes on as the word is read.
  struct Stream {
    Console* console = nullptr;
    bool trimmed = false;
    std::function<void()> begin = nullptr;
  };
  // stream, when given, must outlive the reading.
  explicit WordRead(const Stream* stream = nullptr) : stream_(stream) {}

  // A character of code 32 or above (a typed one may take several bytes).
  void AddCharacter(std::string_view bytes);
  // A zero byte of a word list: part of the word searched, not echoed.
  void AddZeroByte();
  // The word is complete: what its stream still holds is written.
  void Finish();

  // The echo; where it was cut, a stream has written it, and without one
  // only a second reading can.
  const WordEcho& echo() const { return echo_; }
  WordEcho& echo() { return echo_; }
  // The word searched goes on past kWordKeptBytes: no row can hold it.
  bool overlong() const { return overlong_; }
  // The word as it is searched: NormaliseWord of it, or for an overlong
  // word the bytes kept, which no row can hold.
  std::string Searched(const TextEncoding& encoding) const;
  // The bytes of the word searched as read, before NormaliseWord.
  const std::string& searchedBytes() const { return searched_; }

  // The bytes ReadWord took from the input for it, its line end and the
  // control codes in it included.
  uint64_t bytesRead = 0;

 private:
  void Emit(std::string_view bytes, bool blank);
  void EmitBlanks(uint64_t count);
  void FlushOut();

  WordEcho echo_;
  std::string searched_;
  bool overlong_ = false;
  // The echo being written as it is read, and the blanks it holds back.
  const Stream* stream_;
  bool streaming_ = false;
  std::string out_;
  uint64_t outBlanks_ = 0;
};

// Reads the characters of one word until it is complete.
WordEnd ReadWord(Console& console, WordRead& word, bool& afterCr, Echo echo);
