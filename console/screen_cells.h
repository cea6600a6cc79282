#pragma once
// How characters go into the cells of the screen, for the writers of the
// screen (the cells themselves, the Unicode layout, the teletype): what a
// character of a Unicode text shows as, and the wide characters kept whole.

#include "console/text_screen.h"

// A cell about to be written over may be half of a wide character: the
// other half, which would be left alone, becomes a blank in its colours.
void ReleaseWideHalves(TextScreen& screen, int cell, int count = 1);

// How one character of a Unicode text shows.
struct Look {
  enum Kind { kGlyphByte, kCharacter, kMark, kNothing } kind;
  char32_t code;
  int width;
};

Look LookOf(char32_t code);
// Puts what the look shows into cells[0], and into cells[1] as well for a
// wide character.
void PutLook(Cell* cells, const Look& look, uint8_t attribute);
// A combining mark joins the character of the cell, up to kMarksPerCell.
void AddMark(Cell& cell, char32_t mark);
