#pragma once
// How a run of consecutive pages is written: "10-12" in full, or with the
// second number shortened as the Chicago Manual of Style abbreviates
// inclusive numbers (101-8, 321-28, 1496-500), and with a hyphen or an en
// dash between the two.

#include <cstdint>
#include <string>
#include <string_view>

#include "text/text_encoding.h"

enum class RangeForm : uint8_t { kFull, kChicago };

struct RangeStyle {
  RangeForm form = RangeForm::kFull;
  // What stands between the two numbers: a hyphen, or the en dash of the
  // output's encoding (EnDash).
  std::string dash = "-";
};

// How many of the last digits of the second number the Chicago style keeps
// for the run first to last (first < last): all of them below 100 and
// after a multiple of 100; after 101 to 109 of a hundred only the digits
// that change; after 110 to 199 of a hundred at least two, and more where
// more change.
int ChicagoDigitsKept(int64_t first, int64_t last);

// Appends the run as the style writes it; a run of one page is the page.
void AppendRange(std::string& out, int64_t first, int64_t last, const RangeStyle& style);

// The en dash in a text of the encoding: U+2013 in UTF-8. CP437 and
// Latin-1 have no en dash, so a text in them keeps the hyphen; a hyphen
// stays readable in every viewer, where a byte of another code page would
// not.
std::string EnDash(EncodingKind encoding);
