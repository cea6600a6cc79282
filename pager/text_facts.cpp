// What Folio tells of its text, on the help screen and for =: the pages in
// all, numbers written as the README writes them, names fitted to the
// cells they may take, and where the view stands in the text.

#include <algorithm>
#include <string>
#include <vector>

#include "console/messages.h"
#include "pager/pager.h"
#include "text/unicode.h"

namespace {

// The cells each character of a UTF-8 text takes, with its bytes: a byte
// that starts no character takes one cell, as the screen shows it.
struct Measured {
  size_t start;
  int width;
};

std::vector<Measured> MeasuredCharacters(const std::string& text) {
  std::vector<Measured> characters;
  for (size_t pos = 0; pos < text.size();) {
    const Decoded character = DecodeUtf8(text.data() + pos, text.size() - pos);
    characters.push_back({pos, character.code == kBadByte ? 1 : CharacterWidth(character.code)});
    pos += character.length;
  }
  return characters;
}

// What stands before a name that = shows only the end of.
constexpr std::string_view kCutMark = "...";

}  // namespace

int PageTotal(const PagedText& text) {
  return (text.lastBlock - 1) * kPagesPerBlock + text.lastPage + 1;
}

std::string Grouped(int64_t number) {
  const std::string digits = std::to_string(number);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(digits[i]);
  }
  return grouped;
}

std::string FittedStart(const std::string& text, int columns) {
  int used = 0;
  for (const Measured& character : MeasuredCharacters(text)) {
    if (used + character.width > columns) return text.substr(0, character.start);
    used += character.width;
  }
  return text;
}

std::string FittedEnd(const std::string& text, int columns) {
  const std::vector<Measured> characters = MeasuredCharacters(text);
  size_t start = text.size();
  int used = 0;
  // From the last character back, as many as the columns hold.
  for (size_t i = characters.size(); i-- > 0;) {
    const Measured& character = characters[i];
    if (used + character.width > columns) break;
    used += character.width;
    start = character.start;
  }
  return text.substr(start);
}

int TextWidth(const std::string& text) {
  int width = 0;
  for (const Measured& character : MeasuredCharacters(text)) width += character.width;
  return width;
}

std::string FittedName(const std::string& name, int columns) {
  if (FittedEnd(name, columns).size() == name.size()) return name;
  return std::string(kCutMark) + FittedEnd(name, columns - static_cast<int>(kCutMark.size()));
}

// "book.txt: line 241 of 1,500, page 11 of 63, 16%". The line is the top
// line of the screen, the page the number that the status line shows, and
// the share counts the lines up to the last one on the screen, so that the
// last page of a text says 100%. A name too long for what is left of the
// message keeps its end, where the file's own name is.
void ShowPlace(Pager& pager, Console& console) {
  const ViewPosition& view = pager.view;
  const int64_t lines = LineTotal(pager.text, console.files);
  const int64_t percent = PercentThrough(pager, console, lines);

  const std::string where = ": line " + Grouped(TopLine(view)) + " of " + Grouped(lines) +
                            ", page " + Grouped(PageNumber(view)) + " of " +
                            Grouped(PageTotal(pager.text)) + ", " + std::to_string(percent) + "%";
  const int room = kStatusMessageColumns - static_cast<int>(where.size());
  pager.statusMessage = {FittedName(ShowableName(pager.textName), room) + where, /*utf8=*/true};
}

int64_t PercentThrough(Pager& pager, Console& console, int64_t lines) {
  // The window shows consecutive lines, a page break among them or not.
  const int64_t bottom = std::min(TopLine(pager.view) + ScreenfulLines(console) - 1, lines);
  return lines > 0 ? bottom * 100 / lines : 100;
}

int64_t CountedLineTotal(Pager& pager, Console& console) {
  const PagedText& text = pager.text;
  const int64_t end = text.blockTable[text.lastBlock + 1];
  if (pager.lineTotal < 0 || pager.lineTotalBlock != text.lastBlock || pager.lineTotalEnd != end) {
    pager.lineTotal = LineTotal(pager.text, console.files);
    pager.lineTotalBlock = text.lastBlock;
    pager.lineTotalEnd = end;
  }
  return pager.lineTotal;
}

std::string LongLinesFact(Pager& pager, Console& console) {
  if (pager.text.wrapWidth > 0) return "";
  const int64_t longLines = LongLineTotal(pager.text, console.files);
  if (longLines == 0) return "";
  return Grouped(longLines) + (longLines == 1 ? " is" : " are") + " longer than " +
         std::to_string(kRowLength) + " characters";
}

void TellLongLines(Pager& pager, Console& console) {
  const std::string fact = LongLinesFact(pager, console);
  if (fact.empty()) return;
  const int64_t longLines = LongLineTotal(pager.text, console.files);
  pager.statusMessage = {Grouped(longLines) + (longLines == 1 ? " line is" : " lines are") +
                             " longer than " + std::to_string(kRowLength) +
                             " characters: w wraps them",
                         /*utf8=*/true};
}
