// SPDX-License-Identifier: MIT
// Fuzz target for readNumber: any typed line, up to the 255 characters a
// line can hold. Besides surviving every line, the reading must keep the
// promises the questions rely on: an accepted value is finite and never a
// negative zero, a rejection carries one of the known messages, blanks
// around the number and the case of its letters change nothing, and plain
// decimal and &H forms read back the value they spell.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "console/line_editor.h"
#include "console/number_reader.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view line) {
  std::fprintf(stderr, "number_reader_fuzz: %s\nline (%zu bytes):", what, line.size());
  for (unsigned char c : line) std::fprintf(stderr, " %02X", c);
  std::fprintf(stderr, "\n");
  std::abort();
}

bool sameReading(const NumberReading& a, const NumberReading& b) {
  if (a.accepted != b.accepted) return false;
  if (a.accepted) return std::memcmp(&a.value, &b.value, sizeof a.value) == 0;
  return a.message == b.message;
}

void checkInvariants(const NumberReading& r, std::string_view line) {
  if (r.accepted) {
    if (!std::isfinite(r.value)) fail("accepted value is not finite", line);
    if (r.value == 0.0f && std::signbit(r.value)) fail("accepted value is a negative zero", line);
  } else {
    switch (r.message) {
      case ReadMessage::None:
      case ReadMessage::Overflow:
      case ReadMessage::TypeMismatch:
        break;
      default:
        fail("rejected with an unknown message", line);
    }
  }
}

NumberReading readChecked(std::string_view line) {
  const NumberReading r = readNumber(line);
  checkInvariants(r, line);
  return r;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A line that is nothing but a plain decimal number: blanks, an optional
// sign, digits with at most one point, an optional exponent (E or D, sign,
// digits), an optional ! or # and blanks, with no blank inside the number.
// Gives the text strtod reads the same way, and the count of significant
// digits.
bool plainDecimal(std::string_view line, std::string& text, int& significant) {
  std::size_t i = 0;
  auto at = [&](std::size_t k) { return k < line.size() ? line[k] : '\0'; };
  while (at(i) == ' ') ++i;
  text.clear();
  if (at(i) == '+' || at(i) == '-') text += line[i++];
  int mantissaDigits = 0;
  bool point = false;
  bool nonZero = false;
  significant = 0;
  for (;; ++i) {
    const char c = at(i);
    if (isDigit(c)) {
      ++mantissaDigits;
      if (c != '0') nonZero = true;
      if (nonZero) ++significant;
      text += c;
    } else if (c == '.' && !point) {
      point = true;
      text += c;
    } else {
      break;
    }
  }
  if (mantissaDigits == 0) return false;
  if (at(i) == 'E' || at(i) == 'e' || at(i) == 'D' || at(i) == 'd') {
    ++i;
    std::string exponent = "e";
    if (at(i) == '+' || at(i) == '-') exponent += line[i++];
    bool expDigits = false;
    while (isDigit(at(i))) {
      exponent += line[i++];
      expDigits = true;
    }
    if (expDigits) text += exponent;
  }
  if (at(i) == '!' || at(i) == '#') ++i;
  while (at(i) == ' ') ++i;
  return i == line.size();
}

// The reading of a plain decimal line follows from its exact value: rounded
// to double, then to single precision; infinite means overflow.
void checkPlainDecimal(std::string_view line, const NumberReading& r) {
  std::string text;
  int significant = 0;
  if (!plainDecimal(line, text, significant) || significant > 18) return;
  const double d = std::strtod(text.c_str(), nullptr);
  const float expected = static_cast<float>(d);
  if (std::isinf(expected)) {
    if (r.accepted || r.message != ReadMessage::Overflow)
      fail("a decimal beyond single precision is not an overflow", line);
    return;
  }
  if (!r.accepted) fail("a plain decimal number is rejected", line);
  if (r.value != expected) fail("a plain decimal number reads back another value", line);
}

// Blanks put between the characters of `digits` at the places the mask says.
std::string spread(const std::string& digits, std::uint32_t mask) {
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    out += digits[i];
    if (mask & (1u << (i % 32))) out += ' ';
  }
  return out;
}

std::uint32_t take32(const std::uint8_t* data, std::size_t size, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t k = 0; k < 4; ++k) v = (v << 8) | (at + k < size ? data[at + k] : 0);
  return v;
}

