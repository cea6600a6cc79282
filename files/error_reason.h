#pragma once
// Why a program ends at start-up after a usage or file error. Each reason
// has its own message; none is an exit code (every one ends the program
// with 1, and a command line that cannot be understood ends it with 2).

#include <cstdint>

enum class ErrorReason : uint8_t {
  kUsage,      // no file named
  kNotFound,   // no such file, a folder, or not a regular file
  kEmptyFile,  // a file of no bytes
  kReadError,  // a file that cannot be opened or read
};
