#include "console/file_primitives.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "support/temp_dir.h"
#include "support/unprivileged.h"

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
  ASSERT_GT(handle, 2);
  std::string buffer(4096, '-');
  EXPECT_EQ(files.ReadBytes(handle, buffer.data(), buffer.size()), 100u);
  EXPECT_EQ(files.fileStatus, file_status::kEndOfFile);
  EXPECT_EQ(buffer.substr(0, 100), std::string(100, 'x'));
  EXPECT_EQ(buffer.substr(100), std::string(3996, '-'));
  EXPECT_EQ(files.FilePosition(handle), 100);
  EXPECT_FALSE(files.FileError());

  files.SeekFile(handle, 98);
  char two[2];
  files.ReadBytes(handle, two, 2);
  EXPECT_FALSE(files.FileError());
  files.ReadBytes(handle, two, 0);
  EXPECT_EQ(files.fileStatus, file_status::kEmptyBuffer);
  files.CloseFile(handle);
  EXPECT_FALSE(files.FileError());
}

TEST(FilePrimitives, TheTextIsOpenedReadOnly) {
  TempDir dir;
  std::string file = dir.Write("t", "abc");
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
  files.FileExists("/");
  EXPECT_FALSE(files.FileError());
}

TEST(FilePrimitives, ErrnoMapsToTheStatusItStandsFor) {
  const struct {
    int error;
    int16_t status;
  } cases[] = {{ENOENT, 53}, {ENOTDIR, 76}, {EMFILE, 78}, {EACCES, 75}, {EPERM, 75},
               {EBADF, 52},  {ENOSPC, 61},  {EIO, 57},    {EROFS, 70},  {EINVAL, 127}};
  for (const auto& c : cases) EXPECT_EQ(StatusForErrno(c.error), c.status) << c.error;
}

TEST(FilePrimitives, ReplaceFileWritesWholeAndReplacesALink) {
  TempDir dir;
  std::string target = dir.Write("target", "keep me");
  std::string name = dir.File("story.NDX");
  std::filesystem::create_symlink(target, name);
  FilePrimitives files;
  files.ReplaceFile(name, std::string("new\0bytes", 9));
  ASSERT_FALSE(files.FileError());
  EXPECT_FALSE(std::filesystem::is_symlink(name));
  EXPECT_EQ(TempDir::Read(name), std::string("new\0bytes", 9));
  EXPECT_EQ(TempDir::Read(target), "keep me");
  // No temporary file is left behind.
  int count = 0;
  for (auto& entry : std::filesystem::directory_iterator(dir.path())) {
    (void)entry;
    ++count;
  }
  EXPECT_EQ(count, 2);
}

TEST(FilePrimitives, ReplaceFileFailureLeavesTheEarlierFile) {
  TempDir dir;
  std::string name = dir.Write("story.NDX", "earlier");
  chmod(name.c_str(), 0644);
  chmod(dir.path().c_str(), 0555);
  std::string result;
  bool ran = RunUnprivileged(
      [&] {
        FilePrimitives files;
        files.ReplaceFile(name, "later");
        return std::to_string(files.fileStatus);
      },
      result);
  chmod(dir.path().c_str(), 0755);
  if (!ran) GTEST_SKIP() << result;
  EXPECT_EQ(result, std::to_string(file_status::kAccessDenied));
  EXPECT_EQ(TempDir::Read(name), "earlier");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(FilePrimitives, DeleteFile) {
  TempDir dir;
  std::string file = dir.Write("t", "x");
  FilePrimitives files;
  files.DeleteFile(file);
  EXPECT_FALSE(files.FileError());
  EXPECT_FALSE(files.FileExists(file));
  files.DeleteFile(file);
  EXPECT_EQ(files.fileStatus, file_status::kNotFound);
}

}  // namespace
