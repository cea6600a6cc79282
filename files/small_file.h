#pragma once
// Reading a small file whole: a configuration file, an entry of the cache.

#include <cstddef>
#include <string>

// Reads the regular file at path whole into content, when it holds at most
// limit bytes. With followLinks false a symbolic link at path is refused,
// never followed. False when the file is not there, is not a regular file,
// is larger or cannot be read.
bool ReadSmallFile(const std::string& path, std::string& content, bool followLinks = true,
                   size_t limit = size_t{1} << 20);
