// Reading ahead: every span handed out holds exactly the file's bytes at
// those offsets, across the points where the buffer is refilled, and
// nothing past the end of a file that is shorter than the stretch.

#include "store/read_ahead.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/store/store_fixture.h"

namespace {

TEST(ReadAhead, SpansHoldTheFileBytesWhereverTheReadsFall) {
  TempDir dir;
  std::mt19937 random(23);
  std::string bytes(3 * 1024 * 1024 + 77, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  const std::string name = dir.Write("text", bytes);
  const int64_t size = static_cast<int64_t>(bytes.size());

  struct Case {
    int64_t start;
    int64_t end;  // past the file's end when the file was cut
    int64_t largestStep;
  };
  for (const Case& c : {Case{0, size, 4136}, Case{12345, size, 9000}, Case{1, 90000, 17},
                        Case{500000, size + 9000, 4136}}) {
    SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.end));
    FilePrimitives files;
    int handle = files.OpenFile(name);
    files.SeekFile(handle, c.start);
    ReadAhead ahead(files, handle, c.start, c.end);
    int64_t from = c.start;
    while (from < c.end) {
      const int64_t to = std::min(c.end, from + static_cast<int64_t>(random() % 4137));
      const int64_t stop = std::min(to, size);
      const std::string expected =
          from < stop ? bytes.substr(static_cast<size_t>(from), static_cast<size_t>(stop - from))
                      : "";
      ASSERT_EQ(std::string(ahead.Bytes(from, to)), expected) << from << " " << to;
      from += static_cast<int64_t>(random() % static_cast<uint64_t>(c.largestStep + 1));
    }
    files.CloseFile(handle);
  }
}

}  // namespace
