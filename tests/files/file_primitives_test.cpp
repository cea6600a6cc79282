#include "files/file_primitives.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <functional>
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

// The two ways a new file is made: without a name, where the file system
// can, and under a temporary name where it cannot.
class ReplaceFileWay : public ::testing::TestWithParam<bool> {
 protected:
  FilePrimitives Files() const {
    FilePrimitives files;
    files.unnamedNewFiles = GetParam();
    return files;
  }
};

std::vector<std::string> NamesIn(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST_P(ReplaceFileWay, WritesWholeAndReplacesALink) {
  TempDir dir;
  std::string target = dir.Write("target", "keep me");
  std::string name = dir.File("story.NDX");
  std::filesystem::create_symlink(target, name);
  FilePrimitives files = Files();
  files.ReplaceFile(name, std::string("new\0bytes", 9));
  ASSERT_FALSE(files.FileError());
  EXPECT_FALSE(std::filesystem::is_symlink(name));
  EXPECT_EQ(TempDir::Read(name), std::string("new\0bytes", 9));
  EXPECT_EQ(TempDir::Read(target), "keep me");
  // No temporary file is left behind, and the new file has the
  // permissions of any new file.
  EXPECT_EQ(NamesIn(dir), (std::vector<std::string>{"story.NDX", "target"}));
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(std::filesystem::status(name).permissions(),
            static_cast<std::filesystem::perms>(0666 & ~mask));
  // Where nothing stood, the file takes the name as well.
  std::string fresh = dir.File("fresh.NDX");
  files.ReplaceFile(fresh, "fresh");
  ASSERT_FALSE(files.FileError());
  EXPECT_EQ(TempDir::Read(fresh), "fresh");
  EXPECT_EQ(NamesIn(dir), (std::vector<std::string>{"fresh.NDX", "story.NDX", "target"}));
}

TEST_P(ReplaceFileWay, TellsWhatItWroteAndMakesItNewerThanAsked) {
  TempDir dir;
  std::string name = dir.File("story.NDX");
  FilePrimitives files = Files();
  // A time just ahead of the clock, as a text changed in the same tick, or
  // kept to the second: the file is given one just past it.
  const FileTime soon{time(nullptr) + 1, 999999999};
  FileIdentity written;
  files.ReplaceFile(name, "content", soon, &written);
  ASSERT_FALSE(files.FileError());
  FileIdentity named;
  ASSERT_TRUE(files.IdentifyName(name, named));
  EXPECT_TRUE(named.SameFile(written));
  EXPECT_EQ(named.modified, written.modified);
  EXPECT_EQ(named.size, 7);
  EXPECT_EQ(named.modified, (FileTime{soon.seconds + 1, 0}));
  // A time far ahead is not followed: the file keeps the time of its
  // writing.
  const FileTime tomorrow{time(nullptr) + 86400, 0};
  files.ReplaceFile(name, "content", tomorrow, &written);
  ASSERT_FALSE(files.FileError());
  EXPECT_LT(written.modified, tomorrow);
  EXPECT_LE(written.modified.seconds, time(nullptr));
}

// A save cut short by a signal. A file size limit of 0 makes the write
// raise SIGXFSZ inside ReplaceFile, at the very moment its new file
// exists, where a kill from outside hits only by chance. The handler ends
// the child as the terminal's ending handlers end the program.
bool removeOnSignal = false;
void EndOnFileSizeSignal(int) {
  if (removeOnSignal) RemovePendingTemporaryFile();
  _exit(9);
}

// The names in the folder after a child's save was cut short, or "no
// signal" when the save was not interrupted.
std::vector<std::string> NamesAfterASaveCutShort(const TempDir& dir, const std::string& name,
                                                 bool unnamed, bool remove) {
  pid_t child = fork();
  if (child == 0) {
    removeOnSignal = remove;
    signal(SIGXFSZ, EndOnFileSizeSignal);
    rlimit none{0, 0};
    setrlimit(RLIMIT_FSIZE, &none);
    FilePrimitives files;
    files.unnamedNewFiles = unnamed;
    files.ReplaceFile(name, "later");
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 9) return {"no signal"};
  return NamesIn(dir);
}

TEST_P(ReplaceFileWay, ASaveCutShortBySignalLeavesNoTemporaryFile) {
  TempDir dir;
  std::string name = dir.Write("story.NDX", "earlier");
  const std::vector<std::string> onlyTheEarlier{"story.NDX"};
  if (GetParam()) {
    // A file without a name goes with the process, removal or not.
    EXPECT_EQ(NamesAfterASaveCutShort(dir, name, true, false), onlyTheEarlier);
  } else {
    // Without the removal the temporary file stays: the case is real.
    std::vector<std::string> left = NamesAfterASaveCutShort(dir, name, false, false);
    ASSERT_EQ(left.size(), 2u) << left[0];
    EXPECT_EQ(left[0].rfind(".ndx-", 0), 0u) << left[0];
    std::filesystem::remove(dir.File(left[0]));
    EXPECT_EQ(NamesAfterASaveCutShort(dir, name, false, true), onlyTheEarlier);
  }
  EXPECT_EQ(TempDir::Read(name), "earlier");
}

// What a killed save of the named way leaves is removed by a later save in
// the same folder once it is more than a minute old; nothing else is.
TEST_P(ReplaceFileWay, LeftoversOfKilledSavesAreRemovedAfterAMinute) {
  TempDir dir;
  struct Leftover {
    const char* name;
    int age;
    bool removed;
  };
  const Leftover leftovers[] = {
      {".ndx-Ab12Cd", 120, true}, {".ndx-zzzzzz", 61, true},    {".ndx-Young1", 30, false},
      {".ndx-abc", 120, false},   {".ndx-abcdefg", 120, false}, {".ndx-ab_cd.", 120, false},
      {"ndx-abcdef", 120, false}, {"story.txt", 120, false},
  };
  for (const Leftover& leftover : leftovers) {
    TempDir::Age(dir.Write(leftover.name, "left"), leftover.age);
  }
  // Larger than any index file: a file of the user's own, whatever its name.
  TempDir::Age(dir.Write(".ndx-Large1", std::string(5000, 'x')), 120);
  // A link and a folder of such a name are no leftover files.
  std::filesystem::create_symlink("story.txt", dir.File(".ndx-Link01"));
  std::filesystem::create_directory(dir.File(".ndx-Fold01"));
  TempDir::Age(dir.File(".ndx-Fold01"), 120);
  FilePrimitives files = Files();
  files.ReplaceFile(dir.File("story.NDX"), "index");
  ASSERT_FALSE(files.FileError());
  for (const Leftover& leftover : leftovers) {
    EXPECT_EQ(std::filesystem::exists(dir.File(leftover.name)), !leftover.removed) << leftover.name;
  }
  EXPECT_TRUE(std::filesystem::exists(dir.File(".ndx-Large1")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File(".ndx-Link01")));
  EXPECT_TRUE(std::filesystem::is_directory(dir.File(".ndx-Fold01")));
}

INSTANTIATE_TEST_SUITE_P(Ways, ReplaceFileWay, ::testing::Bool(), [](const auto& paramInfo) {
  return paramInfo.param ? "Unnamed" : "Named";
});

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

// In a folder that may not be written, a file may still be replaced by
// writing it in place: a plain file of one name that may be written. What
// CanReplaceFile promises, ReplaceFile does, and nothing else.
TEST(FilePrimitives, InAFolderThatMayNotBeWrittenOnlyAPlainFileIsWrittenInPlace) {
  const std::string earlier = "an earlier and longer content";
  struct Case {
    const char* name;
    std::string kind;  // what stands at the name: "file", "two names", "link" or ""
    mode_t mode;       // of the file there, or of the one the link names
    bool replaced;
  };
  const Case cases[] = {
      {"a writable file", "file", 0666, true},
      {"a read-only file", "file", 0444, false},
      {"a file of two names", "two names", 0666, false},
      {"a link to a writable file", "link", 0666, false},
      {"nothing", "", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string name = dir.File("story.NDX");
    const std::string target = dir.File("target");
    if (c.kind == "file" || c.kind == "two names") {
      dir.Write("story.NDX", earlier);
      chmod(name.c_str(), c.mode);
      if (c.kind == "two names") {
        ASSERT_EQ(link(name.c_str(), dir.File("second").c_str()), 0);
      }
    } else if (c.kind == "link") {
      dir.Write("target", earlier);
      chmod(target.c_str(), c.mode);
      std::filesystem::create_symlink(target, name);
    }
    chmod(dir.path().c_str(), 0555);
    std::string report;
    const bool ran = RunUnprivileged(
        [&] {
          FilePrimitives files;
          const bool can = files.CanReplaceFile(name);
          files.ReplaceFile(name, "new");
          return std::string(can ? "can" : "cannot") + (files.FileError() ? " failed" : " done");
        },
        report);
    chmod(dir.path().c_str(), 0755);
    if (!ran) GTEST_SKIP() << report;
    EXPECT_EQ(report, c.replaced ? "can done" : "cannot failed");
    if (c.kind == "link") {
      EXPECT_TRUE(std::filesystem::is_symlink(name));
      EXPECT_EQ(TempDir::Read(target), earlier);
    } else if (c.kind.empty()) {
      EXPECT_FALSE(std::filesystem::exists(name));
    } else {
      EXPECT_EQ(TempDir::Read(name), c.replaced ? "new" : earlier);
    }
  }
}

// The file at a name, and the one open on a handle: which file, how long,
// of what kind. Neither a FIFO nor a link holds up or misleads the opens.
TEST(FilePrimitives, IdentityAndOpensThatNeverWaitNorFollowALink) {
  TempDir dir;
  const std::string file = dir.Write("story.txt", "hello");
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  FilePrimitives files;
  FileIdentity named, opened, folder, pipe;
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
  ASSERT_TRUE(files.IdentifyName(file, named));
  EXPECT_TRUE(opened.SameFile(named));
  EXPECT_EQ(opened.modified, named.modified);
  files.CloseFile(handle);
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
  files.DeleteFile(file);
  EXPECT_EQ(files.fileStatus, file_status::kNotFound);
}

}  // namespace
