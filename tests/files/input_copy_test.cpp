#include "files/input_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace {

// A pipe whose read end stands for standard input, with TMPDIR set to a
// folder of the test.
class InputCopyTest : public ::testing::Test {
 protected:
  InputCopyTest() {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    reader = ends[0];
    writer = ends[1];
    const char* old = std::getenv("TMPDIR");
    if (old != nullptr) savedTmpdir = old;
    hadTmpdir = old != nullptr;
    setenv("TMPDIR", dir.path().c_str(), 1);
  }
  ~InputCopyTest() override {
    if (writer >= 0) close(writer);
    close(reader);
    if (hadTmpdir) {
      setenv("TMPDIR", savedTmpdir.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  void Send(const std::string& bytes) const {
    ASSERT_EQ(write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void CloseWriter() {
    close(writer);
    writer = -1;
  }
  size_t FilesInFolder() const {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      ++count;
    }
    return count;
  }

  TempDir dir;
  int reader = -1;
  int writer = -1;
  std::string savedTmpdir;
  bool hadTmpdir = false;
};

TEST_F(InputCopyTest, TheInputGoesPlainIntoAPrivateFileThatHasNoName) {
  InputCopy copy;
  std::string error;
  ASSERT_TRUE(copy.Start(reader, error)) << error;
  // The file lost its name as soon as it was open: nothing stands in the
  // folder for a kill to leave behind.
  EXPECT_EQ(FilesInFolder(), 0u);
  const int handle = copy.NewReadHandle();
  ASSERT_GE(handle, 0);
  struct stat info;
  ASSERT_EQ(fstat(handle, &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_nlink, 0u);
  EXPECT_EQ(fcntl(handle, F_GETFL) & O_ACCMODE, O_RDONLY);
  // The handle given stands for /dev/null from now on.
  char byte;
  EXPECT_EQ(read(reader, &byte, 1), 0);

  EXPECT_FALSE(copy.Wait(0));
  Send("\x1b[33mcommit 1\x1b[m\nB\bBold");
  EXPECT_TRUE(copy.Wait(1000));
  // Read through the name that the store opens, and through the handle.
  EXPECT_EQ(TempDir::Read(copy.FileName()), "commit 1\nBol");
  char bytes[64];
  EXPECT_EQ(read(handle, bytes, sizeof bytes), 12);
  EXPECT_EQ(std::string(bytes, 12), "commit 1\nBol");
  EXPECT_EQ(copy.Length(), 12);
  EXPECT_EQ(copy.LinesArrived(), 1);
  EXPECT_FALSE(copy.Ended());
  EXPECT_GE(copy.WatchedHandle(), 0);

  Send("\r\nx\ry\n\n");
  EXPECT_TRUE(copy.Wait(1000));
  EXPECT_EQ(copy.LinesArrived(), 5);
  CloseWriter();
  EXPECT_TRUE(copy.Wait(1000));
  EXPECT_TRUE(copy.Ended());
  EXPECT_EQ(copy.WatchedHandle(), -1);
  EXPECT_EQ(TempDir::Read(copy.FileName()), "commit 1\nBold\r\nx\ry\n\n");
  // A second handle has a file position of its own.
  const int second = copy.NewReadHandle();
  ASSERT_GE(second, 0);
  EXPECT_EQ(read(second, bytes, 6), 6);
  EXPECT_EQ(std::string(bytes, 6), "commit");
  EXPECT_EQ(read(handle, bytes, sizeof bytes), 8);
  EXPECT_EQ(std::string(bytes, 8), "d\r\nx\ry\n\n");
  close(second);
  close(handle);
  EXPECT_EQ(copy.Length(), 20);
  EXPECT_EQ(copy.failure(), "");
  EXPECT_FALSE(copy.Wait(0));
  EXPECT_EQ(FilesInFolder(), 0u);
}

TEST_F(InputCopyTest, StoppingClosesThePipe) {
  InputCopy copy;
  std::string error;
  ASSERT_TRUE(copy.Start(reader, error)) << error;
  Send("a\n");
  ASSERT_TRUE(copy.TakeArrived());
  copy.StopReading();
  EXPECT_TRUE(copy.Ended());
  // The writer learns that no one reads any more.
  signal(SIGPIPE, SIG_IGN);
  EXPECT_EQ(write(writer, "b", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  signal(SIGPIPE, SIG_DFL);
  EXPECT_EQ(TempDir::Read(copy.FileName()), "a\n");
}

// A line keeps its first 4,096 bytes, far more than a row shows: a pipe
// that never ends a line cannot fill the folder.
TEST_F(InputCopyTest, ALongLineKeepsItsStart) {
  InputCopy copy;
  std::string error;
  ASSERT_TRUE(copy.Start(reader, error)) << error;
  // Pieces smaller than the pipe holds, each taken in before the next.
  const std::string pieces[] = {std::string(4096, 'a'), std::string(10000, 'b'), "\r\nshort\n",
                                std::string(30000, 'z'), std::string(30000, 'z')};
  for (const std::string& piece : pieces) {
    Send(piece);
    while (copy.Wait(0)) {
    }
  }
  CloseWriter();
  while (!copy.Ended()) copy.Wait(1000);
  EXPECT_EQ(TempDir::Read(copy.FileName()),
            std::string(4096, 'a') + "\r\nshort\n" + std::string(4096, 'z'));
  // The last line has no end.
  EXPECT_EQ(copy.LinesArrived(), 2);
}

// A SIGKILL runs no handler: a copy killed while its input still comes
// leaves nothing in the folder all the same.
TEST_F(InputCopyTest, ACopyKilledWithSigkillLeavesNothing) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    InputCopy copy;
    std::string error;
    if (!copy.Start(reader, error)) _exit(1);
    while (copy.Length() == 0) copy.Wait(-1);
    if (write(ready[1], "r", 1) != 1) _exit(1);
    for (;;) copy.Wait(-1);
  }
  close(ready[1]);
  Send("the first line\n");
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(FilesInFolder(), 0u);
}

// The copy reads only as far as the reader wants: it waits in its pipe
// once the lines wanted have come, and goes on when more are wanted.
TEST_F(InputCopyTest, ReadingStopsAtTheLinesWantedAndGoesOnWhenMoreAreWanted) {
  InputCopy copy;
  std::string error;
  ASSERT_TRUE(copy.Start(reader, error)) << error;
  const int watched = copy.WatchedHandle();
  copy.WantLines(2);
  Send("1\n2\n3\n");
  EXPECT_TRUE(copy.TakeArrived());
  EXPECT_EQ(copy.LinesArrived(), 3);
  Send("4\n");
  EXPECT_TRUE(copy.Paused());
  EXPECT_EQ(copy.WatchedHandle(), -1);
  EXPECT_FALSE(copy.TakeArrived());
  EXPECT_FALSE(copy.Wait(1000));
  EXPECT_FALSE(copy.Ended());
  // Fewer lines wanted than before change nothing.
  copy.WantLines(1);
  EXPECT_TRUE(copy.Paused());
  copy.WantLines(4);
  EXPECT_FALSE(copy.Paused());
  EXPECT_EQ(copy.WatchedHandle(), watched);
  EXPECT_TRUE(copy.TakeArrived());
  EXPECT_EQ(copy.LinesArrived(), 4);
  EXPECT_TRUE(copy.Paused());
  // The end of the input ends the wait as well.
  copy.WantLines(10);
  CloseWriter();
  EXPECT_TRUE(copy.Wait(1000));
  EXPECT_TRUE(copy.Ended());
  EXPECT_FALSE(copy.Paused());
  EXPECT_EQ(TempDir::Read(copy.FileName()), "1\n2\n3\n4\n");
}

// A line that never ends (cat /dev/zero) is read a stretch at a time, one
// for each call of the reader; the call that answers a piece's arrival is
// no call of the reader. A line end starts the count again.
TEST_F(InputCopyTest, ALineThatNeverEndsIsReadAStretchAtATime) {
  constexpr int64_t kStretch = 100;
  InputCopy copy(kStretch);
  std::string error;
  ASSERT_TRUE(copy.Start(reader, error)) << error;
  copy.WantLines(10);
  const std::string sixty(60, 'a');
  Send(sixty);
  EXPECT_TRUE(copy.TakeArrived());
  EXPECT_FALSE(copy.Paused());
  Send(sixty);
  // The stretch runs out in a piece that grew the file.
  EXPECT_TRUE(copy.TakeArrived());
  EXPECT_TRUE(copy.Paused());
  Send(sixty);
  EXPECT_FALSE(copy.TakeArrived());
  copy.WantLines(10);  // the pager, told that the text grew
  EXPECT_TRUE(copy.Paused());
  copy.WantLines(10);  // the reader's next key
  EXPECT_FALSE(copy.Paused());
  EXPECT_TRUE(copy.TakeArrived());
  // All three pieces, but for the last byte, which the plain-text filter
  // holds back until it knows that no backspace follows.
  EXPECT_EQ(copy.Length(), 3 * 60 - 1);
  Send(sixty + "\nnext");
  EXPECT_TRUE(copy.TakeArrived());
  EXPECT_EQ(copy.LinesArrived(), 1);
  EXPECT_FALSE(copy.Paused());

  // A stretch that runs out in a piece that grew nothing (colour
  // sequences alone, as past the 4,096 bytes kept of a line) takes the
  // reader's next call at once.
  Send("\n");
  ASSERT_TRUE(copy.TakeArrived());
  const int64_t length = copy.Length();
  std::string colours;
  while (static_cast<int64_t>(colours.size()) < kStretch) colours += "\x1b[m";
  Send(colours);
  EXPECT_FALSE(copy.TakeArrived());
  EXPECT_TRUE(copy.Paused());
  copy.WantLines(10);
  EXPECT_FALSE(copy.Paused());
  Send(colours);
  EXPECT_FALSE(copy.TakeArrived());
  EXPECT_TRUE(copy.Paused());
  EXPECT_EQ(copy.Length(), length);
  EXPECT_EQ(copy.LinesArrived(), 2);
}

TEST_F(InputCopyTest, AFolderThatIsNotThereIsTold) {
  setenv("TMPDIR", dir.File("missing").c_str(), 1);
  InputCopy copy;
  std::string error;
  EXPECT_FALSE(copy.Start(reader, error));
  EXPECT_EQ(error, dir.File("missing") + ": No such file or directory");
  EXPECT_EQ(FilesInFolder(), 0u);
}

// A pipe named on the command line: the /dev/fd/N of a process
// substitution, or a FIFO. The copy takes the handle over, and closes it
// also when it cannot start.
TEST_F(InputCopyTest, APipeNamedOnTheCommandLineIsCopiedAsStandardInputIs) {
  const std::string byHandle = "/dev/fd/" + std::to_string(reader);
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string file = dir.Write("plain.txt", "text\n");
  EXPECT_TRUE(NamesPipe(byHandle));
  EXPECT_TRUE(NamesPipe(fifo));
  for (const std::string& other :
       {file, dir.path(), dir.File("missing"), std::string("/dev/null"), std::string()}) {
    EXPECT_FALSE(NamesPipe(other)) << other;
  }

  std::string cause;
  const int handle = OpenNamedPipe(byHandle, cause);
  ASSERT_GE(handle, 0) << cause;
  Send("one\ntwo\n");
  CloseWriter();
  {
    InputCopy copy;
    std::string error;
    ASSERT_TRUE(copy.StartOnPipe(handle, error)) << error;
    while (!copy.Ended()) copy.Wait(1000);
    EXPECT_EQ(TempDir::Read(copy.FileName()), "one\ntwo\n");
    EXPECT_EQ(copy.LinesArrived(), 2);
  }
  EXPECT_EQ(fcntl(handle, F_GETFD), -1);

  EXPECT_EQ(OpenNamedPipe(dir.File("missing"), cause), -1);
  EXPECT_EQ(cause, "No such file or directory");

  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  setenv("TMPDIR", dir.File("missing").c_str(), 1);
  InputCopy copy;
  std::string error;
  EXPECT_FALSE(copy.StartOnPipe(ends[0], error));
  EXPECT_EQ(fcntl(ends[0], F_GETFD), -1);
  close(ends[1]);
}

// Whether an input brings nothing, told before any of it is taken.
TEST_F(InputCopyTest, AnInputThatEndsWithoutAByteIsToldBeforeItIsRead) {
  // A pipe: not yet, then a byte (which stays there), then, from a pipe
  // closed without a byte, empty.
  EXPECT_EQ(WaitForInputStart(reader, 10), InputStart::kNotYet);
  Send("x");
  EXPECT_EQ(WaitForInputStart(reader, 10), InputStart::kBytes);
  char byte;
  EXPECT_EQ(read(reader, &byte, 1), 1);
  CloseWriter();
  EXPECT_EQ(WaitForInputStart(reader, 1000), InputStart::kEmpty);

  // A file: empty when it has no byte left from where it is read.
  const struct {
    const char* name;
    std::string bytes;
    off_t at;
    InputStart start;
  } files[] = {
      {"empty", "", 0, InputStart::kEmpty},
      {"bytes", "abc", 0, InputStart::kBytes},
      {"read to its end", "abc", 3, InputStart::kEmpty},
      {"read in part", "abc", 2, InputStart::kBytes},
  };
  for (const auto& c : files) {
    const int fd = open(dir.Write("input", c.bytes).c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    lseek(fd, c.at, SEEK_SET);
    EXPECT_EQ(WaitForInputStart(fd, 0), c.start) << c.name;
    close(fd);
  }
  // A device shows nothing before it is read: the copy finds out.
  const int null = open("/dev/null", O_RDONLY);
  EXPECT_EQ(WaitForInputStart(null, 0), InputStart::kBytes);
  close(null);
}

}  // namespace
