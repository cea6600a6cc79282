#pragma once
// What terminals send for the keys without a character: the sequences that
// start with "Esc [" (CSI) and "Esc O" (SS3), the reports of the mouse
// wheel, and the marks around a paste, as PC key codes. The KeyDecoder's
// state machine gathers the bytes of a sequence and asks these what key
// it names; they look at nothing else.

#include <string_view>

// The start of a paste ("Esc [ 200 ~", after its "Esc ["): not a key; and
// the end of one.
constexpr std::string_view kPasteStart = "200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";

// Decodes "Esc [ params final" from the bytes after "Esc ["; 0 for a
// sequence that names no PC key.
int DecodeCsi(std::string_view body);
// Decodes "Esc O final" (keys in application mode).
int DecodeSs3(char final);
// The wheel, from the button number of a mouse report: 64 is a notch up,
// 65 a notch down, whatever Shift, Alt or Ctrl (4, 8, 16) add. Every other
// button, and the buttons let go, give 0.
int WheelKey(int button);
// A key sent with Esc in front of it, as many terminals send Alt: PgUp and
// PgDn give Ctrl+PgUp and Ctrl+PgDn, as Alt+PgUp and Alt+PgDn do in the
// other form; any other key with Alt has no PC code.
int WithAlt(int key);
