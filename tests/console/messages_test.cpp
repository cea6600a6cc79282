// The messages on standard error: names made safe to show, the named
// message, the causes of file failures, and the progress line's text.

#include "console/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "files/file_primitives.h"
#include "console/progress_line.h"

namespace {

using namespace std::string_literals;

TEST(ShowableName, ControlCharactersAreShownNeverSent) {
  struct Case {
    std::string name;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"story.txt", "story.txt"},
      {"my book.txt", "my book.txt"},
      // An escape sequence that would colour the terminal red and clear it.
      {"evil\x1b[31m\x1b[2J.txt", "evil^[[31m^[[2J.txt"},
      // One that would set the window's title, ended by BEL.
      {"\x1b]0;owned\x07", "^[]0;owned^G"},
      {"tab\there", "tab^Ihere"},
      {"line\nbreak\r", "line^Jbreak^M"},
      {"nul\0x"s, "nul^@x"},
      {"del\x7f", "del^?"},
      // UTF-8 letters stay; the C1 controls, as characters or as stray
      // bytes, do not.
      {"caf\xc3\xa9 \xce\xb1\xce\xb2 \xe6\x9c\xac", "caf\xc3\xa9 \xce\xb1\xce\xb2 \xe6\x9c\xac"},
      {"\xc2\x9b"
       "31m",
       "?31m"},
      {"\x9b"
       "31m",
       "?31m"},
      {"\xc4\x80", "\xc4\x80"},  // U+0100: its second byte is no control
      // Invalid UTF-8: a cut sequence, an overlong form, a surrogate.
      {"\xe6\x9c", "??"},
      {"\xc0\xaf", "??"},
      {"\xed\xa0\x80", "???"},
      // The direction overrides that make a name read other than it is.
      {"a\xe2\x80\xaeu\xe2\x81\xa6", "a?u?"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShowableName(c.name), c.shown) << c.shown;
  }
}

TEST(NamedMessage, ProgramFileAndCause) {
  Console console;
  console.command = "concord";
  EXPECT_EQ(NamedMessage(console, "notes.txt", "No such file or directory"),
            "concord: notes.txt: No such file or directory\n");
  EXPECT_EQ(NamedMessage(console, "x\x1b[2Jy", "Is a directory"),
            "concord: x^[[2Jy: Is a directory\n");
}

TEST(FailureText, TheCauseOfTheLastFailureInWords) {
  FilePrimitives files;
  EXPECT_EQ(files.FailureText(), "");
  EXPECT_EQ(files.OpenFile("/nonexistent/folder/file"), -1);
  EXPECT_EQ(files.FailureText(), "No such file or directory");
  int handle = files.OpenFile("/dev/null");
  ASSERT_GE(handle, 0);
  EXPECT_EQ(files.FailureText(), "");
  char byte;
  files.ReadBytes(handle, &byte, 1);
  EXPECT_EQ(files.FailureText(), "Unexpected end of file");
  files.CloseFile(handle);
}

TEST(CheckTextFile, WhatStandsAtTheName) {
  EXPECT_TRUE(CheckTextFile("/etc/passwd").readable);
  const TextFileCheck folder = CheckTextFile("/");
  EXPECT_FALSE(folder.readable);
  EXPECT_TRUE(folder.missing);
  EXPECT_EQ(folder.cause, "Is a directory");
  const TextFileCheck device = CheckTextFile("/dev/null");
  EXPECT_TRUE(device.missing);
  EXPECT_EQ(device.cause, "Not a regular file");
  EXPECT_EQ(CheckTextFile("/etc/passwd/x").cause, "Not a directory");
  EXPECT_EQ(CheckTextFile("").cause, "Invalid file name");
}

TEST(ProgressLine, WordsAndPercentOnOneLine) {
  EXPECT_EQ(ProgressLine::Text("concord", 0, 0), "concord: [                    ]   0%  0 words");
  EXPECT_EQ(ProgressLine::Text("concord", 1, 50), "concord: [##########          ]  50%  1 word");
  EXPECT_EQ(ProgressLine::Text("concord", 1234, 100),
            "concord: [####################] 100%  1234 words");
  EXPECT_EQ(ProgressLine::Text("concord", 3, 250), "concord: [####################] 100%  3 words");
}

TEST(ProgressLine, NothingWithoutATerminal) {
  ProgressLine line;
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  line.Start(ends[1], "concord");
  line.Update(1, 10);
  line.Erase();
  EXPECT_FALSE(line.shown());
  close(ends[1]);
  char byte;
  EXPECT_EQ(read(ends[0], &byte, 1), 0);
  close(ends[0]);
}

}  // namespace
