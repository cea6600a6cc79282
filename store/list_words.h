#pragma once
// The rules of a word list, which concord indexes and folio lights: what a
// line of the list keeps as its word, the case rule, a list written in
// UTF-8 for a text that is not, "\?" for a "?" that stands for itself, and
// END. Concord reads its list a word at a time from standard input, folio
// reads a list file whole; both take each word through TakeListWord,
// so that a word is searched alike in both and lit on exactly the pages
// that are listed for it.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text/text_encoding.h"

// Upper case (a to z only), then blanks and zero bytes removed at the end
// and then at the start. A word for a Unicode text keeps its case: it is
// compared in its folded form, which upper-casing would spoil (the dotless
// i upper-cases to I, which folds to the dotted i).
std::string NormaliseWord(const std::string& word,
                          const TextEncoding& encoding = EncodingFor(EncodingKind::kCp437));

// What a byte of a line of the list is to its word: a character (code 32
// and above, a blank included), a zero byte (kept in the word searched
// once a character is kept, but not echoed), or ignored: every other
// control code, tab and backspace included, since a typing error cannot be
// taken back. CR and LF end the line before this is asked.
enum class ListByte { kCharacter, kZero, kIgnored };
ListByte ListByteKind(unsigned char code);

// How the words of a list are written: in the text's encoding, in UTF-8
// (a list looked at whole, valid UTF-8 with bytes above ASCII, for a text
// that is not UTF-8), or each word that is UTF-8 as such (a list from a
// pipe, which cannot be looked at whole before its first word is needed).
enum class ListEncoding { kText, kUtf8, kEachWord };

// Looks at a list piece by piece, as it may be of any length, to tell
// whether it is UTF-8: a sequence cut by a piece's end is carried to the
// next one.
class ListEncodingCheck {
 public:
  // Takes the next piece; true once the answer is known without the rest.
  bool Look(std::string_view piece);
  // kUtf8 for a list that is valid UTF-8 and holds a byte above ASCII,
  // else kText.
  ListEncoding Result() const;

 private:
  bool valid_ = true;
  bool high_ = false;
  std::string carried_;
};

// How the words of one list are searched in one text.
struct ListRules {
  const TextEncoding* encoding = &EncodingFor(EncodingKind::kCp437);
  ListEncoding listEncoding = ListEncoding::kText;
  // --match-case: a word keeps its case, and only its ends are trimmed.
  bool matchCase = false;
};

// A word of the list as it is searched.
struct ListWord {
  // In the text's encoding, by the case rule; empty for a blank line.
  std::string searched;
  // The places (in characters, from 0) of the "?" that stand for
  // themselves, each written "\?" in the list; every other "?" matches any
  // one character.
  std::vector<size_t> literals;
  // False when the text's encoding lacks one of the word's characters: no
  // page can hold it, and the list's reader says so once.
  bool holdable = true;
};

// The word searched for the bytes a line of the list keeps (from its first
// character that is no blank, zero bytes in it kept). An overlong word is
// one whose bytes went on past what was kept: it is searched as kept, not
// trimmed and with no "\?" taken, since no row can hold it anyway.
ListWord TakeListWord(std::string_view bytes, bool overlong, const ListRules& rules);
// The word as kept, before the list's encoding and "\?" are considered:
// NormaliseWord of it, or for an overlong word its bytes (upper-cased in a
// one-byte code page), which are no word that could be found, END included.
std::string KeptListWord(const std::string& bytes, bool overlong, const TextEncoding& encoding);

// END, in any case: the word that ends a list.
bool IsEndWord(std::string_view searched);
// Whether what follows a word is blank: blanks, zero bytes, control codes
// and line ends only. END ends a list from a file only as its last line
// that is not blank, since a list of words may well hold the word "end".
bool IsBlankRest(std::string_view rest);
// What the list's reader says, once, when a word is not holdable.
std::string UnholdableWordCause(EncodingKind text);

// A list file read whole, as folio's --words reads it.
struct WordList {
  // Each word as the list writes it, trimmed of blanks (in the text's
  // encoding where the list was converted to it), and as it is searched.
  std::vector<std::string> shown;
  std::vector<ListWord> words;
  // Some word holds a character that the text's encoding lacks.
  bool unholdable = false;
};
// The words of a list's content, one a line by the line rule of the text
// (CR, LF or CR LF), a byte-order mark at the start passed over, blank
// lines passed over, and the list ended by END on its last line that is
// not blank.
WordList ReadWordList(std::string_view content, const TextEncoding& encoding, bool matchCase);
