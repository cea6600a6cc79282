// The question before a file that may be binary (a program, an archive, a
// picture): its screen would be a jumble of glyphs, and a table pass and
// the save offer over it would be wasted. It is asked only when the start
// of the file looks so, and --binary leaves it out.

#include <algorithm>
#include <string>
#include <string_view>

#include "console/key_decoder.h"
#include "console/messages.h"
#include "pager/pager.h"

namespace {

constexpr int kQuestionRow = 25;
constexpr uint8_t kQuestionAttribute = 7;
constexpr std::string_view kQuestion = " may be a binary file. See it anyway? (Y/N) ";

// The controls that plain texts hold: tab, line feed, form feed, carriage
// return, and Esc (for colours).
bool IsTextControl(unsigned char byte) {
  return byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r' || byte == 0x1b;
}

}  // namespace

bool LooksBinary(std::string_view sample) {
  size_t controls = 0;
  for (char c : sample) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0) return true;
    if ((byte < 32 || byte == 127) && !IsTextControl(byte)) ++controls;
  }
  return controls * 100 > sample.size() * kMostlyControlsPercent;
}

void AskBeforeBinaryFile(Console& console, const std::string& fileName) {
  FilePrimitives& files = console.files;
  const int handle = files.OpenFile(fileName);
  if (handle < 0) return;
  // Only a plain file is looked at: the start-up refuses the rest (a
  // device, a folder) with its own message.
  FileIdentity identity;
  std::string sample(kBinarySampleBytes, '\0');
  if (files.IdentifyFile(handle, identity) && identity.regular) {
    // A file shorter than the sample is read whole; a short read is no
    // fault.
    sample.resize(files.ReadBytes(handle, sample.data(), sample.size()));
  } else {
    sample.clear();
  }
  files.CloseFile(handle);
  if (!LooksBinary(sample)) return;

  TextScreen& screen = console.screen;
  UsePcScreen(console);
  ClearScreen(screen);
  const int room = kScreenColumns - static_cast<int>(kQuestion.size());
  const std::string question = FittedName(ShowableName(fileName), room) + std::string(kQuestion);
  PrintTextAt(screen, question, EncodingFor(EncodingKind::kUtf8), kQuestionRow, 1,
              kQuestionAttribute);
  MoveCursor(screen, kQuestionRow, std::min(kScreenColumns, TextWidth(question) + 1));
  // Keys typed before the question showed were not typed to answer it.
  FlushKeyboard(console);
  for (;;) {
    const int key = ReadKey(console);
    if (key == 'Y' || key == 'y') return;
    if (key == 'N' || key == 'n' || key == keys::kEsc) {
      ClearScreen(screen);
      throw ProgramExit{0};
    }
  }
}
