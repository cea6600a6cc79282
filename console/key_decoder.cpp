#include "console/key_decoder.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "console/key_sequences.h"
#include "text/unicode.h"

namespace {

// Longer than any key's sequence: whatever grows past it is noise.
constexpr size_t kMaxSequence = 16;

}  // namespace

void KeyDecoder::Feed(uint8_t byte, int64_t nowMs) {
  if (pasting_) {
    FeedPaste(byte);
    return;
  }
  // A byte that comes after the Esc's time is no part of its sequence,
  // whether or not Tick was called in between.
  Tick(nowMs);
  if (utf8_ && pending_.empty()) {
    if (byte >= 0x80) {
      FeedUtf8(byte);
      return;
    }
    // A character cut short by another key is dropped.
    character_.clear();
  }
  if (pending_.empty()) {
    FeedIdle(byte, nowMs);
  } else if (byte == 0x1b) {
    FeedEscInSequence(nowMs);
  } else if (mouseReport_) {
    FeedMouseReport(byte, nowMs);
  } else if (pending_.size() == 1) {
    FeedAfterLoneEsc(byte);
  } else {
    FeedSequence(byte, nowMs);
  }
}

void KeyDecoder::FeedIdle(uint8_t byte, int64_t nowMs) {
  if (byte == 0x1b) {
    pending_.push_back('\x1b');
    escTime_ = nowMs;
  } else if (byte == 0x7f) {
    queue_.Push(keys::kBackspace);  // the terminal's Backspace
  } else if (byte != 0) {
    queue_.Push(byte);
  }
}

void KeyDecoder::FeedEscInSequence(int64_t nowMs) {
  if (pending_.size() == 1) {
    // Esc after a lone Esc: the first one stands for Alt with whatever
    // the second one starts. Of three, the first is a key of its own.
    if (afterEsc_) queue_.Push(keys::kEsc);
    pending_.assign(1, '\x1b');
    overLong_ = false;
    afterEsc_ = true;
  } else {
    // A broken sequence is dropped, with any Esc before it.
    ClearPending();
    pending_.push_back('\x1b');
  }
  escTime_ = nowMs;
}

void KeyDecoder::FeedMouseReport(uint8_t byte, int64_t nowMs) {
  // The button, column and row of an old-style report: any byte from 32
  // on, also above 127 for the columns past 95.
  if (byte < 0x20) {
    ClearPending();
    Feed(byte, nowMs);
    return;
  }
  pending_.push_back(static_cast<char>(byte));
  if (pending_.size() == 6) FinishMouseReport();
}

void KeyDecoder::FeedAfterLoneEsc(uint8_t byte) {
  if (byte == '[' || byte == 'O') {
    pending_.push_back(static_cast<char>(byte));
    return;
  }
  // Esc and any other character is Alt with a key: Alt+U, or else not a
  // key of the programs, dropped. After another Esc, that one was a key
  // of its own.
  if (afterEsc_) queue_.Push(keys::kEsc);
  ClearPending();
  if (byte == 'u' || byte == 'U') queue_.Push(keys::kAltU);
}

void KeyDecoder::FeedSequence(uint8_t byte, int64_t nowMs) {
  if (byte < 0x20 || byte > 0x7e) {
    // No sequence holds this byte: the broken sequence is dropped, and the
    // byte is a key of its own (Enter pressed at once, say).
    ClearPending();
    Feed(byte, nowMs);
    return;
  }
  if (pending_ == "\x1b[" && byte == 'M') {
    // An old-style mouse report: three bytes follow, whatever they are.
    pending_.push_back('M');
    mouseReport_ = true;
    return;
  }
  // Whatever grows past the longest key's sequence is noise; it is still
  // read up to its final byte, so that none of it comes out as characters.
  if (pending_.size() < kMaxSequence) {
    pending_.push_back(static_cast<char>(byte));
  } else {
    overLong_ = true;
  }
  if (pending_[1] == 'O') {
    // "Esc O" may carry a modifier digit before its final letter.
    if (byte >= '0' && byte <= '9') return;
    FinishSequence();
    return;
  }
  // Control sequence: parameters and intermediates until a final byte; the
  // Linux console's "Esc [ [" takes one more letter. rxvt ends its shifted
  // keys with "$", which elsewhere is an intermediate.
  if (pending_.size() == 3 && byte == '[') return;
  if ((byte >= 0x40 && byte <= 0x7e) || byte == '$') FinishSequence();
}

