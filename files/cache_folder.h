#pragma once
// The user's own folders for folio: the cache, which may hold the tables,
// bookmarks and last places of texts, and the state folder, which holds
// the last places of texts whose index files lie beside them. Both are the
// user's alone (mode 0700), and neither is ever used through a symbolic
// link or when another user owns it.

#include <string>

// $VARIABLE/folio, or ~/UNDER_HOME/folio where the variable is unset or not
// an absolute path; empty without a home either.
std::string UserFolder(const char* variable, const char* underHome);

// Makes the folder (and its missing parents) with mode 0700 where it is
// not there. True when it then is a folder of the effective user's, not a
// symbolic link, and open to no one else (a folder of the user's that is
// open to others is closed first).
bool PreparePrivateFolder(const std::string& folder);

// The text's name as an absolute path without links, "." or "..", so that
// two names of one file find one entry; the name itself when that cannot be
// found.
std::string AbsolutePath(const std::string& name);
