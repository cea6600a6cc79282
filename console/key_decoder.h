#pragma once
// Turns the bytes a terminal sends for keys into PC key codes: a character
// key gives its code, a key without a character gives minus its PC scan
// code. Pure: it is fed bytes and the time, so it can be tested byte by byte.

#include <cstdint>
#include <string>
#include <vector>

#include "console/key_queue.h"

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
// Alt+U, the one letter with Alt that has a command (Folio's lighting of
// the scan text); the others are dropped.
constexpr int kAltU = -22;
// Codes the PC keyboard never gave, below all of its scan codes: a notch
// of the mouse wheel (reported only once the program asks for it), and a
// piece of text pasted whole, whose characters TakePastedKeys gives.
constexpr int kWheelUp = -201;
constexpr int kWheelDown = -202;
constexpr int kPaste = -210;
// Not a key: a wait for a key that ended because more of the text arrived
// on standard input, so that the screen can show it.
constexpr int kTextArrived = -220;
// Not a key either: the window changed its size, for a program whose screen
// follows it.
constexpr int kResized = -221;
}  // namespace keys

class KeyDecoder {
 public:
  // How long a lone Esc waits for the rest of a sequence.
  static constexpr int64_t kEscTimeoutMs = 50;
  // The most bytes of one paste that are kept: far more than any field
  // holds. The rest is read and dropped.
  static constexpr size_t kMaxPaste = 4096;

  // Where the decoder stands between two bytes.
  enum class Stage {
    kIdle,      // every byte starts something new
    kEscape,    // a lone Esc waits for what follows it
    kSequence,  // an escape sequence is under way
    kMouse,     // the three bytes of an old-style mouse report are awaited
    kPaste,     // a paste is under way: bytes up to its end mark are text
  };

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

  // Every key decoded waits in the queue, in the order its bytes came,
  // until it is taken.
  bool HasKey() const { return !queue_.Empty(); }
  int TakeKey() { return queue_.Take(); }
  // Once TakeKey has given kPaste: the characters pasted, as the keys that
  // typing them would give (Unicode codes from a UTF-8 terminal, else
  // bytes), line ends and tabs included.
  std::vector<int> TakePastedKeys();
  // Forgets the keys typed ahead, for FlushKeyboard: every key decoded so
  // far except the pastes, a lone Esc waiting and a character in progress.
  // A paste or an escape sequence under way is kept, so that none of its
  // bytes come out as characters when the rest arrives.
  void DiscardKeys();

  Stage stage() const;
  // The Esc that waits follows another Esc at once: what comes next is a
  // key with Alt, or that first Esc was a key of its own.
  bool AfterEsc() const { return afterEsc_; }

 private:
  void FinishSequence();
  void FinishMouseReport();
  void ClearPending();
  // Feed's steps, by what the decoder holds when the byte comes: nothing,
  // a sequence that an Esc breaks, an old-style mouse report, a lone Esc,
  // or a sequence under way.
  void FeedIdle(uint8_t byte, int64_t nowMs);
  void FeedEscInSequence(int64_t nowMs);
  void FeedMouseReport(uint8_t byte, int64_t nowMs);
  void FeedAfterLoneEsc(uint8_t byte);
  void FeedSequence(uint8_t byte, int64_t nowMs);
  // A byte of 128 or more from a UTF-8 terminal.
  void FeedUtf8(uint8_t byte);
  void FeedPaste(uint8_t byte);

  bool utf8_;
  std::string character_;  // a UTF-8 character in progress
  size_t characterLength_ = 0;
  KeyQueue queue_;
  std::string pending_;       // an escape sequence in progress, starting with Esc
  bool overLong_ = false;     // pending_ grew too long to name a key
  bool afterEsc_ = false;     // an Esc came just before the one in pending_
  bool mouseReport_ = false;  // pending_ is "Esc [ M" and its report bytes
  int64_t escTime_ = 0;
  // A paste: its text so far, and its last bytes, which may be its end.
  bool pasting_ = false;
  std::string paste_;
  std::string pasteTail_;
};
