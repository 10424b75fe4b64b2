// SPDX-License-Identifier: MIT
// readNumber: one number read from a typed line.
// Order of the checks: the number, then its size (overflow), then its type
// suffix, then what is left over. A &H / &O / & form with more digits than
// fit in 32 bits is rejected without a message of its own.
#include "console/number_reader.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr char kBlank = ' ';
constexpr int kKeptDigits = 18;
constexpr long kExponentCap = 1000000;  // far beyond any double's range

// The line with a read position; characters past the end read as 0.
struct Cursor {
  std::string_view line;
  std::size_t pos = 0;

  char peek() const { return pos < line.size() ? line[pos] : '\0'; }
  char peekUpper() const {
    const char c = peek();
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
  }
  void skipBlanks() {
    while (pos < line.size() && line[pos] == kBlank) ++pos;
  }
  bool atEnd() const { return pos >= line.size(); }
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

NumberReading rejected(ReadMessage message = ReadMessage::None) {
  NumberReading r;
  r.message = message;
  return r;
}

NumberReading accepted(float value) {
  NumberReading r;
  r.accepted = true;
  r.value = value == 0.0f ? 0.0f : value;  // never a negative zero
  return r;
}

// Only blanks may follow the number and its suffix.
NumberReading finish(Cursor& in, float value) {
  in.skipBlanks();
  return in.atEnd() ? accepted(value) : rejected();
}

// The decimal value of the kept digits times 10^exponent, rounded to double
// and then to single precision (both ties to even). False on overflow.
bool roundDecimal(const std::string& kept, long exponent, float& out) {
  if (kept.empty()) {
    out = 0.0f;
    return true;
  }
  if (exponent > kExponentCap) exponent = kExponentCap;
  if (exponent < -kExponentCap) exponent = -kExponentCap;
  const std::string text = kept + "e" + std::to_string(exponent);
  const double d = std::strtod(text.c_str(), nullptr);  // correctly rounded
  // FLT_MAX plus half its last unit: from there on the float rounding is
  // infinite (the tie goes to the even side, which is infinity).
  constexpr double kFloatLimit = 0x1.ffffffp+127;
  if (!(d < kFloatLimit)) return false;
  out = static_cast<float>(d);
  return true;
}

// The range check of the % and & suffixes for a whole number written without
// point or exponent: the exact value of its digits must lie in [lo, hi].
bool wholeInRange(const std::string& kept, long droppedInt, bool negative,
                  std::int64_t lo, std::int64_t hi) {
  if (static_cast<long>(kept.size()) + droppedInt > 10) return false;  // beyond 32 bits anyway
  std::int64_t v = 0;
  for (char c : kept) v = v * 10 + (c - '0');
  for (long k = 0; k < droppedInt; ++k) v *= 10;
  if (negative) v = -v;
  return v >= lo && v <= hi;
}

NumberReading readDecimal(Cursor& in) {
  bool negative = false;
  in.skipBlanks();
  if (in.peek() == '+' || in.peek() == '-') {
    negative = in.peek() == '-';
    ++in.pos;
  }

  std::string kept;     // significant digits that count (at most 18)
  long scale = 0;       // value = kept x 10^(scale + exponent)
  long droppedInt = 0;  // dropped digits before the point
  bool sawDigit = false, sawPoint = false, sawExponent = false;
  for (;;) {
    in.skipBlanks();
    const char c = in.peek();
    if (isDigit(c)) {
      ++in.pos;
      sawDigit = true;
      if (kept.empty() && c == '0') {
        if (sawPoint) --scale;  // a leading zero after the point
      } else if (kept.size() < kKeptDigits) {
        kept += c;
        if (sawPoint) --scale;
      } else if (!sawPoint) {
        ++scale;  // dropped, but still counts for the size
        ++droppedInt;
      }
    } else if (c == '.') {
      if (!sawPoint) {
        sawPoint = true;
        ++in.pos;
        continue;
      }
      if (!sawDigit) ++in.pos;  // a second point ends the number
      break;
    } else {
      const char u = in.peekUpper();
      if (u == 'E' || u == 'D') {
        ++in.pos;
        sawExponent = true;
      }
      break;
    }
  }

  long exponent = 0;
  if (sawExponent) {
    bool expNegative = false;
    in.skipBlanks();
    if (in.peek() == '+' || in.peek() == '-') {
      expNegative = in.peek() == '-';
      ++in.pos;
    }
    for (;;) {
      in.skipBlanks();
      if (!isDigit(in.peek())) break;
      exponent = exponent * 10 + (in.peek() - '0');
      if (exponent > kExponentCap) exponent = kExponentCap;
      ++in.pos;
    }
    if (expNegative) exponent = -exponent;
  }

  float value = 0.0f;
  if (!roundDecimal(kept, scale + exponent, value))
    return rejected(ReadMessage::Overflow);
  if (negative) value = -value;

  in.skipBlanks();
  const char suffix = in.peek();
  const bool whole = sawDigit && !sawPoint && !sawExponent;
  if (suffix == '%' || suffix == '&') {
    const bool fits =
        suffix == '%'
            ? wholeInRange(kept, droppedInt, negative, -32768, 32767)
            : wholeInRange(kept, droppedInt, negative, INT32_MIN, INT32_MAX);
    if (!whole || !fits) return rejected(ReadMessage::TypeMismatch);
    ++in.pos;
  } else if (suffix == '!' || suffix == '#') {
    ++in.pos;
  }
  return finish(in, value);
}

int digitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  return v < base ? v : -1;
}

// After the "&": &H hexadecimal, &O octal, & followed by anything else octal.
NumberReading readBased(Cursor& in) {
  int base = 8;
  const char prefix = in.peekUpper();
  if (prefix == 'H') base = 16;
  if (prefix == 'H' || prefix == 'O') ++in.pos;

  bool negative = false;
  if (in.peek() == '+' || in.peek() == '-') {
    negative = in.peek() == '-';
    ++in.pos;
  }
  std::uint64_t digits = 0;
  for (int d; (d = digitValue(in.peek(), base)) >= 0; ++in.pos) {
    digits = digits * base + d;
    if (digits > 0xFFFFFFFFu) return rejected();  // more than 32 bits
  }
  const std::int64_t result =
      negative ? -static_cast<std::int64_t>(digits) : std::int64_t(digits);

  const char suffix = in.peek();
  if (suffix == '%' && (result < -32768 || result > 65535))
    return rejected(ReadMessage::TypeMismatch);
  if (suffix == '&' && (result < INT32_MIN || result > INT32_MAX))
    return rejected(ReadMessage::TypeMismatch);
  if (suffix == '%' || suffix == '&' || suffix == '!' || suffix == '#')
    ++in.pos;

  std::int32_t number;
  if (result >= 0 && result <= 0xFFFF && suffix != '&')
    number = static_cast<std::int16_t>(static_cast<std::uint16_t>(result));
  else
    number = static_cast<std::int32_t>(static_cast<std::uint32_t>(result));
  return finish(in, static_cast<float>(number));
}

}  // namespace

NumberReading readNumber(std::string_view line) {
  Cursor in{line};
  in.skipBlanks();
  if (in.peek() == '&') {
    ++in.pos;
    return readBased(in);
  }
  return readDecimal(in);
}
