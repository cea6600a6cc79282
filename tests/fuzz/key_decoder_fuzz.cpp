// Any byte sequence, with times, into the key decoder. The input is read as
// pairs: the first byte says what happens and how much time passes before
// it (a byte read, a wait with no byte, a byte followed by Reset), the
// second is the byte. Every key that comes out must be one the programs
// know; a byte read while no sequence waits is a key of its own; the bytes
// of a sequence never come out as characters; and Reset leaves nothing.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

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

// The few keys that one step can give, kept without allocating: the
// sanitizers make every allocation dear, and a step gives at most two.
struct Keys {
  std::array<int, 4> key{};
  size_t count = 0;

  Keys() = default;
  Keys(std::initializer_list<int> keys) {
    for (int k : keys) Add(k);
  }
  void Add(int k) {
    FUZZ_CHECK(count < key.size());
    key[count++] = k;
  }
  bool empty() const { return count == 0; }
  bool operator==(const Keys& other) const {
    return std::equal(key.begin(), key.begin() + count, other.key.begin(),
                      other.key.begin() + other.count);
  }
};

Keys Drain(KeyDecoder& decoder) {
  Keys keys;
  while (decoder.HasKey()) {
    int key = decoder.TakeKey();
    FUZZ_CHECK(IsKnownKey(key));
    keys.Add(key);
  }
  return keys;
}

// The keys a byte gives when no sequence waits for it.
Keys OwnKey(uint8_t byte) {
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

  void Take(const Keys& keys) { keysOut += keys.count; }

  void Feed(uint8_t byte) {
    const int64_t deadline = decoder.Deadline();
    const bool expired = deadline != -1 && now >= deadline;
    const bool waiting = deadline != -1 && now < deadline;
    const bool escAlone = loneEsc;
    decoder.Feed(byte, now);
    loneEsc = byte == keys::kEsc;
    if (byte != 0) ++bytesFed;
    Keys keys = Drain(decoder);
    Take(keys);
    const Keys own = OwnKey(byte);
    if (!waiting) {
      // A lone Esc left past its time comes out first, as a key of its own.
      Keys afterEsc{keys::kEsc};
      for (size_t i = 0; i < own.count; ++i) afterEsc.Add(own.key[i]);
      FUZZ_CHECK(keys == (expired && escAlone ? afterEsc : own));
    } else if (byte == keys::kEsc) {
      // A second Esc: the first was a key of its own.
      FUZZ_CHECK(keys == (escAlone ? Keys{keys::kEsc} : Keys{}));
    } else if (byte >= 0x20 && byte <= 0x7e) {
      // Part of the sequence: at most the one key it names, never a
      // character (Enter comes from the keypad's "Esc O M").
      FUZZ_CHECK(keys.count <= 1);
      FUZZ_CHECK(keys.empty() || keys.key[0] < 0 || keys.key[0] == keys::kEnter);
    } else {
      // A byte no sequence holds. After a lone Esc it is Alt with a key,
      // which the PC has no code for: both are dropped. A longer sequence
      // is dropped and the byte is a key of its own (Enter pressed at once).
      FUZZ_CHECK(keys == (escAlone ? Keys{} : own));
    }
    FUZZ_CHECK(decoder.Deadline() == -1 || decoder.Deadline() > now);
  }

  void Tick() {
    const int64_t deadline = decoder.Deadline();
    decoder.Tick(now);
    Keys keys = Drain(decoder);
    Take(keys);
    if (deadline != -1 && now >= deadline) {
      // A lone Esc comes out once its time is up; any longer sequence
      // still unfinished is dropped whole.
      FUZZ_CHECK(decoder.Deadline() == -1);
      FUZZ_CHECK(keys == (loneEsc ? Keys{keys::kEsc} : Keys{}));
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
    FUZZ_CHECK(Drain(probe) == Keys{'x'});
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
