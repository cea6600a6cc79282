// Any bytes as the configuration file of both programs. The reader must
// stay inside the text, give the lines of each program in order with
// numbers that stand in the text, give both programs the same lines before
// the first section header, and split each line into words that, quoted
// again, split back into the very same words.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/option_defaults.h"
#include "fuzz_support.h"

namespace {

// The word in single quotes, a quote in it closed, escaped and opened again.
std::string Quoted(const std::string& word) {
  std::string quoted = "'";
  for (const char c : word) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted.push_back(c);
    }
  }
  return quoted + "'";
}

void CheckLines(std::string_view text, const std::vector<ConfigLine>& lines) {
  int lineCount = 1;
  for (const char c : text) lineCount += c == '\n' ? 1 : 0;
  int previous = 0;
  for (const ConfigLine& line : lines) {
    FUZZ_CHECK(line.number > previous && line.number <= lineCount);
    FUZZ_CHECK(!line.words.empty());
    previous = line.number;
    std::string joined;
    for (const std::string& word : line.words) joined += Quoted(word) + " \t";
    std::vector<std::string> again;
    std::string error;
    FUZZ_CHECK(SplitOptionWords(joined, again, error));
    FUZZ_CHECK(again == line.words);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<ConfigLine> folio, concord;
  std::string folioError, concordError;
  const bool folioRead = ReadConfigText(text, "folio", folio, folioError);
  const bool concordRead = ReadConfigText(text, "concord", concord, concordError);
  // What makes a line unreadable does not depend on the section it is in.
  FUZZ_CHECK(folioRead == concordRead);
  if (!folioRead) {
    FUZZ_CHECK(folioError == concordError && !folioError.empty());
    return 0;
  }
  CheckLines(text, folio);
  CheckLines(text, concord);
  // The lines before the first header hold for both.
  size_t shared = 0;
  while (shared < folio.size() && shared < concord.size() &&
         folio[shared].number == concord[shared].number) {
    FUZZ_CHECK(folio[shared].words == concord[shared].words);
    ++shared;
  }
  return 0;
}
