#pragma once
// The concordance file of word processors, as an indexer keeps a list of
// terms: one line a term, "search term;alternative entry;1st key;2nd
// key;match case;word only". The fields after the first may be empty or
// left out; lines starting with "#" are comments.

#include <string>
#include <string_view>
#include <vector>

struct EntryTerm {
  std::string term;         // what is searched in the text
  std::string alternative;  // the heading it is listed under, or "see ..."
  std::string firstKey;     // the main heading above it
  std::string secondKey;    // the level between
  // 1 in the file: only where the text has the term's exact case.
  bool matchCase = false;
  // 0 in the file: also where the term stands inside a longer word. Left
  // out or empty, concord's own rule holds: whole words only.
  bool wordOnly = true;
  int line = 0;  // its line in the file, from 1
};

struct EntriesFile {
  std::vector<EntryTerm> terms;
  // What could not be used, each "line N: why", for standard error.
  std::vector<std::string> problems;
};

// Reads the file's bytes: lines end at LF or CR LF; the blanks and tabs at
// the ends of each field are left out; a line with no search term, or a
// match case or word only that is neither 0 nor 1, is a problem (the line
// is skipped, or the field taken as left out).
EntriesFile ReadEntriesFile(std::string_view content);
