// The command line: options in their long, one-letter and valued forms,
// "--" and "-" as operands, and the faults that end a program with code 2.

#include "console/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A letter of 0 gives an option no short form, and an empty value name makes it a flag. Help and
// version are not listed, since the parser takes -h and -V with no entry here.
const std::vector<OptionSpec> kSpecs = {
    {"encoding", 0, "NAME", "the text's encoding"},
    {"plain", 0, "", "one line a word"},
    {"words", 'w', "FILE", "the word list"},
};

TEST(CommandLine, OptionsOperandsAndTheirFaults) {
  // A failing case is judged by ok and error alone: its options and tail are not compared.
  const struct {
    std::vector<const char*> args;
    bool ok;
    std::string options;  // name=value pairs joined by blanks
    std::string tail;
    std::string error;
  } cases[] = {
      {{"p", "book.txt"}, true, "", "book.txt", ""},
      {{"p", "my", "book.txt"}, true, "", "my book.txt", ""},
      {{"p", "--plain", "book.txt"}, true, "plain=", "book.txt", ""},
      {{"p", "book.txt", "--plain"}, true, "plain=", "book.txt", ""},
      {{"p", "--encoding=utf-8", "b"}, true, "encoding=utf-8", "b", ""},
      {{"p", "--encoding", "latin1", "b"}, true, "encoding=latin1", "b", ""},
      {{"p", "--encoding=cp437", "--encoding=utf-8", "b"}, true, "encoding=utf-8", "b", ""},
      {{"p", "-w", "list", "b"}, true, "words=list", "b", ""},
      {{"p", "-h"}, true, "help=", "", ""},
      {{"p", "-V"}, true, "version=", "", ""},
      {{"p", "--", "-h"}, true, "", "-h", ""},
      {{"p", "--", "--plain", "x"}, true, "", "--plain x", ""},
      {{"p", "-"}, true, "", "-", ""},
      {{"p", "--bogus", "b"}, false, "", "", "unknown option '--bogus'"},
      {{"p", "-x"}, false, "", "", "unknown option '-x'"},
      {{"p", "-hV"}, false, "", "", "unknown option '-hV'"},
      {{"p", "--encoding"}, false, "", "", "option '--encoding' needs a value"},
      {{"p", "--plain=yes"}, false, "", "", "option '--plain' takes no value"},
  };
  for (const auto& c : cases) {
    CommandLine line;
    std::string error;
    // The array ends without the null pointer that main's argv has, so the count alone bounds what
    // may be read.
    const bool ok =
        ParseCommandLine(static_cast<int>(c.args.size()), c.args.data(), kSpecs, line, error);
    const std::string shown = c.args.size() > 1 ? c.args[1] : "";
    EXPECT_EQ(ok, c.ok) << shown;
    EXPECT_EQ(error, c.error) << shown;
    if (!ok) continue;
    std::string options;
    // A flag's value is empty, so it shows as "plain=". A repeated option keeps one entry with the
    // last value: cp437 and then utf-8 gives just "encoding=utf-8".
    for (const auto& [name, value] : line.options) {
      if (!options.empty()) options += ' ';
      options.append(name).append("=").append(value);
    }
    EXPECT_EQ(options, c.options) << shown;
    EXPECT_EQ(line.Tail(), c.tail) << shown;
  }
}

TEST(CommandLine, HelpLinesListEveryOptionWithItsValue) {
  const std::vector<std::string> lines = OptionHelpLines(kSpecs);
  // Three lines come from kSpecs, then one each for help and version, which follow them.
  ASSERT_EQ(lines.size(), 5u);
  // Six blanks hold the place of a short form, the option takes 15 characters, and two blanks part
  // it from its text: 23 in all.
  EXPECT_EQ(lines[0].substr(0, 23), "      --encoding=NAME  ");
  EXPECT_NE(lines[2].find("-w, --words=FILE"), std::string::npos);
  EXPECT_NE(lines[3].find("-h, --help"), std::string::npos);
  EXPECT_NE(lines[4].find("-V, --version"), std::string::npos);
}

}  // namespace
