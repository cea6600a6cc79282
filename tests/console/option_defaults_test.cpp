// Default options from the configuration file and the environment: the
// splitting of a variable into words, the file's sections and comments,
// the order in which the sources win, and the messages that name where a
// bad option came from.

#include "console/option_defaults.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

// An empty third field marks a switch that takes no value, so --mouse=yes is refused, while a bare
// --tabs is refused for want of one. The error cases below need --foo to stay out of this list.
const std::vector<OptionSpec> kSpecs = {
    {"encoding", 0, "NAME", "the text's encoding"},
    {"mouse", 0, "", "the wheel"},
    {"tabs", 0, "N", "tab stops"},
    {"index", 0, "WHERE", "where index files live"},
};

// The angle brackets keep the boundaries visible: the words "a b" and "c" give "<a b><c>". They
// also tell one empty word, "<>", from no words at all, "".
std::string Joined(const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& word : words) joined += "<" + word + ">";
  return joined;
}

TEST(OptionDefaults, SplitsWordsAsASimpleShell) {
  const struct {
    std::string text;
    bool ok;
    std::string words;
  } cases[] = {
      {"", true, ""},
      {"   \t ", true, ""},
      {"--mouse", true, "<--mouse>"},
      {"  --mouse\t--tabs=4  ", true, "<--mouse><--tabs=4>"},
      {"--tabs 4", true, "<--tabs><4>"},
      {"'a b' c", true, "<a b><c>"},
      {"x'a b'y", true, "<xa by>"},
      {R"("a \"b\" c")", true, R"(<a "b" c>)"},
      {R"('a\b')", true, R"(<a\b>)"},
      {R"(a\ b)", true, "<a b>"},
      {"''", true, "<>"},
      {"'open", false, ""},
      {"\"open", false, ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> words;
    std::string error;
    EXPECT_EQ(SplitOptionWords(c.text, words, error), c.ok) << c.text;
    // After a failure only the message is checked; what is left in words is not part of what this
    // test fixes.
    if (c.ok) {
      EXPECT_EQ(Joined(words), c.words) << c.text;
    } else {
      EXPECT_EQ(error, "unterminated quote") << c.text;
    }
  }
}

// The number in front of each line's words is its place in the file, so a wrong count of skipped
// lines shows up as a plain string difference.
std::string ConfigLines(const std::vector<ConfigLine>& lines) {
  std::string out;
  for (const ConfigLine& line : lines) out += std::to_string(line.number) + Joined(line.words);
  return out;
}

TEST(OptionDefaults, ReadsTheSectionsOfTheConfigurationFile) {
  const std::string text =
      "# settings\n"
      "--encoding=utf-8\n"
      "\n"
      "   # an indented comment\n"
      "[folio]\n"
      "  --mouse  \r\n"
      "[concord]\n"
      "--tabs 4\n"
      "[folio]\n"
      "--index=cache";
  const struct {
    std::string program;
    std::string lines;
  } cases[] = {
      {"folio", "2<--encoding=utf-8>6<--mouse>10<--index=cache>"},
      {"concord", "2<--encoding=utf-8>8<--tabs><4>"},
  };
  for (const auto& c : cases) {
    std::vector<ConfigLine> lines;
    std::string error;
    ASSERT_TRUE(ReadConfigText(text, c.program, lines, error)) << error;
    EXPECT_EQ(ConfigLines(lines), c.lines) << c.program;
  }
}

TEST(OptionDefaults, NamesTheLineThatCannotBeRead) {
  // The first case has a good option above the bad section, and the read fails all the same. These
  // messages begin with the bare line number; the path in front of it appears only in what
  // ReadDefaultOptions reports.
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"--mouse\n[pager]\n", "2: unknown section '[pager]': [folio] or [concord]"},
      {"[folio\n", "1: unknown section '[folio': [folio] or [concord]"},
      {"\n\n--encoding 'utf\n", "3: unterminated quote"},
  };
  for (const auto& c : cases) {
    std::vector<ConfigLine> lines;
    std::string error;
    EXPECT_FALSE(ReadConfigText(c.text, "folio", lines, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// Sets the variables for one test and gives the old values back after it.
class Environment {
 public:
  void Set(const char* name, const std::string& value) {
    // The old value has to be recorded before setenv replaces it, or there would be nothing left
    // to restore.
    Keep(name);
    setenv(name, value.c_str(), 1);
  }
  void Unset(const char* name) {
    Keep(name);
    unsetenv(name);
  }
  ~Environment() {
    for (const auto& [name, value, present] : kept_) {
      if (present) {
        setenv(name.c_str(), value.c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  void Keep(const char* name) {
    const char* value = std::getenv(name);
    // The value is copied because a later setenv or unsetenv may invalidate the pointer from
    // getenv. The flag keeps an unset variable apart from one set to an empty string.
    kept_.push_back({name, value == nullptr ? "" : value, value != nullptr});
  }
  struct Kept {
    std::string name;
    std::string value;
    bool present;
  };
  std::vector<Kept> kept_;
};

// The first name selects the file's section, the second is the variable that is split into words,
// and each pair gives a variable whose whole value goes to one option: FOLIO_INDEX=cache acts as
// --index=cache.
const OptionSources kSources = {"folio", "FOLIO", {{"FOLIO_INDEX", "index"}}};

TEST(OptionDefaults, TheVariableWinsOverTheFileAndTheCommandLineOverBoth) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("folio"));
  // Each option shows one step of the order: tabs goes from 2 here to 6 in FOLIO and 3 on the
  // command line, index gives way to FOLIO_INDEX, and encoding stays latin1 because nothing later
  // names it.
  dir.Write("folio/config", "--tabs=2\n--encoding=latin1\n--index=never\n[folio]\n--mouse\n");
  Environment environment;
  // Pointing the base directory at the temporary one keeps the configuration of whoever runs the
  // tests out of the result.
  environment.Set("XDG_CONFIG_HOME", dir.path());
  environment.Set("FOLIO", "--tabs 6");
  environment.Set("FOLIO_INDEX", "cache");

  CommandLine line;
  std::string error;
  ASSERT_TRUE(ReadDefaultOptions(kSources, kSpecs, line, error)) << error;
  EXPECT_EQ(line.Value("tabs"), "6");
  EXPECT_EQ(line.Value("encoding"), "latin1");
  EXPECT_EQ(line.Value("index"), "cache");
  EXPECT_TRUE(line.Has("mouse"));

  const char* argv[] = {"folio", "--tabs=3", "book.txt"};
  // The same CommandLine is passed on, so the arguments are laid over the defaults already in it.
  // Here book.txt is accepted as the tail, whereas the same word in FOLIO is an error.
  ASSERT_TRUE(ParseCommandLine(3, argv, kSpecs, line, error)) << error;
  EXPECT_EQ(line.Value("tabs"), "3");
  EXPECT_EQ(line.Tail(), "book.txt");
}

TEST(OptionDefaults, ABadOptionIsNamedWithWhereItCameFrom) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("folio"));
  const std::string config = dir.File("folio/config");
  const struct {
    std::string file;
    std::string variable;
    std::string indexVariable;
    std::string error;
  } cases[] = {
      {"", "--foo", "", "FOLIO: unknown option '--foo'"},
      {"", "book.txt", "", "FOLIO: 'book.txt' is not an option"},
      {"", "--tabs", "", "FOLIO: option '--tabs' needs a value"},
      {"", "'--mouse", "", "FOLIO: unterminated quote"},
      {"--mouse\n\n# x\n--foo\n", "", "", config + ":4: unknown option '--foo'"},
      {"[folio]\n--mouse=yes\n", "", "", config + ":2: option '--mouse' takes no value"},
      {"[concord]\n--foo\n[folio]\n--tabs 4 book\n", "", "",
       config + ":4: 'book' is not an option"},
      {"--foo\n", "--foo", "", config + ":1: unknown option '--foo'"},
  };
  Environment environment;
  environment.Set("XDG_CONFIG_HOME", dir.path());
  // A FOLIO_INDEX inherited from outside would otherwise take part in every case.
  environment.Unset("FOLIO_INDEX");
  for (const auto& c : cases) {
    // File and variable are both rewritten for each case, so that a bad option from the case
    // before cannot cause the error.
    dir.Write("folio/config", c.file);
    environment.Set("FOLIO", c.variable);
    CommandLine line;
    std::string error;
    EXPECT_FALSE(ReadDefaultOptions(kSources, kSpecs, line, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

TEST(OptionDefaults, FindsTheConfigurationFileByTheBaseDirectories) {
  Environment environment;
  const struct {
    const char* config;  // null: unset
    const char* home;
    std::string path;
  } cases[] = {
      {"/c", "/h", "/c/folio/config"},
      {nullptr, "/h", "/h/.config/folio/config"},
      {"", "/h", "/h/.config/folio/config"},
      {"relative", "/h", "/h/.config/folio/config"},
      {nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    // Null has to go to Unset, since a std::string cannot be built from it; an empty string goes
    // to Set and leaves the variable present but empty.
    if (c.config != nullptr) {
      environment.Set("XDG_CONFIG_HOME", c.config);
    } else {
      environment.Unset("XDG_CONFIG_HOME");
    }
    if (c.home != nullptr) {
      environment.Set("HOME", c.home);
    } else {
      environment.Unset("HOME");
    }
    EXPECT_EQ(ConfigFilePath(), c.path);
  }
}

}  // namespace
