// The question before a file that may be binary: when the start of a file
// looks binary, what the answers do, the keys typed before it, --binary.

#include <filesystem>
#include <string>

#include "pager_fixture.h"

namespace {

TEST(LooksBinary, ANulByteOrMostlyControls) {
  // 100 bytes, of which n are controls that plain texts do not hold.
  auto withControls = [](int n, char control) {
    return std::string(static_cast<size_t>(n), control) + std::string(100 - n, 'a');
  };
  const struct {
    const char* name;
    std::string sample;
    bool binary;
  } cases[] = {
      {"nothing", "", false},
      {"plain text", "A line.\r\nAnother line.\n", false},
      {"one NUL", "A line.\r\n" + std::string(1, '\0') + "more", true},
      {"a NUL at its end", std::string(kBinarySampleBytes - 1, 'a') + '\0', true},
      {"30% controls", withControls(30, '\x01'), false},
      {"31% controls", withControls(31, '\x01'), true},
      {"31% DEL", withControls(31, '\x7f'), true},
      {"31% backspaces", withControls(31, '\b'), true},
      {"tabs", withControls(90, '\t'), false},
      {"line ends", withControls(45, '\r') + withControls(45, '\n'), false},
      {"form feeds", withControls(90, '\f'), false},
      {"escapes", withControls(90, '\x1b'), false},
      {"bytes above ASCII", std::string(100, '\xB0'), false},
      {"all controls", "\x01\x02\x03", true},
  };
  for (const auto& c : cases) EXPECT_EQ(LooksBinary(c.sample), c.binary) << c.name;
}

class BinaryQuestionTest : public PagerTest {
 protected:
  // Runs Folio on the file, and returns the exit code.
  int RunOn(const std::string& file, std::initializer_list<int> keys, bool askNothing = false) {
    terminal.keys.assign(keys.begin(), keys.end());
    terminal.shownAtKey.clear();
    terminal.presentedRow25.clear();
    pager = std::make_unique<Pager>();
    FolioSettings settings;
    settings.fileName = file;
    settings.binary = askNothing;
    errorText.clear();
    try {
      RunFolio(*pager, console, settings);
    } catch (const ProgramExit& exit) {
      errorText = exit.errorText;
      return exit.code;
    }
    return 0;
  }
  // What the last run left for standard error.
  std::string errorText;
  // The screen at the first wait for a key.
  std::string FirstRow(int row) const { return Trimmed(terminal.shownAtKey.at(0).RowGlyphs(row)); }

  // A program's start: a NUL in its first bytes; 1,500 lines, so that a
  // table pass would end in the save offer.
  std::string binary = dir.Write("tool", std::string("\x7f"
                                                     "ELF\x02\x01\x01\0\0",
                                                     9) +
                                             NumberedLines(1500));
  const std::string question = " may be a binary file. See it anyway? (Y/N)";
};

TEST_F(BinaryQuestionTest, NOrEscEndsWithNothingShownAndNothingWritten) {
  for (int key : {int{'n'}, int{'N'}, keys::kEsc}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(RunOn(binary, {'x', key, 'y'}), 0);
    EXPECT_EQ(errorText, "");
    // The question alone on a cleared screen, the cursor after it; x is no
    // answer.
    EXPECT_EQ(FirstRow(25), binary + question);
    EXPECT_EQ(FirstRow(1), "");
    EXPECT_EQ(terminal.shownAtKey.at(0).cursorRow, 25);
    EXPECT_EQ(terminal.shownAtKey.size(), 2u);
    EXPECT_EQ(terminal.keys, std::deque<int>{'y'});
    // No table pass, no offer, and nothing left on the screen.
    EXPECT_TRUE(terminal.presentedRow25.empty());
    EXPECT_EQ(ScreenAsText(console.screen, true), "");
    EXPECT_FALSE(std::filesystem::exists(dir.File("tool.NDX")));
  }
}

TEST_F(BinaryQuestionTest, YShowsTheFile) {
  EXPECT_EQ(RunOn(binary, {'Y', 'n', keys::kDown}), 0);
  EXPECT_EQ(FirstRow(25), binary + question);
  // The table pass and its offer came after the answer (declined here),
  // and then the text.
  EXPECT_EQ(Trimmed(terminal.shownAtKey.at(1).RowText(25)),
            "Save Index to disk for faster future loading (Y/N - only 42 bytes) ?");
  EXPECT_EQ(Trimmed(terminal.shownAtKey.at(2).RowText(2)), "L2");
  EXPECT_EQ(Trimmed(terminal.shownAtKey.at(3).RowText(1)), "L2");
}

TEST_F(BinaryQuestionTest, OnlyAKeyPressedOnceTheQuestionShowsAnswersIt) {
  terminal.typedAhead = true;
  terminal.typedLater = {'n'};
  EXPECT_EQ(RunOn(binary, {'y', 'y'}), 0);
  EXPECT_EQ(terminal.discards, 1);
  EXPECT_EQ(ScreenAsText(console.screen, true), "");
}

TEST_F(BinaryQuestionTest, NotAskedWithBinaryNorForATextThatStartsPlain) {
  EXPECT_EQ(RunOn(binary, {'N', keys::kDown}, /*askNothing=*/true), 0);
  EXPECT_EQ(Trimmed(terminal.shownAtKey.at(0).RowText(25)),
            "Save Index to disk for faster future loading (Y/N - only 42 bytes) ?");
  // A NUL past the first 4 KiB is not looked at.
  const std::string late =
      dir.Write("late.txt", std::string(kBinarySampleBytes, 'a') + std::string(1, '\0') + "\r\n");
  EXPECT_EQ(RunOn(late, {}), 0);
  EXPECT_EQ(Trimmed(terminal.shownAtKey.at(0).RowText(1)).substr(0, 5), "aaaaa");
  // A device is no file to ask about: the start-up refuses it.
  EXPECT_EQ(RunOn("/dev/zero", {'y'}), 1);
  EXPECT_EQ(errorText, "/dev/zero: Not a regular file\n");
  EXPECT_TRUE(terminal.shownAtKey.empty());
}

// The name is shown as it may reach the terminal, and one too long for the
// row keeps its end.
TEST_F(BinaryQuestionTest, TheNameIsShowableAndFitted) {
  const std::string odd = dir.Write("evil\x1b[2J", std::string(1, '\0'));
  EXPECT_EQ(RunOn(odd, {'n'}), 0);
  const std::string shown = FirstRow(25);
  EXPECT_EQ(shown.find('\x1b'), std::string::npos);
  EXPECT_EQ(shown.substr(shown.size() - question.size() - 9), "evil^[[2J" + question);
  std::filesystem::create_directory(dir.File(std::string(60, 'd')));
  const std::string deep = dir.Write(std::string(60, 'd') + "/core", std::string(1, '\0'));
  EXPECT_EQ(RunOn(deep, {'n'}), 0);
  const std::string row = FirstRow(25);
  EXPECT_EQ(row.substr(0, 3), "...");
  EXPECT_EQ(row.substr(row.size() - question.size() - 5), "/core" + question);
}

}  // namespace
