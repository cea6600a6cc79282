#pragma once
// Turns the bytes a terminal sends for keys into PC key codes: a character
// key gives its code, a key without a character gives minus its PC scan
// code. Pure: it is fed bytes and the time, so it can be tested byte by byte.

#include <cstdint>
#include <deque>
#include <string>

// Key codes of the keys without a character (minus the PC scan code).
namespace keys {
constexpr int kEnter = 13;
constexpr int kEsc = 27;
constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kF1 = -59;  // F1..F10 are -59..-68
constexpr int kHome = -71;
constexpr int kUp = -72;
constexpr int kPgUp = -73;
constexpr int kLeft = -75;
constexpr int kRight = -77;
constexpr int kEnd = -79;
constexpr int kDown = -80;
constexpr int kPgDn = -81;
constexpr int kIns = -82;
constexpr int kDel = -83;
constexpr int kCtrlPgDn = -118;
constexpr int kCtrlPgUp = -132;
}  // namespace keys

class KeyDecoder {
 public:
  // How long a lone Esc waits for the rest of a sequence.
  static constexpr int64_t kEscTimeoutMs = 50;

  // A terminal that speaks UTF-8 sends a typed character above ASCII as
  // its UTF-8 bytes: they make one key, the character's Unicode code;
  // bytes that make no character are dropped. Otherwise every byte is a
  // key of its own.
  explicit KeyDecoder(bool utf8 = false) : utf8_(utf8) {}

  // One byte from the terminal, read at nowMs.
  void Feed(uint8_t byte, int64_t nowMs);
  // No byte came up to nowMs: an Esc left waiting past its time becomes a
  // key of its own.
  void Tick(int64_t nowMs);
  // The time at which Tick should be called, or -1 when nothing waits.
  int64_t Deadline() const;

  bool HasKey() const { return !keys_.empty(); }
  int TakeKey();
  // Forgets the keys decoded so far and any sequence in progress.
  void Reset();

 private:
  void FinishSequence();
  // A byte of 128 or more from a UTF-8 terminal.
  void FeedUtf8(uint8_t byte);

  bool utf8_;
  std::string character_;  // a UTF-8 character in progress
  size_t characterLength_ = 0;
  std::deque<int> keys_;
  std::string pending_;    // an escape sequence in progress, starting with Esc
  bool overLong_ = false;  // pending_ grew too long to name a key
  int64_t escTime_ = 0;
};