// Whole numbers of up to seven digits are exact in single precision: with
// leading zeros, blanks between the digits and any suffix that admits them
// they must read back exactly, and the % and & range checks must hold.
void checkWholeNumber(const std::uint8_t* data, std::size_t size) {
  const std::uint32_t bits = take32(data, size, 0);
  const std::uint32_t shape = take32(data, size, 4);
  const std::int32_t magnitude = static_cast<std::int32_t>(bits % 10000000u);
  const bool negative = (shape & 1u) != 0;
  const std::int32_t value = negative ? -magnitude : magnitude;
  static constexpr const char* kSuffixes[] = {"", "!", "#", "%", "&"};
  const std::string suffix = kSuffixes[(shape >> 1) % 5];
  const int zeros = static_cast<int>((shape >> 4) % 4);

  std::string digits(static_cast<std::size_t>(zeros), '0');
  digits += std::to_string(magnitude);
  std::string line = std::string((shape >> 6) % 3, ' ');
  if (negative) line += '-';
  else if (shape & (1u << 8)) line += '+';
  if (shape & (1u << 9)) line += ' ';
  line += spread(digits, shape >> 10);
  if (shape & (1u << 30)) line += ' ';
  line += suffix;
  if (shape & (1u << 31)) line += "  ";

  const NumberReading r = readChecked(line);
  if (suffix == "%" && (value < -32768 || value > 32767)) {
    if (r.accepted || r.message != ReadMessage::TypeMismatch)
      fail("a whole number outside -32768..32767 passes the % suffix", line);
    return;
  }
  if (!r.accepted) fail("a whole number of up to seven digits is rejected", line);
  if (r.value != static_cast<float>(value)) fail("a whole number reads back another value", line);
}

// &H forms of any 32-bit value: 0 to &HFFFF without the & suffix read as 16
// bits, two's complement; everything else, and everything with &, as 32 bits.
// The & suffix admits only what fits a signed 32-bit number, % only 0 to
// &HFFFF.
void checkHexForm(const std::uint8_t* data, std::size_t size) {
  const std::uint32_t value = take32(data, size, 8);
  const std::uint32_t shape = take32(data, size, 12);
  const bool small = (shape & 1u) != 0;
  const std::uint32_t v = small ? value & 0xFFFFu : value;
  static constexpr const char* kSuffixes[] = {"", "", "!", "#", "%", "&"};
  const std::string suffix = kSuffixes[(shape >> 1) % 6];
  char hex[16];
  std::snprintf(hex, sizeof hex, (shape & 16u) ? "%X" : "%x", v);
  std::string line = std::string((shape >> 5) % 3, ' ');
  line += (shape & 128u) ? "&H" : "&h";
  if (shape & 256u) line += '0';
  line += hex;
  line += suffix;
  line += std::string((shape >> 9) % 3, ' ');

  const NumberReading r = readChecked(line);
  if ((suffix == "&" && v > 0x7FFFFFFFu) || (suffix == "%" && v > 0xFFFFu)) {
    if (r.accepted || r.message != ReadMessage::TypeMismatch)
      fail("an &H form beyond its suffix's range is not a type mismatch", line);
    return;
  }
  const std::int32_t expected =
      (v <= 0xFFFFu && suffix != "&")
          ? static_cast<std::int16_t>(static_cast<std::uint16_t>(v))
          : static_cast<std::int32_t>(v);
  if (!r.accepted) fail("a 32-bit &H form is rejected", line);
  if (r.value != static_cast<float>(expected)) fail("an &H form reads back another value", line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::size_t n = size < static_cast<std::size_t>(kMaxLineLength)
                            ? size
                            : static_cast<std::size_t>(kMaxLineLength);
  const std::string line(reinterpret_cast<const char*>(data), n);
  const NumberReading r = readChecked(line);

  // Blanks at either end of the line change nothing.
  if (line.size() < static_cast<std::size_t>(kMaxLineLength)) {
    const std::size_t room = kMaxLineLength - line.size();
    const std::size_t add = 1 + (size > 0 ? data[0] % room : 0);
    const std::string trailing = line + std::string(add, ' ');
    if (!sameReading(r, readChecked(trailing))) fail("blanks after the line change the reading", line);
    const std::string leading = std::string(add, ' ') + line;
    if (!sameReading(r, readChecked(leading))) fail("blanks before the line change the reading", line);
  }

  // Small letters count as the capitals, wherever they stand.
  std::string upper = line;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (!sameReading(r, readChecked(upper))) fail("the case of the letters changes the reading", line);

  checkPlainDecimal(line, r);
  checkWholeNumber(data, size);
  checkHexForm(data, size);
  return 0;
}
