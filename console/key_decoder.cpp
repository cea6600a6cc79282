#include "console/key_decoder.h"

#include <string_view>
#include <vector>

#include "console/unicode.h"

namespace {

// Longer than any key's sequence: whatever grows past it is noise.
constexpr size_t kMaxSequence = 16;

// The function keys F1..F10 as the numbers of "Esc [ n ~".
int FunctionKeyForNumber(int n) {
  static constexpr int kNumbers[10] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21};
  for (int i = 0; i < 10; ++i) {
    if (kNumbers[i] == n) return keys::kF1 - i;
  }
  return 0;
}

// The keys that both "Esc [" and "Esc O" end with a letter.
int LetterKey(char final) {
  switch (final) {
    case 'A':
      return keys::kUp;
    case 'B':
      return keys::kDown;
    case 'C':
      return keys::kRight;
    case 'D':
      return keys::kLeft;
    case 'H':
      return keys::kHome;
    case 'F':
      return keys::kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return keys::kF1 - (final - 'P');
    default:
      return 0;
  }
}

// Decodes "Esc [ params final"; 0 for a sequence that names no PC key.
int DecodeCsi(std::string_view body) {
  // The Linux console sends F1..F5 as "Esc [ [ A" to "Esc [ [ E".
  if (body.size() == 2 && body[0] == '[' && body[1] >= 'A' && body[1] <= 'E') {
    return keys::kF1 - (body[1] - 'A');
  }
  char final = body.back();
  std::vector<int> params;
  int value = -1;
  for (char c : body.substr(0, body.size() - 1)) {
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value * 10) + (c - '0');
      if (value > 1000) return 0;
    } else if (c == ';') {
      params.push_back(value < 0 ? 1 : value);
      value = -1;
    } else {
      return 0;
    }
  }
  if (value >= 0 || !params.empty()) params.push_back(value < 0 ? 1 : value);
  int modifier = params.size() >= 2 ? params[1] : 1;
  if (params.size() > 2) return 0;

  // rxvt ends PgUp and PgDn with "^" when Ctrl is held.
  if (final == '^' && modifier == 1 && params.size() == 1) {
    if (params[0] == 5) return keys::kCtrlPgUp;
    if (params[0] == 6) return keys::kCtrlPgDn;
    return 0;
  }
  if (final == '~') {
    if (params.empty()) return 0;
    int n = params[0];
    // Ctrl (5) and Alt (3) with PgUp or PgDn: many desktop terminals keep
    // Ctrl+PgUp/PgDn for their tabs, so Alt stands in.
    if (n == 5 && (modifier == 5 || modifier == 3)) return keys::kCtrlPgUp;
    if (n == 6 && (modifier == 5 || modifier == 3)) return keys::kCtrlPgDn;
    if (modifier != 1) return 0;
    switch (n) {
      case 1:
      case 7:
        return keys::kHome;
      case 2:
        return keys::kIns;
      case 3:
        return keys::kDel;
      case 4:
      case 8:
        return keys::kEnd;
      case 5:
        return keys::kPgUp;
      case 6:
        return keys::kPgDn;
      default:
        return FunctionKeyForNumber(n);
    }
  }
  if (modifier != 1 || (!params.empty() && params[0] != 1)) return 0;
  return LetterKey(final);
}

// Decodes "Esc O final" (keys in application mode).
int DecodeSs3(char final) {
  return final == 'M' ? keys::kEnter : LetterKey(final);
}

}  // namespace

void KeyDecoder::Feed(uint8_t byte, int64_t nowMs) {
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
    if (byte == 0x1b) {
      pending_.push_back('\x1b');
      escTime_ = nowMs;
    } else if (byte == 0x7f) {
      keys_.push_back(keys::kBackspace);  // the terminal's Backspace
    } else if (byte != 0) {
      keys_.push_back(byte);
    }
    return;
  }

  if (byte == 0x1b) {
    // A second Esc: a lone Esc ends, or a broken sequence is dropped.
    if (pending_.size() == 1) keys_.push_back(keys::kEsc);
    pending_.assign(1, '\x1b');
    overLong_ = false;
    escTime_ = nowMs;
    return;
  }
  if (pending_.size() == 1) {
    // Esc and any other character is Alt with a key: not a PC key, dropped.
    if (byte == '[' || byte == 'O') {
      pending_.push_back(static_cast<char>(byte));
    } else {
      pending_.clear();
    }
    return;
  }
  if (byte < 0x20 || byte > 0x7e) {
    // No sequence holds this byte: the broken sequence is dropped, and the
    // byte is a key of its own (Enter pressed at once, say).
    pending_.clear();
    overLong_ = false;
    Feed(byte, nowMs);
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
  const bool continuation = (byte & 0xC0) == 0x80;
  if (!character_.empty() && !continuation) character_.clear();
  if (character_.empty()) {
    if (continuation) return;
    characterLength_ = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
  }
  character_.push_back(static_cast<char>(byte));
  if (character_.size() < characterLength_) return;
  const Decoded decoded = DecodeUtf8(character_.data(), character_.size());
  if (decoded.code != kBadByte && decoded.length == character_.size()) {
    keys_.push_back(static_cast<int>(decoded.code));
  }
  character_.clear();
}

void KeyDecoder::FinishSequence() {
  std::string_view body(pending_);
  int key = 0;
  if (overLong_) {
    key = 0;
  } else if (body[1] == '[') {
    key = DecodeCsi(body.substr(2));
  } else if (body.size() == 3) {
    key = DecodeSs3(body[2]);
  }
  if (key != 0) keys_.push_back(key);
  pending_.clear();
  overLong_ = false;
}

void KeyDecoder::Tick(int64_t nowMs) {
  if (pending_.empty() || nowMs - escTime_ < kEscTimeoutMs) return;
  if (pending_.size() == 1) keys_.push_back(keys::kEsc);
  // An unfinished sequence is dropped whole.
  pending_.clear();
  overLong_ = false;
}

int64_t KeyDecoder::Deadline() const {
  return pending_.empty() ? -1 : escTime_ + kEscTimeoutMs;
}

int KeyDecoder::TakeKey() {
  int key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyDecoder::Reset() {
  keys_.clear();
  character_.clear();
  pending_.clear();
  overLong_ = false;
}