void KeyDecoder::FeedUtf8(uint8_t byte) {
  const bool continuation = IsUtf8Continuation(byte);
  if (!character_.empty() && !continuation) character_.clear();
  if (character_.empty()) {
    if (continuation) return;
    characterLength_ = Utf8SequenceLength(byte);
  }
  character_.push_back(static_cast<char>(byte));
  if (character_.size() < characterLength_) return;
  const Decoded decoded = DecodeUtf8(character_.data(), character_.size());
  if (decoded.code != kBadByte && decoded.length == character_.size()) {
    queue_.Push(static_cast<int>(decoded.code));
  }
  character_.clear();
}

void KeyDecoder::FeedPaste(uint8_t byte) {
  // The last bytes are held back for as long as they may still grow into
  // the end mark; a byte that can no longer be part of it is text.
  pasteTail_.push_back(static_cast<char>(byte));
  if (pasteTail_ == kPasteEnd) {
    queue_.PushPaste(std::move(paste_));
    paste_.clear();
    pasteTail_.clear();
    pasting_ = false;
    return;
  }
  size_t text = 0;
  while (!kPasteEnd.starts_with(std::string_view(pasteTail_).substr(text))) ++text;
  const size_t room = kMaxPaste - std::min(kMaxPaste, paste_.size());
  paste_.append(pasteTail_, 0, std::min(text, room));
  pasteTail_.erase(0, text);
}

void KeyDecoder::FinishSequence() {
  std::string_view body(pending_);
  int key = 0;
  if (overLong_) {
    key = 0;
  } else if (body[1] == '[') {
    if (body.substr(2) == kPasteStart) {
      if (afterEsc_) queue_.Push(keys::kEsc);
      ClearPending();
      pasting_ = true;
      return;
    }
    key = DecodeCsi(body.substr(2));
  } else if (body.size() == 3) {
    key = DecodeSs3(body[2]);
  }
  if (afterEsc_ && key != 0) {
    // The wheel reports its modifiers in its button number: an Esc before
    // it was pressed on its own.
    if (key == keys::kWheelUp || key == keys::kWheelDown) {
      queue_.Push(keys::kEsc);
    } else {
      key = WithAlt(key);
    }
  }
  if (key != 0) queue_.Push(key);
  ClearPending();
}

void KeyDecoder::FinishMouseReport() {
  const int key = WheelKey(static_cast<uint8_t>(pending_[3]) - 32);
  if (key != 0) {
    if (afterEsc_) queue_.Push(keys::kEsc);
    queue_.Push(key);
  }
  ClearPending();
}

void KeyDecoder::ClearPending() {
  pending_.clear();
  overLong_ = false;
  afterEsc_ = false;
  mouseReport_ = false;
}

void KeyDecoder::Tick(int64_t nowMs) {
  if (pending_.empty() || nowMs - escTime_ < kEscTimeoutMs) return;
  if (pending_.size() == 1) {
    if (afterEsc_) queue_.Push(keys::kEsc);
    queue_.Push(keys::kEsc);
  }
  // An unfinished sequence is dropped whole.
  ClearPending();
}

int64_t KeyDecoder::Deadline() const {
  return pending_.empty() ? -1 : escTime_ + kEscTimeoutMs;
}

std::vector<int> KeyDecoder::TakePastedKeys() {
  std::vector<int> pasted;
  const std::string text = queue_.TakePaste();
  for (size_t pos = 0; pos < text.size();) {
    const uint8_t byte = static_cast<uint8_t>(text[pos]);
    if (!utf8_ || byte < 0x80) {
      if (byte != 0) pasted.push_back(byte);
      ++pos;
      continue;
    }
    const Decoded decoded = DecodeUtf8(text.data() + pos, text.size() - pos);
    if (decoded.code != kBadByte) pasted.push_back(static_cast<int>(decoded.code));
    pos += decoded.length > 0 ? decoded.length : 1;
  }
  return pasted;
}

void KeyDecoder::DiscardKeys() {
  queue_.DropTypedKeys();
  character_.clear();
  if (pending_.size() == 1) ClearPending();
}

KeyDecoder::Stage KeyDecoder::stage() const {
  if (pasting_) return Stage::kPaste;
  if (pending_.empty()) return Stage::kIdle;
  if (pending_.size() == 1) return Stage::kEscape;
  return mouseReport_ ? Stage::kMouse : Stage::kSequence;
}
