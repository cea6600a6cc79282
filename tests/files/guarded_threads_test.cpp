#include "files/guarded_threads.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <string>

#include "support/temp_dir.h"

namespace {

const size_t kPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));
constexpr int kThreads = 4;

// A file of one page a thread, each page filled with its own letter, open
// for reading and writing so that a test can cut it.
class GuardedThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int t = 0; t < kThreads; ++t) content_ += std::string(kPage, static_cast<char>('a' + t));
    name_ = dir_.Write("text.txt", content_);
    handle_ = open(name_.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(handle_, 0);
  }
  void TearDown() override { close(handle_); }

  TempDir dir_;
  std::string name_;
  std::string content_;
  int handle_ = -1;
};

// Each part reads the last byte of its own page.
struct Touches {
  const char* bytes;
  char seen[kThreads] = {};
  std::atomic<int> visits{0};
};

void TouchPage(void* context, int part) {
  Touches& touches = *static_cast<Touches*>(context);
  touches.visits.fetch_add(1);
  touches.seen[part] = touches.bytes[(static_cast<size_t>(part) + 1) * kPage - 1];
}

TEST_F(GuardedThreadsTest, EveryPartIsVisitedOnceAndSeesItsPage) {
  MappedFile mapped(handle_, static_cast<int64_t>(content_.size()));
  ASSERT_TRUE(mapped.Valid());
  GuardedThreads threads(kThreads);
  for (int parts = 1; parts <= kThreads; ++parts) {
    SCOPED_TRACE(parts);
    Touches touches{mapped.Bytes()};
    EXPECT_TRUE(threads.Run(parts, TouchPage, &touches));
    EXPECT_EQ(touches.visits.load(), parts);
    for (int t = 0; t < kThreads; ++t) {
      EXPECT_EQ(touches.seen[t], t < parts ? 'a' + t : 0) << "part " << t;
    }
  }
}

TEST_F(GuardedThreadsTest, ABusErrorInAnyPartFailsTheRunAndLeavesTheOthersWhole) {
  MappedFile mapped(handle_, static_cast<int64_t>(content_.size()));
  ASSERT_TRUE(mapped.Valid());
  GuardedThreads threads(kThreads);
  // Cut to the pages of the parts before cut: the part on the calling
  // thread (0) or one on a thread of its own meets the bus error, and every
  // part after it too.
  for (int cut = kThreads - 1; cut >= 0; --cut) {
    SCOPED_TRACE("cut to " + std::to_string(cut) + " pages");
    ASSERT_EQ(ftruncate(handle_, static_cast<off_t>(static_cast<size_t>(cut) * kPage)), 0);
    Touches touches{mapped.Bytes()};
    EXPECT_FALSE(threads.Run(kThreads, TouchPage, &touches));
    EXPECT_EQ(touches.visits.load(), kThreads);
    for (int t = 0; t < kThreads; ++t) {
      EXPECT_EQ(touches.seen[t], t < cut ? 'a' + t : 0) << "part " << t;
    }
    // The threads go on serving: the parts whose pages are there run whole.
    if (cut > 0) {
      Touches again{mapped.Bytes()};
      EXPECT_TRUE(threads.Run(cut, TouchPage, &again));
      EXPECT_EQ(again.seen[cut - 1], 'a' + cut - 1);
    }
  }
  struct Here {
    const char* bytes;
    char seen = 0;
  } here{mapped.Bytes()};
  auto touchFirst = [](void* context) {
    Here& h = *static_cast<Here*>(context);
    h.seen = h.bytes[0];
  };
  EXPECT_FALSE(threads.RunHere(touchFirst, &here));
  EXPECT_EQ(here.seen, 0);
}

TEST_F(GuardedThreadsTest, TheBusErrorHandlingOfTheProgramIsLeftAsItWas) {
  struct sigaction before = {};
  ASSERT_EQ(sigaction(SIGBUS, nullptr, &before), 0);
  MappedFile mapped(handle_, static_cast<int64_t>(content_.size()));
  ASSERT_EQ(ftruncate(handle_, 0), 0);
  {
    GuardedThreads threads(kThreads);
    Touches touches{mapped.Bytes()};
    EXPECT_FALSE(threads.Run(kThreads, TouchPage, &touches));
    struct sigaction during = {};
    ASSERT_EQ(sigaction(SIGBUS, nullptr, &during), 0);
    EXPECT_NE(during.sa_handler, before.sa_handler);
  }
  struct sigaction after = {};
  ASSERT_EQ(sigaction(SIGBUS, nullptr, &after), 0);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace

namespace {

// Whether each part's thread would take SIGINT and SIGBUS now.
struct SignalsTaken {
  bool interrupt[kThreads] = {};
  bool busError[kThreads] = {};
};

void NoteSignalsTaken(void* context, int part) {
  SignalsTaken& taken = *static_cast<SignalsTaken*>(context);
  sigset_t mask;
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  taken.interrupt[part] = sigismember(&mask, SIGINT) == 0;
  taken.busError[part] = sigismember(&mask, SIGBUS) == 0;
}

}  // namespace

// A signal from outside goes to the calling thread, whose handlers and waits
// act on it; a worker takes only the faults it raises itself.
TEST(GuardedThreadsSignals, OnlyTheCallingThreadTakesSignalsFromOutside) {
  GuardedThreads threads(kThreads);
  ASSERT_EQ(threads.Threads(), kThreads);
  SignalsTaken taken;
  ASSERT_TRUE(threads.Run(kThreads, NoteSignalsTaken, &taken));
  EXPECT_TRUE(taken.interrupt[0]);
  for (int part = 0; part < kThreads; ++part) {
    SCOPED_TRACE(part);
    EXPECT_TRUE(taken.busError[part]);
    if (part > 0) {
      EXPECT_FALSE(taken.interrupt[part]);
    }
  }
  sigset_t mask;
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  EXPECT_EQ(sigismember(&mask, SIGINT), 0) << "the caller's mask is as it was";
}
