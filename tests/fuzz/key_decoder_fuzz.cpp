// Any byte sequence, with times, into the key decoder. The input is read as
// pairs: the first byte says what happens and how much time passes before
// it (a byte read, a wait with no byte, a byte followed by Reset), the
// second is the byte. Every key that comes out must be one the programs
// know; a byte read while no sequence waits is a key of its own; the bytes
// of a sequence never come out as characters; and Reset leaves nothing.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/key_decoder.h"
#include "fuzz_support.h"

namespace {

bool IsKnownKey(int key) {
  if (key >= 1 && key <= 255) return key != 0x7f;  // 127 comes out as Backspace
  if (key <= keys::kF1 && key >= keys::kF1 - 9) return true;
  switch (key) {
    case keys::kHome:
    case keys::kUp:
    case keys::kPgUp:
    case keys::kLeft:
    case keys::kRight:
    case keys::kEnd:
    case keys::kDown:
    case keys::kPgDn:
    case keys::kIns:
    case keys::kDel:
    case keys::kCtrlPgDn:
    case keys::kCtrlPgUp:
      return true;
    default:
      return false;
  }
}

std::vector<int> Drain(KeyDecoder& decoder) {
  std::vector<int> keys;
  while (decoder.HasKey()) {
    int key = decoder.TakeKey();
    FUZZ_CHECK(IsKnownKey(key));
    keys.push_back(key);
  }
  return keys;
}

// The keys a byte gives when no sequence waits for it.
std::vector<int> OwnKey(uint8_t byte) {
  if (byte == 0 || byte == keys::kEsc) return {};
  if (byte == 0x7f) return {keys::kBackspace};
  return {byte};
}

struct Run {
  KeyDecoder decoder;
  int64_t now = 1000;
  size_t bytesFed = 0;
  size_t keysOut = 0;
  // The last byte fed was an Esc: when it waits, it waits alone.
  bool loneEsc = false;

  void Take(const std::vector<int>& keys) { keysOut += keys.size(); }

  void Feed(uint8_t byte) {
    const int64_t deadline = decoder.Deadline();
    const bool expired = deadline != -1 && now >= deadline;
    const bool waiting = deadline != -1 && now < deadline;
    const bool escAlone = loneEsc;
    decoder.Feed(byte, now);
    loneEsc = byte == keys::kEsc;
    if (byte != 0) ++bytesFed;
    std::vector<int> keys = Drain(decoder);
    Take(keys);
    const std::vector<int> own = OwnKey(byte);
    if (!waiting) {
      // A lone Esc left past its time comes out first, as a key of its own.
      std::vector<int> afterEsc{keys::kEsc};
      afterEsc.insert(afterEsc.end(), own.begin(), own.end());
      FUZZ_CHECK(keys == (expired && escAlone ? afterEsc : own));
    } else if (byte == keys::kEsc) {
      // A second Esc: the first was a key of its own.
      FUZZ_CHECK(keys == (escAlone ? std::vector<int>{keys::kEsc} : std::vector<int>{}));
    } else if (byte >= 0x20 && byte <= 0x7e) {
      // Part of the sequence: at most the one key it names, never a
      // character (Enter comes from the keypad's "Esc O M").
      FUZZ_CHECK(keys.size() <= 1);
      FUZZ_CHECK(keys.empty() || keys[0] < 0 || keys[0] == keys::kEnter);
    } else {
      // A byte no sequence holds: the sequence is dropped, the byte is
      // either dropped with it or a key of its own.
      FUZZ_CHECK(keys.empty() || keys == own);
    }
    FUZZ_CHECK(decoder.Deadline() == -1 || decoder.Deadline() > now);
  }

  void Tick() {
    const int64_t deadline = decoder.Deadline();
    decoder.Tick(now);
    std::vector<int> keys = Drain(decoder);
    Take(keys);
    if (deadline != -1 && now >= deadline) {
      // A lone Esc comes out once its time is up; any longer sequence
      // still unfinished is dropped whole.
      FUZZ_CHECK(decoder.Deadline() == -1);
      FUZZ_CHECK(keys == (loneEsc ? std::vector<int>{keys::kEsc} : std::vector<int>{}));
      loneEsc = false;
    } else {
      FUZZ_CHECK(keys.empty());
      FUZZ_CHECK(decoder.Deadline() == deadline);
    }
  }

  // The byte goes in and, before any key is taken, Reset: whatever it
  // decoded is forgotten with the rest.
  void FeedThenReset(uint8_t byte) {
    decoder.Feed(byte, now);
    if (byte != 0) ++bytesFed;
    decoder.Reset();
    loneEsc = false;
    FUZZ_CHECK(!decoder.HasKey());
    FUZZ_CHECK(decoder.Deadline() == -1);
    // Nothing of a sequence in progress is left to swallow the next byte.
    KeyDecoder probe = decoder;
    probe.Feed('x', now);
    FUZZ_CHECK(Drain(probe) == std::vector<int>{'x'});
    FUZZ_CHECK(probe.Deadline() == -1);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Run run;
  for (size_t i = 0; i + 1 < size; i += 2) {
    const uint8_t control = data[i];
    const uint8_t byte = data[i + 1];
    switch (control >> 6) {
      case 0:  // a byte soon after the last, as a terminal sends a key
        run.now += control & 0x07;
        if ((control & 0x38) == 0x38) {
          run.FeedThenReset(byte);
        } else {
          run.Feed(byte);
        }
        break;
      case 1:  // a byte after a pause of up to 126 ms
        run.now += (control & 0x3f) * 2;
        run.Feed(byte);
        break;
      case 2:  // a wait with no byte
        run.now += (control & 0x3f) * 2;
        run.Tick();
        break;
      default:  // a byte close to the Esc's time limit
        run.now += KeyDecoder::kEscTimeoutMs - 5 + (control & 0x0f);
        run.Feed(byte);
        break;
    }
  }
  run.now += 1000;
  run.Tick();
  FUZZ_CHECK(run.decoder.Deadline() == -1);
  // Every key comes from at least one byte.
  FUZZ_CHECK(run.keysOut <= run.bytesFed);
  return 0;
}
