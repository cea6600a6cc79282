// The line total of the help screen against a plain count of the line
// rule: CR LF, CR or LF ends a line, and a last line without its end counts.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "store/paged_text.h"
#include "tests/store/store_fixture.h"

namespace {

int64_t CountedByTheRule(const std::string& bytes) {
  int64_t lines = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' || (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))) ++lines;
  }
  if (!bytes.empty() && bytes.back() != '\r' && bytes.back() != '\n') ++lines;
  return lines;
}

class LineTotalTest : public StoreTest {};

TEST_F(LineTotalTest, EveryLineOfTheTextIsCounted) {
  std::mt19937 random(3);
  const std::string endings[] = {"\r\n", "\n", "\r"};
  std::vector<std::string> texts = {"x",
                                    "\n",
                                    "a\r\nb",
                                    std::string(240, '\n'),
                                    std::string(240, '\n') + "y",
                                    std::string(481, '\r')};
  for (int round = 0; round < 20; ++round) {
    std::string bytes;
    const int lines = 1 + static_cast<int>(random() % 1500);
    for (int i = 0; i < lines; ++i) {
      bytes += std::string(random() % 300, 'w');
      if (i + 1 < lines || random() % 2 == 0) bytes += endings[random() % 3];
    }
    texts.push_back(bytes);
  }
  // Past 735 blocks every line counts too.
  texts.emplace_back(kMaxLines + 500, '\n');
  texts.push_back(std::string(kMaxLines * 2 + 17, '\n') + "last");
  for (const std::string& bytes : texts) {
    text = std::make_unique<PagedText>();
    UseText(bytes);
    Build();
    EXPECT_EQ(LineTotal(*text, console.files), CountedByTheRule(bytes)) << bytes.size() << " bytes";
  }
}

}  // namespace
