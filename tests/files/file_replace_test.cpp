// Replacing a file whole, as the index file is saved: written complete
// before it takes the name, by either way of making the new file, and
// nothing left behind by a save that fails or is cut short.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "files/file_primitives.h"
#include "files/temporary_files.h"
#include "index_bytes.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace {

// The two ways a new file is made: without a name, where the file system
// can, and under a temporary name where it cannot.
class ReplaceFileWay : public ::testing::TestWithParam<bool> {
 protected:
  static FilePrimitives Files() {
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
  if (removeOnSignal) RemoveTemporaryFiles();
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
    EXPECT_EQ(left[0].rfind(".folio-index-", 0), 0u) << left[0];
    std::filesystem::remove(dir.File(left[0]));
    EXPECT_EQ(NamesAfterASaveCutShort(dir, name, false, true), onlyTheEarlier);
  }
  EXPECT_EQ(TempDir::Read(name), "earlier");
}

// What killed saves leave is removed by the next save in the folder, and
// nothing else: a file goes only when its name is a save's temporary name,
// its bytes are an index file's (or none, a minute after a save made it),
// and no save that still runs holds it locked. The earlier versions named their temporary files
// ".ndx-" and six letters or digits, as a user may name a file too (.ndx-backup), and took no lock:
// of those only an index file older than a minute goes.
TEST_P(ReplaceFileWay, OnlyLeftoversProvedOursAreRemoved) {
  TempDir dir;
  const std::string index = IndexBytes(IndexFields{});
  struct Case {
    const char* name;
    std::string bytes;
    int age;
    bool locked;  // by a save that runs, or one stopped with Ctrl+Z
    bool removed;
  };
  const Case cases[] = {
      // A save killed between the link and the rename, just now or long ago.
      {".folio-index-Ab12Cd34Ef56.tmp", index, 0, false, true},
      {".folio-index-zzzzzzzzzzzz.tmp", index, 120, false, true},
      {".folio-index-Held00000000.tmp", index, 120, true, false},
      // Empty, as a save killed before its one write leaves it: young, it
      // may be a save that has not taken its lock yet.
      {".folio-index-Empty0000000.tmp", "", 120, false, true},
      {".folio-index-Empty1111111.tmp", "", 30, false, false},
      {".folio-index-Empty2222222.tmp", "", 120, true, false},
      // Grown, or something else.
      {".folio-index-Grown0000000.tmp", index + "x", 120, false, false},
      {".folio-index-Other0000000.tmp", "left by someone", 120, false, false},
      // Names that are nearly a temporary file's.
      {".folio-index-Short.tmp", index, 120, false, false},
      {".folio-index-Ab12Cd34Ef56", index, 120, false, false},
      {".folio-index-Ab12Cd34Ef5_.tmp", index, 120, false, false},
      // The earlier versions' temporary files.
      {".ndx-Ab12Cd", index, 120, false, true},
      {".ndx-zzzzzz", index, 61, false, true},
      {".ndx-Young1", index, 30, false, false},
      {".ndx-Held01", index, 120, true, false},
      // The user's own files of such names, whatever their age.
      {".ndx-backup", "the notes as they were on Monday\n", 120, false, false},
      {".ndx-Notes1", "Remember the thesis.\n", 3600, false, false},
      {".ndx-Notes2", "Backup of the notes, made on the 3rd.\n", 120, false, false},
      {".ndx-Empty1", "", 120, false, false},
      {".ndx-abc", index, 120, false, false},
      {".ndx-abcdefg", index, 120, false, false},
      {".ndx-ab_cd.", index, 120, false, false},
      {"ndx-abcdef", index, 120, false, false},
      {"story.txt", index, 120, false, false},
  };
  std::vector<int> locks;
  for (const Case& c : cases) {
    const std::string file = dir.Write(c.name, c.bytes);
    TempDir::Age(file, c.age);
    if (c.locked) {
      locks.push_back(open(file.c_str(), O_RDONLY | O_CLOEXEC));
      ASSERT_EQ(flock(locks.back(), LOCK_EX), 0) << c.name;
    }
  }
  // Larger than any index file: a file of the user's own, whatever its name.
  TempDir::Age(dir.Write(".ndx-Large1", std::string(5000, 'x')), 120);
  // A link and a folder of such a name are no leftover files.
  std::filesystem::create_symlink(".ndx-Ab12Cd", dir.File(".ndx-Link01"));
  std::filesystem::create_symlink(".folio-index-Ab12Cd34Ef56.tmp",
                                  dir.File(".folio-index-Link00000000.tmp"));
  std::filesystem::create_directory(dir.File(".ndx-Fold01"));
  TempDir::Age(dir.File(".ndx-Fold01"), 120);
  // Another user's leftover is theirs to remove.
  const std::string theirs = dir.Write(".folio-index-Theirs000000.tmp", index);
  const bool otherUser = geteuid() == 0 && chown(theirs.c_str(), 65534, 65534) == 0;

  FilePrimitives files = Files();
  files.ReplaceFile(dir.File("story.NDX"), "index");
  ASSERT_FALSE(files.FileError());
  for (const Case& c : cases) {
    EXPECT_EQ(std::filesystem::exists(dir.File(c.name)), !c.removed) << c.name;
  }
  EXPECT_TRUE(std::filesystem::exists(dir.File(".ndx-Large1")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File(".ndx-Link01")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File(".folio-index-Link00000000.tmp")));
  EXPECT_TRUE(std::filesystem::is_directory(dir.File(".ndx-Fold01")));
  if (otherUser) {
    EXPECT_TRUE(std::filesystem::exists(theirs));
  }
  for (int lock : locks) close(lock);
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

// A save in place killed at any moment: the file is always the earlier
// index, the new one, or one whose length field is 0, which no reader
// takes for an index. Never empty, never the new length with a part of
// the new table (or the old one's tail) behind it. A child that has given
// up root's rights saves one index after the other in a folder it may not
// write, and is killed at random moments.
TEST(FilePrimitives, ASaveInPlaceKilledAtAnyMomentLeavesNoTrustedMix) {
  // Two index layouts of different texts and tables; the second is the
  // longer, so a save of either over the other changes its size too.
  auto index = [](int32_t length, int blocks, char fill) {
    std::string bytes;
    auto put16 = [&](int v) {
      bytes.push_back(static_cast<char>(v & 0xFF));
      bytes.push_back(static_cast<char>((v >> 8) & 0xFF));
    };
    auto put32 = [&](int32_t v) {
      for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    put32(-length);
    put16(1), put16(0), put16(0), put16(blocks), put16(3);
    for (int k = 2; k <= blocks + 1; ++k) put32(k * 100 + fill);
    return bytes;
  };
  const std::string first = index(90000, 300, 1);
  const std::string second = index(123456, 700, 2);
  TempDir dir;
  const std::string name = dir.File("story.NDX");
  dir.Write("story.NDX", first);
  chmod(name.c_str(), 0666);
  chmod(dir.path().c_str(), 0555);
  std::mt19937 random(11);
  int outcomes[3] = {0, 0, 0};
  for (int round = 0; round < 150; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (geteuid() == 0 &&
          (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
        _exit(2);
      }
      FilePrimitives files;
      for (int save = 0;; ++save) files.ReplaceFile(name, save % 2 == 0 ? second : first);
    }
    usleep(static_cast<useconds_t>(random() % 3000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself";
    const std::string left = TempDir::Read(name);
    ASSERT_GE(left.size(), 4u) << "round " << round;
    if (left == first) {
      ++outcomes[0];
    } else if (left == second) {
      ++outcomes[1];
    } else {
      // Seen as invalid: its length field is 0.
      ASSERT_EQ(left.substr(0, 4), std::string(4, '\0')) << "round " << round;
      ++outcomes[2];
    }
  }
  chmod(dir.path().c_str(), 0755);
  // The kills fell on both whole files.
  EXPECT_GT(outcomes[0] + outcomes[1], 0);
}

}  // namespace
