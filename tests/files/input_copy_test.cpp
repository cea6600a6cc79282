#include "files/input_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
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
  void Send(const std::string& bytes) {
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

TEST_F(InputCopyTest, TheInputGoesPlainIntoAPrivateFileThatIsRemovedAtTheEnd) {
  std::string fileName;
  {
    InputCopy copy;
    std::string error;
    ASSERT_TRUE(copy.Start(reader, error)) << error;
    fileName = copy.FileName();
    EXPECT_EQ(std::filesystem::path(fileName).parent_path(), dir.path());
    struct stat info;
    ASSERT_EQ(stat(fileName.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The handle given stands for /dev/null from now on.
    char byte;
    EXPECT_EQ(read(reader, &byte, 1), 0);

    EXPECT_FALSE(copy.Wait(0));
    Send("\x1b[33mcommit 1\x1b[m\nB\bBold");
    EXPECT_TRUE(copy.Wait(1000));
    EXPECT_EQ(TempDir::Read(fileName), "commit 1\nBol");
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
    EXPECT_EQ(TempDir::Read(fileName), "commit 1\nBold\r\nx\ry\n\n");
    EXPECT_EQ(copy.Length(), 20);
    EXPECT_EQ(copy.failure(), "");
    EXPECT_FALSE(copy.Wait(0));
  }
  EXPECT_FALSE(std::filesystem::exists(fileName));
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

TEST_F(InputCopyTest, AHandlerRemovesTheFile) {
  InputCopy copy;
  std::string error;
  ASSERT_TRUE(copy.Start(reader, error)) << error;
  ASSERT_TRUE(std::filesystem::exists(copy.FileName()));
  RemoveInputCopyFile();
  EXPECT_FALSE(std::filesystem::exists(copy.FileName()));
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
