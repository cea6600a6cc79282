// Any byte sequence, with times, into the key decoder. The input is read as
// pairs: the first byte says what happens and how much time passes before
// it (a byte read, a wait with no byte, a byte followed by the discarding
// of keys typed ahead), the second is the byte. Every key that comes out
// must be one the programs know; a byte read while no sequence waits is a
// key of its own; the bytes of a sequence never come out as characters; an
// Esc comes out only for an Esc that waited alone or before another; a
// paste gives nothing until its end mark, and then one kPaste; and the
// discarding leaves nothing but pastes.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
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
    case keys::kWheelUp:
    case keys::kWheelDown:
    case keys::kPaste:
    case keys::kAltU:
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
    if (key == keys::kPaste) {
      // Without UTF-8 every byte pasted is a key of its own, never 0.
      const std::vector<int> pasted = decoder.TakePastedKeys();
      FUZZ_CHECK(pasted.size() <= KeyDecoder::kMaxPaste);
      for (int k : pasted) FUZZ_CHECK(k >= 1 && k <= 255);
    }
    keys.Add(key);
  }
  return keys;
}

Keys Escs(int count) {
  Keys keys;
  for (int i = 0; i < count; ++i) keys.Add(keys::kEsc);
  return keys;
}

Keys Then(Keys first, const Keys& second) {
  for (size_t i = 0; i < second.count; ++i) first.Add(second.key[i]);
  return first;
}

using Stage = KeyDecoder::Stage;

// The Escs that waiting ones give out: one alone, or two in a row.
int WaitingEscs(Stage stage, bool afterEsc) {
  return stage == Stage::kEscape ? (afterEsc ? 2 : 1) : 0;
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

  void Take(const Keys& keys) { keysOut += keys.count; }

  void Feed(uint8_t byte) {
    const Stage stage = decoder.stage();
    const bool afterEsc = decoder.AfterEsc();
    const int64_t deadline = decoder.Deadline();
    const bool expired = deadline != -1 && now >= deadline;
    const bool waiting = deadline != -1 && now < deadline;
    decoder.Feed(byte, now);
    if (byte != 0) ++bytesFed;
    Keys keys = Drain(decoder);
    Take(keys);
    const Keys own = OwnKey(byte);
    if (stage == Stage::kPaste) {
      // Inside a paste nothing comes out but the paste itself, at its end.
      FUZZ_CHECK(deadline == -1);
      if (keys.empty()) {
        FUZZ_CHECK(decoder.stage() == Stage::kPaste);
      } else {
        FUZZ_CHECK(keys == Keys{keys::kPaste});
        FUZZ_CHECK(byte == '~' && decoder.stage() == Stage::kIdle);
      }
    } else if (!waiting) {
      // An Esc left past its time comes out first, as a key of its own; a
      // sequence left past it is dropped.
      FUZZ_CHECK(keys == Then(Escs(expired ? WaitingEscs(stage, afterEsc) : 0), own));
    } else if (stage == Stage::kEscape) {
      // After a lone Esc: "[" or "O" starts a sequence, another Esc may be
      // Alt for what it starts, and anything else is Alt with a key: Alt+U
      // is one of folio's keys, the others have no PC code. Where an Esc
      // came before the lone one, that first Esc was a key of its own.
      const bool starts = byte == '[' || byte == 'O';
      Keys expected = Escs(!starts && afterEsc ? 1 : 0);
      if (byte == 'u' || byte == 'U') expected.Add(keys::kAltU);
      FUZZ_CHECK(keys == expected);
      if (byte == keys::kEsc) FUZZ_CHECK(decoder.stage() == Stage::kEscape && decoder.AfterEsc());
    } else if (byte == keys::kEsc) {
      // An Esc breaks the sequence, which is dropped whole.
      FUZZ_CHECK(keys.empty());
      FUZZ_CHECK(decoder.stage() == Stage::kEscape && !decoder.AfterEsc());
    } else if (byte < 0x20 || (stage == Stage::kSequence && byte > 0x7e)) {
      // A byte no sequence holds: the broken sequence is dropped, and the
      // byte is a key of its own (Enter pressed at once).
      FUZZ_CHECK(keys == own);
    } else {
      // Part of the sequence: at most the one key it names, never a
      // character (Enter comes from the keypad's "Esc O M"); an Esc before
      // it comes out where the sequence names the wheel or starts a paste.
      size_t first = 0;
      if (keys.count > 0 && keys.key[0] == keys::kEsc) {
        FUZZ_CHECK(afterEsc);
        first = 1;
      }
      FUZZ_CHECK(keys.count - first <= 1);
      if (first < keys.count) {
        const int key = keys.key[first];
        FUZZ_CHECK(key < 0 || key == keys::kEnter);
        if (first == 1) FUZZ_CHECK(key == keys::kWheelUp || key == keys::kWheelDown);
      } else if (first == 1) {
        FUZZ_CHECK(decoder.stage() == Stage::kPaste);
      }
    }
    FUZZ_CHECK(decoder.Deadline() == -1 || decoder.Deadline() > now);
    FUZZ_CHECK((decoder.Deadline() == -1) ==
               (decoder.stage() == Stage::kIdle || decoder.stage() == Stage::kPaste));
  }

  void Tick() {
    const Stage stage = decoder.stage();
    const bool afterEsc = decoder.AfterEsc();
    const int64_t deadline = decoder.Deadline();
    decoder.Tick(now);
    Keys keys = Drain(decoder);
    Take(keys);
    if (deadline != -1 && now >= deadline) {
      // A lone Esc comes out once its time is up, and an Esc before it
      // too; any longer sequence still unfinished is dropped whole.
      FUZZ_CHECK(decoder.Deadline() == -1);
      FUZZ_CHECK(decoder.stage() == Stage::kIdle);
      FUZZ_CHECK(keys == Escs(WaitingEscs(stage, afterEsc)));
    } else {
      FUZZ_CHECK(keys.empty());
      FUZZ_CHECK(decoder.Deadline() == deadline);
      FUZZ_CHECK(decoder.stage() == stage);
    }
  }

  // The byte goes in and, before any key is taken, the keys typed ahead
  // are discarded: only the pastes are left, and a sequence or paste under
  // way; a lone Esc goes.
  void FeedThenDiscard(uint8_t byte) {
    decoder.Feed(byte, now);
    if (byte != 0) ++bytesFed;
    const Stage stage = decoder.stage();
    decoder.DiscardKeys();
    Keys keys = Drain(decoder);
    Take(keys);
    for (size_t i = 0; i < keys.count; ++i) FUZZ_CHECK(keys.key[i] == keys::kPaste);
    FUZZ_CHECK(decoder.stage() == (stage == Stage::kEscape ? Stage::kIdle : stage));
    if (decoder.stage() == Stage::kIdle) {
      FUZZ_CHECK(decoder.Deadline() == -1);
      // Nothing is left to swallow the next byte.
      KeyDecoder probe = decoder;
      probe.Feed('x', now);
      FUZZ_CHECK(Drain(probe) == Keys{'x'});
      FUZZ_CHECK(probe.Deadline() == -1);
    }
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
          run.FeedThenDiscard(byte);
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
