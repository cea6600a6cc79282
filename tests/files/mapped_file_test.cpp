#include "files/mapped_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "support/temp_dir.h"

namespace {

const size_t kPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));

// A file of three pages, each filled with its own letter, open for reading
// and writing so that a test can cut it.
class MappedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    content_ = std::string(kPage, 'a') + std::string(kPage, 'b') + std::string(kPage, 'c');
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

struct Touch {
  const char* bytes;
  size_t at;
  char seen = 0;
};

void TouchByte(void* context) {
  Touch& touch = *static_cast<Touch*>(context);
  touch.seen = touch.bytes[touch.at];
}

TEST_F(MappedFileTest, ShowsTheFileAndKeepsItAfterRelease) {
  MappedFile mapped(handle_, static_cast<int64_t>(content_.size()));
  ASSERT_TRUE(mapped.Valid());
  EXPECT_EQ(std::string(mapped.Bytes(), content_.size()), content_);
  // Memory given back is mapped in again from the file when it is read.
  mapped.Release(0, 2 * kPage);
  mapped.Release(static_cast<int64_t>(2 * kPage), 10 * kPage);  // past the end: cut to it
  EXPECT_EQ(std::string(mapped.Bytes(), content_.size()), content_);
  EXPECT_EQ(OpenFileSize(handle_), static_cast<int64_t>(content_.size()));
}

TEST_F(MappedFileTest, NothingIsMappedWithoutAFileOrBytes) {
  EXPECT_FALSE(MappedFile(-1, 100).Valid());
  EXPECT_FALSE(MappedFile(handle_, 0).Valid());
  EXPECT_EQ(OpenFileSize(-1), -1);
}

TEST_F(MappedFileTest, AGuardedVisitOfBytesCutAwayReturnsFalse) {
  MappedFile mapped(handle_, static_cast<int64_t>(content_.size()));
  ASSERT_TRUE(mapped.Valid());
  Touch first{mapped.Bytes(), 0};
  EXPECT_TRUE(RunGuarded(TouchByte, &first));
  EXPECT_EQ(first.seen, 'a');

  // The file loses its last two pages while it is mapped.
  ASSERT_EQ(ftruncate(handle_, static_cast<off_t>(kPage)), 0);
  Touch last{mapped.Bytes(), 2 * kPage + 5};
  EXPECT_FALSE(RunGuarded(TouchByte, &last));
  EXPECT_EQ(last.seen, 0);
  // The guard can be used again, and what is still there reads as before.
  Touch again{mapped.Bytes(), kPage - 1};
  EXPECT_TRUE(RunGuarded(TouchByte, &again));
  EXPECT_EQ(again.seen, 'a');
  EXPECT_FALSE(RunGuarded(TouchByte, &last));
}

TEST_F(MappedFileTest, TheBusErrorHandlingOfTheProgramIsLeftAsItWas) {
  struct sigaction before = {};
  ASSERT_EQ(sigaction(SIGBUS, nullptr, &before), 0);
  MappedFile mapped(handle_, static_cast<int64_t>(content_.size()));
  ASSERT_EQ(ftruncate(handle_, 0), 0);
  Touch cut{mapped.Bytes(), 0};
  EXPECT_FALSE(RunGuarded(TouchByte, &cut));
  struct sigaction after = {};
  ASSERT_EQ(sigaction(SIGBUS, nullptr, &after), 0);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
