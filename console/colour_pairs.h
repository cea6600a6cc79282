#pragma once
// The PC's attribute bytes as curses attributes and colour pairs, for the
// terminal. PC attributes: low nibble the character colour, bits 4-6 the
// colour behind it, bit 7 blink.

#include <array>
#include <cstdint>

#include "console/curses_api.h"
#include "console/text_screen.h"

class ColourPairs {
 public:
  // NO_COLOR: the screen is drawn in the terminal's own colours.
  explicit ColourPairs(bool noColour) : noColour_(noColour) {}

  // Once curses has started: learns what colours the terminal has.
  void Start();

  // The curses attributes and colour pair of a PC attribute byte.
  void Look(uint8_t attribute, attr_t* attrs, short* pair);
  // The look of a lit cell of that attribute, in place of Look's: an
  // occurrence in reverse video of its own colours, the found one in black
  // on yellow and bold; without colours, reverse and bold reverse.
  void Lit(Light light, uint8_t attribute, attr_t* attrs, short* pair);

 private:
  static attr_t PlainLook(int foreground, int background, bool blink);
  short PairFor(int foreground, int background);

  bool noColour_;
  bool hasColour_ = false;
  bool sixteen_ = false;
  std::array<std::array<short, 8>, 16> pairs_{};
  short nextPair_ = 1;
};
