#include "console/colour_pairs.h"

namespace {

// The PC numbers its colours blue-green-red, curses red-green-blue, so the
// three low bits are turned round.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
constexpr int kPcLightGrey = 7;
constexpr int kPcBlack = 0;
constexpr int kPcYellow = 6;  // the PC's brown, which terminals show as yellow

}  // namespace

void ColourPairs::Start() {
  if (noColour_) return;
  hasColour_ = has_colors();
  if (!hasColour_) return;
  start_color();
  // Pair 0 stands for the PC's light grey on black, so a terminal with only
  // 64 pairs (tmux as "screen") still has one for each of the 64 pairs of
  // eight colours.
  assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  // All 16 character colours need 128 pairs; with fewer, or with only 8
  // colours, the bright ones are the dark ones in bold.
  sixteen_ = COLORS >= 16 && COLOR_PAIRS >= 128;
  for (auto& row : pairs_) row.fill(-1);
  pairs_[kPcLightGrey][kPcBlack] = 0;
  nextPair_ = 1;
}

void ColourPairs::Look(uint8_t attribute, attr_t* attrs, short* pair) {
  int foreground = attribute & 0x0F;
  int background = (attribute >> 4) & 0x07;
  *attrs = (attribute & 0x80) ? A_BLINK : A_NORMAL;
  *pair = 0;
  if (noColour_) {
    *attrs = PlainLook(foreground, background, (attribute & 0x80) != 0);
    return;
  }
  if (!hasColour_) {
    // Without colour, a coloured background shows as reverse video.
    if (background != kPcBlack) *attrs |= A_REVERSE;
    if (foreground >= 8) *attrs |= A_BOLD;
    return;
  }
  if (foreground >= 8 && !sixteen_) {
    *attrs |= A_BOLD;
    foreground -= 8;
  }
  *pair = PairFor(foreground, background);
}

void ColourPairs::Lit(Light light, uint8_t attribute, attr_t* attrs, short* pair) {
  if (noColour_ || !hasColour_) {
    *pair = 0;
    *attrs = light == Light::kFound ? (A_BOLD | A_REVERSE) : A_REVERSE;
    return;
  }
  if (light == Light::kFound) {
    *attrs = A_BOLD;
    *pair = PairFor(kPcBlack, kPcYellow);
    return;
  }
  Look(attribute, attrs, pair);
  *attrs |= A_REVERSE;
}

// Without colours the text is plain and what the colours set apart stands
// out by brightness and reverse video: a bright character on a coloured
// ground (the found line) bold and reverse, a bright one on black (the
// status line) reverse, blinking (the closing notice) bold.
attr_t ColourPairs::PlainLook(int foreground, int background, bool blink) {
  if (blink) return A_BOLD;
  if (foreground < 8) return A_NORMAL;
  return background != kPcBlack ? (A_BOLD | A_REVERSE) : A_REVERSE;
}

short ColourPairs::PairFor(int foreground, int background) {
  short& pair = pairs_[foreground][background];
  if (pair >= 0) return pair;
  // A terminal with fewer pairs than colours shows the rest as pair 0.
  if (nextPair_ >= COLOR_PAIRS) return 0;
  short colour = kCursesColour[foreground & 7];
  if (foreground >= 8) colour = static_cast<short>(colour + 8);
  init_pair(nextPair_, colour, kCursesColour[background]);
  pair = nextPair_++;
  return pair;
}
