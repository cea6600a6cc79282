// The messages on standard error: names made safe to show, the named
// message, the causes of file failures, and the progress line's text.

#include "console/messages.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/locale_charset.h"
#include "console/program.h"
#include "console/progress_line.h"
#include "files/file_primitives.h"
#include "support/temp_dir.h"

namespace {

using namespace std::string_literals;

// Each name with how it shows on a UTF-8 terminal and on any other.
struct NameCase {
  std::string name;
  std::string inUtf8;
  std::string inOther;
};

// The names that must not reach a terminal as they are: controls in both
// forms, the characters that a terminal would not show, and bytes that are
// no UTF-8.
const std::vector<NameCase>& NameCases() {
  static const std::vector<NameCase> cases = {
      {"story.txt", "story.txt", "story.txt"},
      {"my book.txt", "my book.txt", "my book.txt"},
      // An escape sequence that would colour the terminal red and clear it.
      {"evil\x1b[31m\x1b[2J.txt", "evil^[[31m^[[2J.txt", "evil^[[31m^[[2J.txt"},
      // One that would set the window's title, ended by BEL.
      {"\x1b]0;owned\x07", "^[]0;owned^G", "^[]0;owned^G"},
      {"tab\there", "tab^Ihere", "tab^Ihere"},
      {"line\nbreak\r", "line^Jbreak^M", "line^Jbreak^M"},
      {"nul\0x"s, "nul^@x", "nul^@x"},
      {"del\x7f", "del^?", "del^?"},
      // UTF-8 letters stay where the terminal takes UTF-8; elsewhere each
      // of their bytes is a "?".
      {"caf\xc3\xa9 \xce\xb1\xce\xb2 \xe6\x9c\xac", "caf\xc3\xa9 \xce\xb1\xce\xb2 \xe6\x9c\xac",
       "caf?? ???? ???"},
      {"\xc4\x80", "\xc4\x80", "??"},  // U+0100: its second byte is no control
      // The C1 controls, as characters or as stray bytes: CSI and NEL.
      {"\xc2\x9b"
       "31m",
       "?31m", "??31m"},
      {"\x9b"
       "31m",
       "?31m", "?31m"},
      {"a\xc2\x85"
       "b",
       "a?b", "a??b"},
      // U+201B is a quotation mark, but its last byte is CSI where bytes
      // stand on their own.
      {"it\xe2\x80\x9bs", "it\xe2\x80\x9bs", "it???s"},
      // Invalid UTF-8: a cut sequence, an overlong form, a surrogate.
      {"\xe6\x9c", "??", "??"},
      {"\xc0\xaf", "??", "??"},
      {"\xed\xa0\x80", "???", "???"},
      // The direction overrides and isolates that make a name read other
      // than it is.
      // NOLINTNEXTLINE(misc-misleading-bidirectional): the overrides are what is tested.
      {"a\xe2\x80\xaeu\xe2\x81\xa6", "a?u?", "a???u???"},
      // The line and paragraph separators.
      {"a\xe2\x80\xa8"
       "b\xe2\x80\xa9"
       "c",
       "a?b?c", "a???b???c"},
      // The format characters that take no room: the zero-width space,
      // non-joiner and joiner, the left-to-right and right-to-left marks,
      // the Arabic letter mark, the byte-order mark and a tag character.
      {"a\xe2\x80\x8b"
       "b",
       "a?b", "a???b"},
      {"a\xe2\x80\x8c"
       "b",
       "a?b", "a???b"},
      {"a\xe2\x80\x8d"
       "b",
       "a?b", "a???b"},
      {"a\xe2\x80\x8e"
       "b",
       "a?b", "a???b"},
      {"a\xe2\x80\x8f"
       "b",
       "a?b", "a???b"},
      {"a\xd8\x9c"
       "b",
       "a?b", "a??b"},
      {"\xef\xbb\xbf"
       "name",
       "?name", "???name"},
      {"a\xf3\xa0\x81\x81"
       "b",
       "a?b", "a????b"},
  };
  return cases;
}

TEST(ShowableName, ControlAndFormatCharactersAreShownNeverSent) {
  for (const NameCase& c : NameCases()) {
    EXPECT_EQ(ShowableName(c.name, TerminalCharset::kUtf8), c.inUtf8) << c.inUtf8;
    EXPECT_EQ(ShowableName(c.name, TerminalCharset::kOther), c.inOther) << c.inOther;
  }
}

// Sets the locale variables for one test and puts them back after it.
// Meanwhile the program has loaded no locale, as a run without a terminal.
class LocaleEnvironment {
 public:
  LocaleEnvironment(const char* lcAll, const char* lcCtype, const char* lang) {
    const char* values[] = {lcAll, lcCtype, lang};
    for (size_t i = 0; i < std::size(kVariables); ++i) {
      const char* before = std::getenv(kVariables[i]);
      saved_[i] = before != nullptr ? std::optional<std::string>(before) : std::nullopt;
      if (values[i] != nullptr) {
        setenv(kVariables[i], values[i], 1);
      } else {
        unsetenv(kVariables[i]);
      }
    }
    loaded_ = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
  }
  ~LocaleEnvironment() {
    for (size_t i = 0; i < std::size(kVariables); ++i) {
      if (saved_[i]) {
        setenv(kVariables[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kVariables[i]);
      }
    }
    std::setlocale(LC_ALL, loaded_.c_str());
  }
  LocaleEnvironment(const LocaleEnvironment&) = delete;
  LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

 private:
  static constexpr const char* kVariables[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::optional<std::string> saved_[3];
  std::string loaded_;
};

TEST(LocaleCharset, TheFirstLocaleVariableSetNamesTheCharset) {
  const struct {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    TerminalCharset charset;
  } cases[] = {
      {"C.UTF-8", nullptr, nullptr, TerminalCharset::kUtf8},
      {nullptr, nullptr, "en_GB.utf8", TerminalCharset::kUtf8},
      {"", "de_DE.UTF-8", "C", TerminalCharset::kUtf8},
      // Named, not installed: still a UTF-8 terminal.
      {"xx_YY.UTF-8", nullptr, nullptr, TerminalCharset::kUtf8},
      {"C", nullptr, "C.UTF-8", TerminalCharset::kOther},
      {nullptr, "POSIX", "C.UTF-8", TerminalCharset::kOther},
      {nullptr, nullptr, "en_US.ISO-8859-1", TerminalCharset::kOther},
      {nullptr, nullptr, nullptr, TerminalCharset::kOther},
  };
  for (const auto& c : cases) {
    LocaleEnvironment environment(c.lcAll, c.lcCtype, c.lang);
    EXPECT_EQ(LocaleCharset(), c.charset)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcCtype ? c.lcCtype : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

// Once the terminal has loaded a locale, that locale says it.
TEST(LocaleCharset, ALoadedLocaleIsTakenAtItsWord) {
  LocaleEnvironment environment("C", nullptr, nullptr);
  EXPECT_EQ(LocaleCharset(), TerminalCharset::kOther);
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  EXPECT_EQ(LocaleCharset(), TerminalCharset::kUtf8);
}

// What standard error receives when a program of the frame cannot find a
// file with one of the names, in a UTF-8 locale and in the C locale.
TEST(ShowableName, NamesReachStandardErrorMadeVisibleInEveryLocale) {
  const TempDir dir;
  const std::string errorFile = dir.File("stderr");
  ProgramInfo info;
  info.name = "Concord";
  info.synopsis = "FILE";
  info.usesTerminal = [](const CommandLine&, bool, bool) { return false; };
  const auto body = [](Console& console, const CommandLine& line) {
    const std::string& name = line.operands.at(0);
    const TextFileCheck check = CheckTextFile(name);
    if (!check.readable) throw ProgramExit{1, NamedMessage(console, name, check.cause)};
  };
  for (const bool utf8 : {true, false}) {
    LocaleEnvironment environment(utf8 ? "C.UTF-8" : "C", nullptr, nullptr);
    for (const NameCase& c : NameCases()) {
      // A command line cannot hold a zero byte.
      if (c.name.find('\0') != std::string::npos) continue;
      const std::string name = "no-such-folder/" + c.name;
      const char* argv[] = {"concord", name.c_str()};
      fflush(stderr);
      const int saved = dup(2);
      const int errorHandle = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ASSERT_GE(errorHandle, 0);
      dup2(errorHandle, 2);
      close(errorHandle);
      const int code = RunConsoleProgram(2, argv, info, body);
      dup2(saved, 2);
      close(saved);
      EXPECT_EQ(code, 1);
      EXPECT_EQ(TempDir::Read(errorFile), "concord: no-such-folder/" +
                                              (utf8 ? c.inUtf8 : c.inOther) +
                                              ": No such file or directory\n")
          << (utf8 ? "UTF-8: " : "C: ") << c.inUtf8;
    }
  }
}

TEST(NamedMessage, ProgramFileAndCause) {
  Console console;
  console.command = "concord";
  EXPECT_EQ(NamedMessage(console, "notes.txt", "No such file or directory"),
            "concord: notes.txt: No such file or directory\n");
  EXPECT_EQ(NamedMessage(console, "x\x1b[2Jy", "Is a directory"),
            "concord: x^[[2Jy: Is a directory\n");
}

TEST(FailureText, TheCauseOfTheLastFailureInWords) {
  FilePrimitives files;
  EXPECT_EQ(files.FailureText(), "");
  EXPECT_EQ(files.OpenFile("/nonexistent/folder/file"), -1);
  EXPECT_EQ(files.FailureText(), "No such file or directory");
  int handle = files.OpenFile("/dev/null");
  ASSERT_GE(handle, 0);
  EXPECT_EQ(files.FailureText(), "");
  char byte;
  files.ReadBytes(handle, &byte, 1);
  EXPECT_EQ(files.FailureText(), "Unexpected end of file");
  files.CloseFile(handle);
}

TEST(CheckTextFile, WhatStandsAtTheName) {
  EXPECT_TRUE(CheckTextFile("/etc/passwd").readable);
  const TextFileCheck folder = CheckTextFile("/");
  EXPECT_FALSE(folder.readable);
  EXPECT_TRUE(folder.missing);
  EXPECT_EQ(folder.cause, "Is a directory");
  const TextFileCheck device = CheckTextFile("/dev/null");
  EXPECT_TRUE(device.missing);
  EXPECT_EQ(device.cause, "Not a regular file");
  EXPECT_EQ(CheckTextFile("/etc/passwd/x").cause, "Not a directory");
  EXPECT_EQ(CheckTextFile("").cause, "Invalid file name");
}

TEST(ProgressLine, WordsAndPercentOnOneLine) {
  EXPECT_EQ(ProgressLine::Text("concord", 0, 0), "concord: [                    ]   0%  0 words");
  EXPECT_EQ(ProgressLine::Text("concord", 1, 50), "concord: [##########          ]  50%  1 word");
  EXPECT_EQ(ProgressLine::Text("concord", 1234, 100),
            "concord: [####################] 100%  1234 words");
  EXPECT_EQ(ProgressLine::Text("concord", 3, 250), "concord: [####################] 100%  3 words");
}

TEST(ProgressLine, NothingWithoutATerminal) {
  ProgressLine line;
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  line.Start(ends[1], "concord");
  line.Update(1, 10);
  line.Erase();
  EXPECT_FALSE(line.shown());
  close(ends[1]);
  char byte;
  EXPECT_EQ(read(ends[0], &byte, 1), 0);
  close(ends[0]);
}

}  // namespace
