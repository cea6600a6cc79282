#include "console/standard_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "console/console.h"
#include "support/scripted_terminal.h"
#include "support/temp_dir.h"

namespace {

TEST(StandardIo, RedirectedInputGivesItsBytesOneByOneThenEmpty) {
  TempDir dir;
  std::string file = dir.Write("words", "ab\r\n");
  Console console;
  console.io.inFd = open(file.c_str(), O_RDONLY);
  ASSERT_GE(console.io.inFd, 0);
  EXPECT_EQ(ReadChars(console, 1), "a");
  EXPECT_EQ(ReadChars(console, 1), "b");
  EXPECT_EQ(ReadChars(console, 1), "\r");
  EXPECT_EQ(ReadChars(console, 1), "\n");
  EXPECT_EQ(ReadChars(console, 1), "");
  EXPECT_EQ(ReadChars(console, 1), "");
  close(console.io.inFd);
}

TEST(StandardIo, RedirectedOutputGetsTheBytesAndTheScreenNothing) {
  TempDir dir;
  std::string file = dir.File("out");
  Console console;
  ScriptedTerminal terminal;
  console.terminal = &terminal;
  console.io.outFd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ClearScreen(console.screen);
  WriteLine(console, "");
  WriteText(console, "apple, 2");
  WriteLine(console, "x");
  close(console.io.outFd);
  EXPECT_EQ(TempDir::Read(file), "\r\napple, 2x\r\n");
  EXPECT_EQ(console.screen.RowText(1), std::string(80, ' '));
}

// A write to standard output that fails ends the run at once, with the
// error kept for the frame to report: a full disk, a pipe whose reader has
// gone, a handle that is closed.
TEST(StandardIo, AFailedWriteEndsTheRunWithTheError) {
  int reader[2];
  ASSERT_EQ(pipe(reader), 0);
  close(reader[0]);
  // The frame ignores SIGPIPE, so that the write comes back with EPIPE.
  struct sigaction ignore = {};
  struct sigaction previous = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  const struct {
    const char* name;
    int fd;
    int error;
  } cases[] = {
      {"full", open("/dev/full", O_WRONLY), ENOSPC},
      {"closed pipe", reader[1], EPIPE},
      {"closed handle", 1000, EBADF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GE(c.fd, 0);
    Console console;
    console.io.outFd = c.fd;
    int code = -1;
    try {
      WriteLine(console, "apple, 2");
    } catch (const ProgramExit& exit) {
      code = exit.code;
    }
    EXPECT_EQ(code, 1);
    EXPECT_EQ(console.io.outError, c.error);
    if (c.fd != 1000) close(c.fd);
  }
  sigaction(SIGPIPE, &previous, nullptr);
}

TEST(StandardIo, OutputToTheTerminalGoesThroughTheScreen) {
  Console console;
  ScriptedTerminal terminal;
  console.terminal = &terminal;
  console.io.outIsTerminal = true;
  console.io.outFd = -1;  // nothing may be written to a descriptor
  ClearScreen(console.screen);
  WriteLine(console, "");
  WriteText(console, "apple, 2");
  EXPECT_EQ(console.screen.RowText(2).substr(0, 9), "apple, 2 ");
}

TEST(StandardIo, InputFromTheTerminalIsSingleKeystrokes) {
  Console console;
  ScriptedTerminal terminal{'E', 13, -72};
  console.terminal = &terminal;
  console.io.inIsTerminal = true;
  EXPECT_EQ(ReadChars(console, 1), "E");
  EXPECT_EQ(ReadChars(console, 1), "\r");
  EXPECT_EQ(ReadChars(console, 1), std::string(1, '\0'));
  EXPECT_EQ(terminal.discards, 0);  // typed-ahead characters are kept
}

// A character typed on a UTF-8 terminal reaches the program in the text's
// encoding: CP437 gives its PC byte, UTF-8 its bytes; a character the
// encoding lacks is refused with the bell and the next key is read.
TEST(StandardIo, TypedCharactersComeInTheTextsEncoding) {
  const struct {
    EncodingKind encoding;
    std::string read;
    int bells;
  } cases[] = {
      {EncodingKind::kCp437, "\x82\x0D", 1},
      {EncodingKind::kUtf8, "\xC3\xA9\xE6\xBC\xA2", 0},
      {EncodingKind::kLatin1, "\xE9\x0D", 1},
  };
  for (const auto& c : cases) {
    Console console;
    ScriptedTerminal terminal{0xE9, 0x6F22, 13};
    terminal.unicodeKeys = true;
    console.terminal = &terminal;
    console.io.inIsTerminal = true;
    console.textEncoding = c.encoding;
    std::string read = ReadChars(console, 1);
    read += ReadChars(console, 1);
    EXPECT_EQ(read, c.read) << EncodingName(c.encoding);
    EXPECT_EQ(terminal.bells, c.bells) << EncodingName(c.encoding);
  }
}

TEST(StandardIo, CommandTail) {
  const struct {
    std::vector<const char*> args;
    std::string tail;
  } cases[] = {
      {{"folio"}, ""},
      {{"folio", "story.txt"}, "story.txt"},
      {{"folio", "my", "story.txt"}, "my story.txt"},
      {{"folio", "   \t story.txt"}, "story.txt"},
      {{"folio", "story.txt  "}, "story.txt  "},
      {{"folio", " ", "\t"}, ""},
      {{"folio", "Story.TXT"}, "Story.TXT"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CommandTail(static_cast<int>(c.args.size()), c.args.data()), c.tail);
  }
}

TEST(Keyboard, ReadKeyKeepsTypeAheadAndToneNeedsFrequency37) {
  Console console;
  ScriptedTerminal terminal{-81};
  console.terminal = &terminal;
  EXPECT_EQ(ReadKey(console), -81);
  EXPECT_EQ(terminal.discards, 0);
  FlushKeyboard(console);
  EXPECT_EQ(terminal.discards, 1);
  Tone(console, 36, 1);
  EXPECT_EQ(terminal.bells, 0);
  EXPECT_EQ(terminal.pausedMs, 0);
  Tone(console, 37, 1);
  EXPECT_EQ(terminal.bells, 1);
  EXPECT_EQ(terminal.pausedMs, 54);
  WaitTicks(console, 0);
  WaitTicks(console, -3);
  EXPECT_EQ(terminal.pausedMs, 54);
  WaitTicks(console, 4);
  EXPECT_EQ(terminal.pausedMs, 54 + 219);
}

}  // namespace
