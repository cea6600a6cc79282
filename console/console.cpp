#include "console/console.h"

#include <chrono>

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {

// Progress marks are pushed out at most this often.
constexpr int64_t kProgressIntervalMs = 40;

}  // namespace

int ReadKey(Console& console) {
  if (console.terminal == nullptr) return 27;
  console.terminal->DiscardTypeAhead();
  return console.terminal->WaitKey(console.screen);
}

void FlushKeyboard(Console& console) {
  if (console.terminal != nullptr) console.terminal->DiscardTypeAhead();
}

void WaitTicks(Console& console, int count) {
  if (count <= 0 || console.terminal == nullptr) return;
  console.terminal->Pause(console.screen, count * kTickMicroseconds / 1000);
}

void Tone(Console& console, int frequency, int duration) {
  if (static_cast<uint16_t>(frequency) < 37) return;
  if (console.terminal != nullptr) console.terminal->Bell();
  WaitTicks(console, duration);
}

void ShowProgress(Console& console) {
  if (console.terminal == nullptr) return;
  int64_t now = NowMs();
  if (now - console.lastProgressMs < kProgressIntervalMs) return;
  console.lastProgressMs = now;
  console.terminal->Present(console.screen);
}
