/*
 * Checks the basic file operations against real files in a temporary folder, one FilePrimitives
 * object to a test. A call's outcome comes back in two ways: its return value, and fileStatus,
 * which FileError turns into a yes or no. The next call on the same object overwrites that status,
 * so each check of it has to stand directly after the call it is about. Handles are plain
 * descriptors that the tests close themselves through CloseFile.
 */
#include "files/file_primitives.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

TEST(FilePrimitives, ExistsAndSize) {
  TempDir dir;
  std::string file = dir.Write("story.txt", "hello");
  FilePrimitives files;
  EXPECT_TRUE(files.FileExists(file));
  EXPECT_EQ(files.FileSize(file), 5);
  EXPECT_FALSE(files.FileError());

  // A name that matches nothing is an answer for FileExists, a failure for
  // FileSize.
  EXPECT_FALSE(files.FileExists(dir.File("missing")));
  EXPECT_FALSE(files.FileError());
  EXPECT_EQ(files.FileSize(dir.File("missing")), -1);
  EXPECT_EQ(files.fileStatus, file_status::kNotFound);

  // A folder is not a file.
  EXPECT_FALSE(files.FileExists(dir.path()));
  EXPECT_EQ(files.FileSize(dir.path()), -1);
}

TEST(FilePrimitives, BadNamesFailWithoutASystemCall) {
  FilePrimitives files;
  EXPECT_FALSE(files.FileExists(""));
  EXPECT_EQ(files.fileStatus, file_status::kBadName);
  // PATH_MAX counts the terminating null, so a name of PATH_MAX characters is one too long.
  EXPECT_EQ(files.OpenFile(std::string(PATH_MAX, 'a')), -1);
  EXPECT_EQ(files.fileStatus, file_status::kBadName);
  // A long name within the platform's limit is fine, even if it names nothing.
  EXPECT_EQ(files.OpenFile("/" + std::string(200, 'a')), -1);
  EXPECT_NE(files.fileStatus, file_status::kBadName);
}

TEST(FilePrimitives, ReadIsExactAndShortReadsAreErrors) {
  TempDir dir;
  std::string file = dir.Write("t", std::string(100, 'x'));
  FilePrimitives files;
  int handle = files.OpenFile(file);
  // Descriptors 0 to 2 are the standard streams, which SeekFile and CloseFile refuse, so the
  // handle must lie above them.
  ASSERT_GT(handle, 2);
  // The filler shows how far the read wrote: 100 bytes of text, then 4096 - 100 = 3996 dashes
  // untouched.
  std::string buffer(4096, '-');
  EXPECT_EQ(files.ReadBytes(handle, buffer.data(), buffer.size()), 100u);
  EXPECT_EQ(files.fileStatus, file_status::kEndOfFile);
  EXPECT_EQ(buffer.substr(0, 100), std::string(100, 'x'));
  EXPECT_EQ(buffer.substr(100), std::string(3996, '-'));
  // Asking for the position succeeds and so clears the end-of-file status left by the short read.
  EXPECT_EQ(files.FilePosition(handle), 100);
  EXPECT_FALSE(files.FileError());

  // From 98, two bytes end exactly at 100. A read that reaches the end but gets all it asked for
  // is no error.
  files.SeekFile(handle, 98);
  char two[2];
  files.ReadBytes(handle, two, 2);
  EXPECT_FALSE(files.FileError());
  files.ReadBytes(handle, two, 0);
  EXPECT_EQ(files.fileStatus, file_status::kEmptyBuffer);
  files.CloseFile(handle);
  EXPECT_FALSE(files.FileError());
}

// A read at an offset is exact as well, and leaves the position alone.
TEST(FilePrimitives, ReadAtAnOffset) {
  TempDir dir;
  const std::string file = dir.Write("t", "0123456789");
  FilePrimitives files;
  const int handle = files.OpenFile(file);
  ASSERT_GT(handle, 2);
  files.SeekFile(handle, 2);
  char three[3] = {'-', '-', '-'};
  EXPECT_EQ(files.ReadBytesAt(handle, three, 3, 6), 3u);
  EXPECT_FALSE(files.FileError());
  EXPECT_EQ(std::string(three, 3), "678");
  EXPECT_EQ(files.FilePosition(handle), 2);
  // Only bytes 8 and 9 are left, so two arrive and the third place keeps the 8 of the read before:
  // "898".
  EXPECT_EQ(files.ReadBytesAt(handle, three, 3, 8), 2u);
  EXPECT_EQ(files.fileStatus, file_status::kEndOfFile);
  EXPECT_EQ(std::string(three, 3), "898");
  files.ReadBytesAt(handle, three, 1, -1);
  EXPECT_TRUE(files.FileError());
  files.ReadBytesAt(-1, three, 1, 0);
  EXPECT_EQ(files.fileStatus, file_status::kBadHandle);
  files.CloseFile(handle);
}

