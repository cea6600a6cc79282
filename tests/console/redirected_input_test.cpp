// Standard input redirected from a file or a pipe is read in large pieces;
// what ReadChars hands out must still be the input's bytes one by one, in
// order, and what it read ahead goes back to a file when the program is
// done with it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>

#include "console/console.h"
#include "console/standard_io.h"
#include "support/temp_dir.h"

namespace {

std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

TEST(RedirectedInput, AFileLongerThanThePiecesComesByteByByte) {
  TempDir dir;
  const std::string bytes = RandomBytes(200 * 1024 + 3, 1);
  Console console;
  console.io.inFd = open(dir.Write("words", bytes).c_str(), O_RDONLY);
  ASSERT_GE(console.io.inFd, 0);
  EXPECT_TRUE(InputIsFile(console));
  std::string got;
  // Calls of one character and of several, as a caller may make them.
  for (int call = 0;; ++call) {
    std::string piece = ReadChars(console, call % 5 == 4 ? 7 : 1);
    if (piece.empty()) break;
    got += piece;
  }
  EXPECT_EQ(got, bytes);
  EXPECT_EQ(ReadChars(console, 1), "");
  close(console.io.inFd);
}

TEST(RedirectedInput, ReleaseSetsAFileBackToTheFirstByteNotHandedOut) {
  TempDir dir;
  const std::string name = dir.Write("words", "apple\r\nEND\r\nafter");
  Console console;
  console.io.inFd = open(name.c_str(), O_RDONLY);
  std::string got;
  for (int i = 0; i < 12; ++i) got += ReadChars(console, 1);
  ASSERT_EQ(got, "apple\r\nEND\r\n");
  ReleaseInput(console);
  EXPECT_EQ(lseek(console.io.inFd, 0, SEEK_CUR), 12);
  // A later reader of the same input, this program or another, goes on
  // from there.
  EXPECT_EQ(ReadChars(console, 1), "a");
  close(console.io.inFd);
}

TEST(RedirectedInput, APipeGivesWhatArrivesInOrder) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  Console console;
  console.io.inFd = ends[0];
  EXPECT_FALSE(InputIsFile(console));
  ASSERT_EQ(write(ends[1], "ab", 2), 2);
  EXPECT_EQ(ReadChars(console, 1), "a");
  // Bytes that arrive later follow those read ahead.
  ASSERT_EQ(write(ends[1], "cd", 2), 2);
  EXPECT_EQ(ReadChars(console, 1), "b");
  EXPECT_EQ(ReadChars(console, 1), "c");
  EXPECT_EQ(ReadChars(console, 1), "d");
  close(ends[1]);
  EXPECT_EQ(ReadChars(console, 1), "");
  close(ends[0]);
}

TEST(RedirectedInput, ATerminalIsNeverAFile) {
  TempDir dir;
  Console console;
  console.io.inFd = open(dir.Write("words", "x").c_str(), O_RDONLY);
  console.io.inIsTerminal = true;
  EXPECT_FALSE(InputIsFile(console));
  close(console.io.inFd);
}

}  // namespace
