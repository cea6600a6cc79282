#include "console/key_sequences.h"

#include <vector>

#include "console/key_decoder.h"

namespace {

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

}  // namespace

int WheelKey(int button) {
  switch (button & ~(4 | 8 | 16)) {
    case 64:
      return keys::kWheelUp;
    case 65:
      return keys::kWheelDown;
    default:
      return 0;
  }
}

namespace {

// "Esc [ < button ; column ; row M" (or m when a button is let go).
int DecodeMouseReport(std::string_view body) {
  if (body.back() != 'M') return 0;
  int button = 0;
  for (char c : body.substr(1)) {
    if (c < '0' || c > '9') break;
    button = button * 10 + (c - '0');
    if (button > 1000) return 0;
  }
  return WheelKey(button);
}

// The numbers before a sequence's final byte, separated by ';', an empty
// one standing for 1; false for any other byte or a number past 1000.
bool ParseCsiParameters(std::string_view text, std::vector<int>& params) {
  int value = -1;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value * 10) + (c - '0');
      if (value > 1000) return false;
    } else if (c == ';') {
      params.push_back(value < 0 ? 1 : value);
      value = -1;
    } else {
      return false;
    }
  }
  if (value >= 0 || !params.empty()) params.push_back(value < 0 ? 1 : value);
  return true;
}

// The key of a sequence "Esc [ n ; modifier ~".
int TildeKey(int n, int modifier) {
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

}  // namespace

int DecodeCsi(std::string_view body) {
  if (body.front() == '<') return DecodeMouseReport(body);
  // The Linux console sends F1..F5 as "Esc [ [ A" to "Esc [ [ E".
  if (body.size() == 2 && body[0] == '[' && body[1] >= 'A' && body[1] <= 'E') {
    return keys::kF1 - (body[1] - 'A');
  }
  char final = body.back();
  std::vector<int> params;
  if (!ParseCsiParameters(body.substr(0, body.size() - 1), params)) return 0;
  int modifier = params.size() >= 2 ? params[1] : 1;
  if (params.size() > 2) return 0;

  // rxvt ends PgUp and PgDn with "^" when Ctrl is held.
  if (final == '^' && modifier == 1 && params.size() == 1) {
    if (params[0] == 5) return keys::kCtrlPgUp;
    if (params[0] == 6) return keys::kCtrlPgDn;
    return 0;
  }
  if (final == '~') return params.empty() ? 0 : TildeKey(params[0], modifier);
  if (modifier != 1 || (!params.empty() && params[0] != 1)) return 0;
  return LetterKey(final);
}

int DecodeSs3(char final) {
  return final == 'M' ? keys::kEnter : LetterKey(final);
}

int WithAlt(int key) {
  switch (key) {
    case keys::kPgUp:
    case keys::kCtrlPgUp:
      return keys::kCtrlPgUp;
    case keys::kPgDn:
    case keys::kCtrlPgDn:
      return keys::kCtrlPgDn;
    default:
      return 0;
  }
}
