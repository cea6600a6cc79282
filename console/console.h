#pragma once
// The console: the screen, the keyboard, the clock, the files and the
// standard streams of one program, in one struct passed by reference.

#include <cstdint>
#include <string>
#include <vector>

#include "console/standard_io.h"
#include "console/text_screen.h"
#include "files/arriving_text.h"
#include "files/file_primitives.h"
#include "text/text_encoding.h"

// The rows and columns of the terminal's window.
struct TerminalSize {
  int rows = kScreenRows;
  int columns = kScreenColumns;
};

// What stands behind the screen and the keyboard: the real terminal, or a
// script in tests.
class Terminal {
 public:
  virtual ~Terminal() = default;
  // Shows the screen as it is now.
  virtual void Present(const TextScreen& screen) = 0;
  // Waits for the next key and returns its PC key code.
  virtual int WaitKey(const TextScreen& screen) = 0;
  // Waits for a key as WaitKey does, taking in meanwhile whatever of the
  // text arrives; with wakeOnText the wait also ends, with
  // keys::kTextArrived, as soon as some of it did.
  virtual int WaitKeyOrText(const TextScreen& screen, ArrivingText&, bool) {
    return WaitKey(screen);
  }
  // The wait of a program's command loop or prompt: WaitKeyOrText when
  // text is arriving, else WaitKey; a terminal whose screen follows the
  // window also ends it with keys::kResized once the window's size has
  // changed.
  virtual int WaitCommandKey(const TextScreen& screen, ArrivingText* text, bool wakeOnText) {
    return text != nullptr ? WaitKeyOrText(screen, *text, wakeOnText) : WaitKey(screen);
  }
  // Once a wait gave keys::kPaste: the characters pasted, as keys.
  virtual std::vector<int> PastedKeys() { return {}; }
  // The rows of the screen that the terminal shows: all 25, or 24 on a
  // terminal of 24 rows, which leaves one row out.
  virtual int VisibleRows() const { return kScreenRows; }
  // The size of the window as it is now.
  virtual TerminalSize WindowSize() const { return {VisibleRows(), kScreenColumns}; }
  // From now on the mouse wheel gives keys (keys::kWheelUp, kWheelDown);
  // until then the terminal's own use of the mouse, selecting text, stays.
  virtual void UseMouseWheel() {}
  // What the terminal shows may have been spoilt behind the program's back
  // (a background job wrote to it, say): the next frame is drawn whole,
  // every cell, instead of only what changed.
  virtual void RedrawWhole() {}
  // Throws away the keys typed ahead (FlushKeyboard); every other wait
  // keeps them.
  virtual void DiscardTypeAhead() = 0;
  // Waits, showing the screen meanwhile.
  virtual void Pause(const TextScreen& screen, int milliseconds) = 0;
  virtual void Bell() = 0;
  // The keys of characters above ASCII are their Unicode codes (the
  // terminal speaks UTF-8), not bytes.
  virtual bool KeysAreUnicode() const { return false; }
};

struct Console {
  TextScreen screen;
  // Null when there is no terminal: the screen is kept but never shown.
  Terminal* terminal = nullptr;
  // The text still arriving on standard input, which the key waits take
  // in; null for a text read from a file.
  ArrivingText* arrivingText = nullptr;
  FilePrimitives files;
  StandardIo io;
  // The encoding of the text the program reads: what it writes to
  // standard output on the screen, and what typed characters become.
  EncodingKind textEncoding = EncodingKind::kCp437;
  // When the screen was last pushed out for a progress mark.
  int64_t lastProgressMs = 0;
  // The program's name as its messages on standard error begin: "folio".
  std::string command;
  // With keepOutput, what the program writes to standard output on the
  // screen is also kept, to be written on the terminal's normal screen
  // when it is given back: page lists must outlast the run.
  bool keepOutput = false;
  std::string keptOutput;
};

// A way out of the program that does not return: it unwinds to main, which
// restores the terminal and ends with the code, then writes errorText
// (whole lines ending in LF, or nothing) to standard error, so that it
// comes after whatever the terminal is left showing.
struct ProgramExit {
  int code;
  std::string errorText = {};
};

// One clock tick, 1/18.2 s.
constexpr int kTickMicroseconds = 54925;

// The next key: one typed ahead, in the order the keys came, or else the
// first one that comes. No key is passed over for coming fast (a burst
// over ssh, a page number and Enter sent at once); only FlushKeyboard drops
// keys. A paste comes as keys::kPaste, with its characters in PastedKeys.
int ReadKey(Console& console);
// As ReadKey, for a command loop whose text may still be arriving: the
// wait also ends with keys::kTextArrived when some of it did, and, for a
// program that follows the window, with keys::kResized.
int ReadKeyOrText(Console& console);
// As ReadKey, for a prompt that redraws itself when the window changes:
// for a program that follows the window the wait also ends with
// keys::kResized.
int ReadKeyOrResize(Console& console);
// The characters of the paste that the last wait gave as keys::kPaste.
std::vector<int> PastedKeys(Console& console);
// The rows of the screen that the terminal shows: 25, or 24 (or all of a
// larger window, for a program that follows it).
int VisibleRows(const Console& console);
// The terminal's window; 80 x 25 without a terminal.
TerminalSize WindowSize(const Console& console);
// Drops the keys typed ahead, for a question that keys typed before it
// must not answer (the save offer, "Any key" after a failed save): the
// answer is a key pressed once the question shows. A paste stays.
void FlushKeyboard(Console& console);
// Returns after count clock ticks; 0 or less returns at once.
void WaitTicks(Console& console, int count);
// Rings the bell and waits duration ticks; a frequency below 37 does nothing.
void Tone(Console& console, int frequency, int duration);
// What a key typed into a text field gives: the bytes of its character in
// the encoding of the text, so that it can be compared with the text.
enum class Typed {
  kNotACharacter,  // a control or a key without a character
  kRefused,        // a character that the text's encoding does not have
  kCharacter,
};
Typed TypedCharacter(const Console& console, int key, std::string& bytes);

// Milliseconds on a clock that never goes back, for timeouts and throttles.
int64_t NowMs();
// A message or the spinner was written: show it, at most every few
// milliseconds, so long work shows its progress without slowing down.
void ShowProgress(Console& console);
