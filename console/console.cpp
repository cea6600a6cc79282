/*
 * Carries the program's key waits, pauses, bell and progress frames to the Terminal behind the
 * Console. Where that pointer is null, a fixed answer or no action takes its place, so callers
 * need no test of their own. The waits pass on the shared screen and arriving text, and differ in
 * which events besides a key may end them.
 */
#include "console/console.h"

#include <chrono>

int64_t NowMs() {
  using namespace std::chrono;
  // The clock's starting point is arbitrary, so only the difference between two results means
  // anything.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {

// Progress marks are pushed out at most this often.
constexpr int64_t kProgressIntervalMs = 40;

}  // namespace

namespace {

int WaitForKey(Console& console) {
  if (console.arrivingText == nullptr) return console.terminal->WaitKey(console.screen);
  // With false, arriving text is taken in during the wait but does not end it.
  return console.terminal->WaitKeyOrText(console.screen, *console.arrivingText, false);
}

}  // namespace

int ReadKey(Console& console) {
  // 27 is Esc, returned at once and every time: a loop that does not leave on Esc would spin
  // without a terminal.
  if (console.terminal == nullptr) return 27;
  return WaitForKey(console);
}

int ReadKeyOrText(Console& console) {
  if (console.terminal == nullptr) return 27;
  return console.terminal->WaitCommandKey(console.screen, console.arrivingText, true);
}

int ReadKeyOrResize(Console& console) {
  if (console.terminal == nullptr) return 27;
  return console.terminal->WaitCommandKey(console.screen, console.arrivingText, false);
}

std::vector<int> PastedKeys(Console& console) {
  if (console.terminal == nullptr) return {};
  return console.terminal->PastedKeys();
}

int VisibleRows(const Console& console) {
  return console.terminal == nullptr ? kScreenRows : console.terminal->VisibleRows();
}

TerminalSize WindowSize(const Console& console) {
  return console.terminal == nullptr ? TerminalSize{} : console.terminal->WindowSize();
}

void FlushKeyboard(Console& console) {
  if (console.terminal != nullptr) console.terminal->DiscardTypeAhead();
}

void WaitTicks(Console& console, int count) {
  if (count <= 0 || console.terminal == nullptr) return;
  // Multiplying before dividing keeps the fraction of a tick: 18 ticks give 988 ms, where 18 times
  // a rounded 54 would give 972.
  console.terminal->Pause(console.screen, count * kTickMicroseconds / 1000);
}

void Tone(Console& console, int frequency, int duration) {
  if (static_cast<uint16_t>(frequency) < 37) return;
  if (console.terminal != nullptr) console.terminal->Bell();
  WaitTicks(console, duration);
}

Typed TypedCharacter(const Console& console, int key, std::string& bytes) {
  bytes.clear();
  // Negative keys end here as well. bytes was cleared first, so it holds something only when
  // kCharacter is returned.
  if (key < 32 || key == 127) return Typed::kNotACharacter;
  if (key < 127) {
    bytes.push_back(static_cast<char>(key));
    return Typed::kCharacter;
  }
  // A byte of 128 or more from a terminal that does not speak UTF-8 says
  // nothing sure about its character.
  if (console.terminal == nullptr || !console.terminal->KeysAreUnicode()) {
    return Typed::kNotACharacter;
  }
  std::optional<std::string> encoded =
      EncodingFor(console.textEncoding).Encode(static_cast<char32_t>(key));
  if (!encoded) return Typed::kRefused;
  bytes = std::move(*encoded);
  return Typed::kCharacter;
}

void ShowProgress(Console& console) {
  if (console.terminal == nullptr) return;
  int64_t now = NowMs();
  // A call that comes too early is dropped, not put off: after a frame at 1000, one at 1030 does
  // nothing and one at 1040 draws. The time moves on only with a drawn frame, so frequent calls
  // cannot hold the display back.
  if (now - console.lastProgressMs < kProgressIntervalMs) return;
  console.lastProgressMs = now;
  console.terminal->Present(console.screen);
}
