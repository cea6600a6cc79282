/*
 * Runs the file calls against real files in temporary folders and checks both the answer and the
 * status each call leaves behind. The next call on the same object replaces that status, so a
 * check has to come right after the call it is about. The later tests cover saving: a save
 * replaces the whole file or leaves the earlier one, even when it is refused or a signal ends the
 * program midway.
 */
#include "console/file_primitives.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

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
  // The -1 only says that the size could not be had; the status tells why.
  EXPECT_EQ(files.fileStatus, file_status::kNotFound);

  // A folder is not a file.
  EXPECT_FALSE(files.FileExists(dir.path()));
  EXPECT_EQ(files.FileSize(dir.path()), -1);
}

TEST(FilePrimitives, BadNamesFailWithoutASystemCall) {
  FilePrimitives files;
  EXPECT_FALSE(files.FileExists(""));
  EXPECT_EQ(files.fileStatus, file_status::kBadName);
  // PATH_MAX counts the closing null, so a name of PATH_MAX letters is already one too long.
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
  // Handles 0 to 2 are the standard ones, which closing and seeking refuse.
  ASSERT_GT(handle, 2);
  std::string buffer(4096, '-');
  EXPECT_EQ(files.ReadBytes(handle, buffer.data(), buffer.size()), 100u);
  // This must be read before FilePosition below, which sets the status anew.
  EXPECT_EQ(files.fileStatus, file_status::kEndOfFile);
  EXPECT_EQ(buffer.substr(0, 100), std::string(100, 'x'));
  // A short read leaves the rest of the buffer as it was: 4096 - 100 = 3996 bytes.
  EXPECT_EQ(buffer.substr(100), std::string(3996, '-'));
  EXPECT_EQ(files.FilePosition(handle), 100);
  EXPECT_FALSE(files.FileError());

  // From 98, two bytes end exactly at the file's 100, and a read that gets all it asked for is no
  // error.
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
  // Mode 0444 does not stop root, so under root only a handle opened for reading makes this write
  // fail.
  files.WriteBytes(handle, "z", 1);
  EXPECT_TRUE(files.FileError());
  files.CloseFile(handle);
  EXPECT_EQ(TempDir::Read(file), "abc");
}

TEST(FilePrimitives, StandardHandlesAreNeverClosed) {
  FilePrimitives files;
  files.CloseFile(1);
  EXPECT_EQ(files.fileStatus, file_status::kBadHandle);
  // fcntl gives -1 for a closed descriptor, so this shows that standard output is still open.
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
  // The root folder is not a file, so the answer is false, but that is no error and the earlier
  // failure is gone.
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
  // The length is given because the text holds a null: 3 + 1 + 5 = 9 bytes, where a plain literal
  // would stop after "new".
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
  // The two are the link's former target and the new file.
  EXPECT_EQ(count, 2);
}

TEST(FilePrimitives, ReplaceFileFailureLeavesTheEarlierFile) {
  TempDir dir;
  std::string name = dir.Write("story.NDX", "earlier");
  chmod(name.c_str(), 0644);
  // Creating or renaming a file needs write permission on its folder, whatever the file's own
  // mode. Root passes over that, hence the unprivileged run.
  chmod(dir.path().c_str(), 0555);
  std::string result;
  bool ran = RunUnprivileged(
      [&] {
        FilePrimitives files;
        files.ReplaceFile(name, "later");
        return std::to_string(files.fileStatus);
      },
      result);
  // Restored before the skip can return, so that the folder can be emptied on either path.
  chmod(dir.path().c_str(), 0755);
  if (!ran) GTEST_SKIP() << result;
  EXPECT_EQ(result, std::to_string(file_status::kAccessDenied));
  EXPECT_EQ(TempDir::Read(name), "earlier");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

// A save cut short by a signal. A file size limit of 0 makes the write
// raise SIGXFSZ inside ReplaceFile, at the very moment its temporary file
// exists, where a kill from outside hits only by chance. The handler ends
// the child as the terminal's ending handlers end the program.
bool removeOnSignal = false;
// Uses _exit, which runs no exit handlers and flushes no streams, as a signal handler must not.
// Code 9 tells the parent that the signal came.
void EndOnFileSizeSignal(int) {
  if (removeOnSignal) RemovePendingTemporaryFile();
  _exit(9);
}

// The names in the folder after a child's save was cut short, or "no
// signal" when the save was not interrupted.
std::vector<std::string> NamesAfterASaveCutShort(const TempDir& dir, const std::string& name,
                                                 bool remove) {
  pid_t child = fork();
  if (child == 0) {
    // Set after the fork, so the parent's own flag stays false.
    removeOnSignal = remove;
    signal(SIGXFSZ, EndOnFileSizeSignal);
    rlimit none{0, 0};
    // The limit binds the whole process and an unprivileged one cannot raise it again, so it is
    // set in the child only.
    setrlimit(RLIMIT_FSIZE, &none);
    FilePrimitives files;
    files.ReplaceFile(name, "later");
    // Reached only when no signal came; it also keeps the child from running the remaining tests.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 9) return {"no signal"};
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  // A folder is listed in no fixed order. Sorted, ".ndx-" comes before "story.NDX", as the caller
  // expects of left[0].
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FilePrimitives, ASaveCutShortBySignalLeavesNoTemporaryFile) {
  TempDir dir;
  std::string name = dir.Write("story.NDX", "earlier");
  // Without the removal the temporary file stays: the case is real.
  std::vector<std::string> left = NamesAfterASaveCutShort(dir, name, false);
  ASSERT_EQ(left.size(), 2u) << left[0];
  EXPECT_EQ(left[0].rfind(".ndx-", 0), 0u) << left[0];
  // Cleared away so that the second run's list shows only what that run leaves.
  std::filesystem::remove(dir.File(left[0]));

  EXPECT_EQ(NamesAfterASaveCutShort(dir, name, true), std::vector<std::string>{"story.NDX"});
  EXPECT_EQ(TempDir::Read(name), "earlier");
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
