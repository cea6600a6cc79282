// Page runs to a style: the numbers in full or abbreviated, and the dash.

#include "indexer/page_ranges.h"

#include <charconv>

namespace {

// Writes a run of pages as its first number, the dash and as much of the second number as the
// style asks for. AppendRange takes the count from ChicagoDigitsKept and keeps that many digits at
// the right end, asking only once it knows that last is greater than first.
std::string Digits(int64_t number) {
  char digits[24];
  char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  return {digits, static_cast<size_t>(end - digits)};
}

}  // namespace

int ChicagoDigitsKept(int64_t first, int64_t last) {
  const std::string a = Digits(first);
  const std::string b = Digits(last);
  const int all = static_cast<int>(b.size());
  const int64_t inHundred = first % 100;
  if (first < 100 || inHundred == 0 || a.size() != b.size()) return all;
  // The digits from the first one that changes.
  size_t same = 0;
  while (same < a.size() && a[same] == b[same]) ++same;
  const int changed = all - static_cast<int>(same);
  if (inHundred < 10) return changed;
  // 321 to 328 changes one digit but keeps two, 28; 1496 to 1500 changes three and keeps 500.
  return changed < 2 ? 2 : changed;
}

void AppendRange(std::string& out, int64_t first, int64_t last, const RangeStyle& style) {
  out += Digits(first);
  if (last <= first) return;
  out += style.dash;
  const std::string second = Digits(last);
  if (style.form == RangeForm::kFull) {
    out += second;
    return;
  }
  const size_t kept = static_cast<size_t>(ChicagoDigitsKept(first, last));
  out.append(second, second.size() - kept, kept);
}

std::string EnDash(EncodingKind encoding) {
  return encoding == EncodingKind::kUtf8 ? "\u2013" : "-";
}
