#include "files/temporary_files.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <utility>

#include "support/temp_dir.h"

namespace {

// What a handler removes: the names registered and not released, and
// nothing else; a registration moved on is one registration still.
TEST(TemporaryFiles, TheHandlerRemovesWhatIsRegisteredAndNothingElse) {
  TempDir dir;
  const struct {
    const char* name;
    bool released;
  } cases[] = {{"kept-registered", false}, {"released", true}, {"also-registered", false}};
  std::vector<RegisteredTemporary> registrations;
  for (const auto& c : cases) {
    registrations.emplace_back(dir.Write(c.name, "x"));
    ASSERT_TRUE(registrations.back().Registered()) << c.name;
    if (c.released) registrations.back().Release();
  }
  RegisteredTemporary moved = std::move(registrations[2]);
  EXPECT_FALSE(registrations[2].Registered());
  EXPECT_TRUE(moved.Registered());
  dir.Write("never-registered", "x");
  RemoveTemporaryFiles();
  for (const auto& c : cases) {
    EXPECT_EQ(std::filesystem::exists(dir.File(c.name)), c.released) << c.name;
  }
  EXPECT_TRUE(std::filesystem::exists(dir.File("never-registered")));
}

// A registration ends with its value: a file kept for good is no longer
// the handler's.
TEST(TemporaryFiles, ARegistrationEndsWithItsValue) {
  TempDir dir;
  const std::string name = dir.Write("kept", "x");
  { RegisteredTemporary registered(name); }
  RemoveTemporaryFiles();
  EXPECT_TRUE(std::filesystem::exists(name));
}

// The slots are few and a path has a length; what does not fit is told,
// and takes no slot from the names that do.
TEST(TemporaryFiles, ANameThatDoesNotFitIsToldAndTheOthersStillGo) {
  TempDir dir;
  RegisteredTemporary tooLong(dir.path() + "/" + std::string(PATH_MAX, 'a'));
  EXPECT_FALSE(tooLong.Registered());
  EXPECT_FALSE(RegisteredTemporary("").Registered());
  std::vector<RegisteredTemporary> all;
  std::vector<std::string> names;
  for (int i = 0; i < 16; ++i) {
    names.push_back(dir.Write("file" + std::to_string(i), "x"));
    all.emplace_back(names.back());
    if (!all.back().Registered()) break;
  }
  ASSERT_FALSE(all.back().Registered()) << "the slots never ran out";
  ASSERT_GE(all.size(), 3u);
  RemoveTemporaryFiles();
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(std::filesystem::exists(names[i]), !all[i].Registered()) << names[i];
  }
}

// As in the program: a signal that ends the process reaches a handler
// that removes the files, in a child that is killed while it holds one.
TEST(TemporaryFiles, ASignalHandlerRemovesThemFromAProcessThatIsKilled) {
  TempDir dir;
  const std::string name = dir.File("copy");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    signal(SIGTERM, [](int) {
      RemoveTemporaryFiles();
      _exit(3);
    });
    dir.Write("copy", "being written");
    RegisteredTemporary registered(name);
    const char byte = registered.Registered() ? 'r' : 'n';
    if (write(ready[1], &byte, 1) != 1) _exit(1);
    for (;;) pause();
  }
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  EXPECT_EQ(byte, 'r');
  EXPECT_TRUE(std::filesystem::exists(name));
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_FALSE(std::filesystem::exists(name));
}

// Signals wait while they are held, and come when the hold ends.
TEST(TemporaryFiles, HeldSignalsComeOnceTheHoldEnds) {
  static volatile sig_atomic_t arrived = 0;
  struct sigaction action {};
  struct sigaction previous {};
  action.sa_handler = [](int) { arrived = 1; };
  sigemptyset(&action.sa_mask);
  sigaction(SIGUSR1, &action, &previous);
  arrived = 0;
  {
    HeldSignals held;
    raise(SIGUSR1);
    EXPECT_EQ(arrived, 0);
  }
  EXPECT_EQ(arrived, 1);
  sigaction(SIGUSR1, &previous, nullptr);
}

}  // namespace