TEST(FilePrimitives, TheTextIsOpenedReadOnly) {
  TempDir dir;
  std::string file = dir.Write("t", "abc");
  // Without write permission, an open that asks for writing fails for an ordinary user. Root
  // passes that check, so the refused write below is what proves the handle read-only there.
  chmod(file.c_str(), 0444);
  FilePrimitives files;
  int handle = files.OpenFile(file);
  ASSERT_GE(handle, 0);
  files.WriteBytes(handle, "z", 1);
  EXPECT_TRUE(files.FileError());
  files.CloseFile(handle);
  EXPECT_EQ(TempDir::Read(file), "abc");
}

TEST(FilePrimitives, StandardHandlesAreNeverClosed) {
  FilePrimitives files;
  files.CloseFile(1);
  EXPECT_EQ(files.fileStatus, file_status::kBadHandle);
  // Asks the system itself, since the status alone would not show that descriptor 1 is still open.
  EXPECT_NE(fcntl(1, F_GETFD), -1);
  files.CloseFile(-1);
  EXPECT_EQ(files.fileStatus, file_status::kBadHandle);
  files.SeekFile(0, 10);
  EXPECT_EQ(files.fileStatus, file_status::kBadHandle);
}

TEST(FilePrimitives, EveryPrimitiveClearsTheStatus) {
  FilePrimitives files;
  files.FileSize("/nonexistent/name");
  EXPECT_TRUE(files.FileError());
  // The root is a folder, so the answer is no, yet the call succeeds and must wipe the earlier
  // failure.
  files.FileExists("/");
  EXPECT_FALSE(files.FileError());
}

TEST(FilePrimitives, ErrnoMapsToTheStatusItStandsFor) {
  // The statuses are written as numbers to pin the values themselves. Two errors may share one, as
  // EACCES and EPERM do with 75.
  const struct {
    int error;
    int16_t status;
  } cases[] = {{ENOENT, 53}, {ENOTDIR, 76}, {EMFILE, 78}, {EACCES, 75}, {EPERM, 75},
               {EBADF, 52},  {ENOSPC, 61},  {EIO, 57},    {EROFS, 70},  {EINVAL, 127}};
  for (const auto& c : cases) EXPECT_EQ(StatusForErrno(c.error), c.status) << c.error;
}

// The file at a name, and the one open on a handle: which file, how long,
// of what kind. Neither a FIFO nor a link holds up or misleads the opens.
TEST(FilePrimitives, IdentityAndOpensThatNeverWaitNorFollowALink) {
  TempDir dir;
  const std::string file = dir.Write("story.txt", "hello");
  const std::string fifo = dir.File("fifo");
  // Nothing opens this FIFO for writing, so an open that waits for a writer would hang the test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  FilePrimitives files;
  FileIdentity named;
  FileIdentity opened;
  FileIdentity folder;
  FileIdentity pipe;
  ASSERT_TRUE(files.IdentifyName(file, named));
  EXPECT_TRUE(named.regular);
  EXPECT_EQ(named.size, 5);
  ASSERT_TRUE(files.IdentifyName(dir.path(), folder));
  EXPECT_TRUE(folder.directory);
  EXPECT_FALSE(folder.regular);
  EXPECT_FALSE(files.IdentifyName(dir.File("missing"), named));
  EXPECT_EQ(files.fileStatus, file_status::kNotFound);

  int handle = files.OpenFile(file);
  ASSERT_GE(handle, 0);
  ASSERT_TRUE(files.IdentifyFile(handle, opened));
  // The last lookup into named failed, so it is filled again before the comparison.
  ASSERT_TRUE(files.IdentifyName(file, named));
  EXPECT_TRUE(opened.SameFile(named));
  EXPECT_EQ(opened.modified, named.modified);
  files.CloseFile(handle);
  // Nothing is opened after the close, so the old number cannot already belong to another file.
  EXPECT_FALSE(files.IdentifyFile(handle, opened));

  // A FIFO without a writer opens at once; it is no plain file.
  handle = files.OpenFile(fifo);
  ASSERT_GE(handle, 0);
  ASSERT_TRUE(files.IdentifyFile(handle, pipe));
  EXPECT_FALSE(pipe.regular);
  files.CloseFile(handle);

  // The bookmark's open refuses a link at the name.
  const std::string link = dir.File("story.NDX");
  std::filesystem::create_symlink(file, link);
  EXPECT_EQ(files.OpenFileForUpdate(link), -1);
  EXPECT_TRUE(files.FileError());
  // The link's target opens by its own name, so the refusal above was due to the link.
  handle = files.OpenFileForUpdate(file);
  EXPECT_GE(handle, 0);
  files.CloseFile(handle);
}

TEST(FilePrimitives, DeleteFile) {
  TempDir dir;
  std::string file = dir.Write("t", "x");
  FilePrimitives files;
  files.DeleteFile(file);
  EXPECT_FALSE(files.FileError());
  EXPECT_FALSE(files.FileExists(file));
  // Deleting a name that is already gone is reported as a failure, not passed over.
  files.DeleteFile(file);
  EXPECT_EQ(files.fileStatus, file_status::kNotFound);
}

}  // namespace
