// SPDX-License-Identifier: MIT
// formatNumber: the console's text of a single-precision
// number, rounded half-up at the eighth significant digit of its exact value.
#include "console/number_format.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The first eight significant digits of the exact value of `magnitude`
// (finite, above zero), truncated, and the decimal exponent of the first:
// magnitude = d1.d2d3...d8... x 10^exponent.
void leadingDigits(double magnitude, char digits[8], int& exponent) {
  // glibc's printf is exact; a single-precision value has at most 112
  // significant digits, so 120 after the point leave nothing to round.
  char text[160];
  std::snprintf(text, sizeof text, "%.120e", magnitude);
  digits[0] = text[0];
  for (int k = 1; k < 8; ++k) digits[k] = text[k + 1];  // skip the point
  const char* e = text + 122;                           // at the 'e'
  exponent = std::atoi(e + 1);
}

std::string twoDigits(int v) {
  return std::string(1, char('0' + v / 10)) + char('0' + v % 10);
}

}  // namespace

std::string formatNumber(float value) {
  if (std::isnan(value)) return " NAN";
  std::string text = value < 0.0f ? "-" : " ";
  if (std::isinf(value)) return text + "INF";
  const double magnitude = std::fabs(static_cast<double>(value));
  if (magnitude == 0.0) return " 0";

  char digits[8];
  int lead = 0;
  leadingDigits(magnitude, digits, lead);

  // Keep seven digits; the eighth decides, an exact half rounds up.
  std::int32_t kept = 0;
  for (int k = 0; k < 7; ++k) kept = kept * 10 + (digits[k] - '0');
  if (digits[7] >= '5') ++kept;
  int e = lead - 6;  // value = kept x 10^e
  if (kept == 10000000) {  // the carry ran through the nines
    kept = 1000000;
    ++e;
  }
  while (kept % 10 == 0) {
    kept /= 10;
    ++e;
  }
  const std::string d = std::to_string(kept);
  const int n = static_cast<int>(d.size());

  if (std::abs(e) <= 7 && n + e <= 7) {
    if (e >= 0) return text + d + std::string(e, '0');
    if (n + e > 0) return text + d.substr(0, n + e) + "." + d.substr(n + e);
    return text + "." + std::string(-(n + e), '0') + d;
  }
  // Appended in place: a temporary "." + d.substr(1) costs one more copy, and
  // g++ 12 at -O3 takes that insert at the front for an overlapping memcpy.
  text += d[0];
  if (n > 1) {
    text += '.';
    text.append(d, 1);
  }
  const int shown = e + n - 1;
  return text + (shown < 0 ? "E-" : "E+") + twoDigits(std::abs(shown));
}
