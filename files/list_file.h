#pragma once
// A small list that a program reads whole: a stop list, an entries file.

#include <string>

// Reads the file named, as OpenWordList opens it (a file or a pipe, never a
// folder), into content. False, with the cause in words and missing set as
// OpenWordList sets it, when it cannot be opened or read.
bool ReadListFile(const std::string& name, std::string& content, std::string& cause, bool& missing);
