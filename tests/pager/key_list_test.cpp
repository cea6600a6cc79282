// The key list against itself and against what --help makes of it: no key
// bound twice, every row naming exactly the keys it binds, and the
// paragraph on the keys in --help saying every row that it names, in
// order, each list of keys whole on one line and the lines filled.

#include "pager/key_list.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pager_fixture.h"

namespace {

using namespace keys;

// The codes of a key as the help screen and --help name it.
std::vector<int> CodesNamed(std::string_view name) {
  static const std::map<std::string_view, std::vector<int>> named = {
      {"Up", {kUp}},
      {"Down", {kDown}},
      {"PgUp", {kPgUp}},
      {"PgDn", {kPgDn}},
      {"Ctrl+PgUp", {kCtrlPgUp}},
      {"Ctrl+PgDn", {kCtrlPgDn}},
      {"Home", {kHome}},
      {"End", {kEnd}},
      {"Left", {kLeft}},
      {"Right", {kRight}},
      {"Enter", {kEnter}},
      {"Esc", {kEsc}},
      {"F1", {kF1}},
      {"Space", {' '}},
      {"digits", {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}},
      {"mouse wheel", {kWheelUp, kWheelDown}},
      {"Alt+U", {kAltU}},
  };
  if (auto found = named.find(name); found != named.end()) return found->second;
  if (name.size() == 1) return {static_cast<unsigned char>(name[0])};
  // Ctrl with a letter: "Ctrl+B".
  if (name.size() == 6 && name.starts_with("Ctrl+") && name[5] >= 'A' && name[5] <= 'Z') {
    return {CtrlKey(name[5])};
  }
  ADD_FAILURE() << "no key is called \"" << name << "\"";
  return {};
}

// The keys a list names: "g, <  /  G, >, End", "S, s or /", "digits and
// Enter", each name once.
std::set<int> KeysNamed(std::string_view list) {
  std::set<int> codes;
  while (!list.empty()) {
    size_t end = list.size();
    size_t next = end;
    for (std::string_view separator : {"  /  ", ", ", " or ", " and "}) {
      const size_t at = list.find(separator);
      if (at < end) {
        end = at;
        next = at + separator.size();
      }
    }
    std::string_view name = list.substr(0, end);
    // --help's lists go on into the sentence after them.
    if (name.ends_with(',')) name.remove_suffix(1);
    for (int code : CodesNamed(name)) codes.insert(code);
    list = list.substr(std::min(next, list.size()));
  }
  return codes;
}

std::set<int> KeysBound(const KeyRow& row) {
  std::set<int> codes;
  for (const KeyBinding& binding : row.bindings)
    codes.insert(binding.codes.begin(), binding.codes.end());
  return codes;
}

// RunCommand calls the verb of the first binding that holds the key, so a
// key bound twice would never reach its second verb.
TEST(KeyListTest, EachKeyIsBoundOnceAndFindsItsBinding) {
  for (const KeyRow& row : FolioKeys()) {
    for (const KeyBinding& binding : row.bindings) {
      for (int code : binding.codes) EXPECT_EQ(BindingOf(code), &binding) << "key " << code;
    }
  }
  // The other case of the keys of other pagers stays free (K is the
  // bookmark), and so do the Ctrl letters that no row names.
  for (int unbound :
       {static_cast<int>('x'), static_cast<int>('B'), static_cast<int>('J'), static_cast<int>('E'),
        static_cast<int>('Y'), CtrlKey('A'), CtrlKey('K'), kIns, kTab, kF1 - 1}) {
    EXPECT_EQ(BindingOf(unbound), nullptr) << unbound;
  }
}

// The help screen names every key of its row, and binds no key that it
// does not show but the lower case of a capital it shows; what --help
// names of a row is bound in that row.
TEST(KeyListTest, EachRowNamesTheKeysItBinds) {
  for (const KeyRow& row : FolioKeys()) {
    SCOPED_TRACE(row.keys);
    ASSERT_FALSE(row.bindings.empty());
    const std::set<int> bound = KeysBound(row);
    const std::set<int> shown = KeysNamed(row.keys);
    for (int code : shown) EXPECT_EQ(bound.count(code), 1u) << "shown, not bound: " << code;
    for (int code : bound) {
      const bool lowerOfShown = code >= 'a' && code <= 'z' && shown.count(code - 'a' + 'A') == 1;
      EXPECT_TRUE(shown.count(code) == 1 || lowerOfShown) << "bound, not shown: " << code;
    }
    for (int code : KeysNamed(row.noteKeys)) {
      EXPECT_EQ(bound.count(code), 1u) << "named by --help, not bound: " << code;
    }
  }
}

// The lines of --help after its last empty line: the paragraph on the keys.
std::vector<std::string> KeyParagraph() {
  const std::vector<std::string>& notes = FolioHelpNotes();
  size_t first = notes.size();
  while (first > 0 && !notes[first - 1].empty()) --first;
  return {notes.begin() + static_cast<std::ptrdiff_t>(first), notes.end()};
}

TEST(KeyNotesTest, TheParagraphSaysWhatEachRowSaysInTheOrderOfTheList) {
  const std::vector<std::string> lines = KeyParagraph();
  ASSERT_FALSE(lines.empty());
  std::string paragraph;
  for (const std::string& line : lines) paragraph += (paragraph.empty() ? "" : " ") + line;

  size_t at = 0;
  for (const KeyRow& row : FolioKeys()) {
    if (row.noteKeys.empty()) continue;
    SCOPED_TRACE(row.keys);
    std::string said(row.noteKeys);
    if (!row.note.empty()) said += " " + std::string(row.note);
    if (row.bindings.front().verb == Verb(ShowHelp)) {
      // The keys of the help head the paragraph.
      EXPECT_EQ(paragraph.find("Keys (" + said + "): "), 0u) << paragraph;
      continue;
    }
    const size_t found = paragraph.find(said, at);
    ASSERT_NE(found, std::string::npos) << paragraph;
    at = found + said.size();
  }
  EXPECT_EQ(at, paragraph.size()) << "the last row ends the paragraph";
}

TEST(KeyNotesTest, EachListOfKeysStaysOnOneLineAndTheLinesAreFull) {
  const std::vector<std::string> lines = KeyParagraph();
  std::vector<std::string_view> lists;
  for (const KeyRow& row : FolioKeys()) {
    if (!row.noteKeys.empty()) lists.push_back(row.noteKeys);
  }
  std::string paragraph;
  for (const std::string& line : lines) paragraph += line + "\n";
  for (std::string_view list : lists) {
    EXPECT_NE(paragraph.find(list), std::string::npos) << "split: " << list << "\n" << paragraph;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    EXPECT_LE(lines[i].size(), 79u);
    if (i + 1 == lines.size()) break;
    // What starts the next line did not fit on this one: a list of keys
    // there is one piece.
    std::string_view next = lines[i + 1];
    std::string_view piece = next.substr(0, next.find(' '));
    for (std::string_view list : lists) {
      if (next.starts_with(list) && list.size() > piece.size()) piece = list;
    }
    EXPECT_GT(lines[i].size() + 1 + piece.size(), 79u) << "the next line starts with " << piece;
  }
}

}  // namespace
