// SPDX-License-Identifier: MIT
// readNumber: the edge cases of the number reader, the
// overflow boundary, 18-digit truncation, double rounding, subnormals, the
// &H / &O / & forms, suffix errors and leftovers. Values compare bit-exactly.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/number_reader.h"

namespace {

struct ReadRow {
  std::string line;
  bool accepted;
  float value;          // when accepted
  ReadMessage message;  // when rejected
};

ReadRow ok(std::string line, float value) {
  return {std::move(line), true, value, ReadMessage::None};
}
ReadRow bad(std::string line, ReadMessage message = ReadMessage::None) {
  return {std::move(line), false, 0.0f, message};
}
constexpr ReadMessage kOverflow = ReadMessage::Overflow;
constexpr ReadMessage kMismatch = ReadMessage::TypeMismatch;

// The floats either side of the midpoint m = 1 + 3 * 2^-24: a is odd, b even.
const float kA = 1.00000011920928955078125f;  // 1 + 2^-23
const float kB = 1.0000002384185791015625f;   // 1 + 2^-22
const float kSubMin = std::nextafter(0.0f, 1.0f);
const float kSubMax = std::nextafter(FLT_MIN, 0.0f);

const std::vector<ReadRow>& readRows() {
  static const std::vector<ReadRow> rows = {
      // No mantissa digit: 0.
      ok("", 0.0f), ok("   ", 0.0f), ok("+", 0.0f), ok("-", 0.0f),
      ok(".", 0.0f), ok("E5", 0.0f), ok("e5", 0.0f), ok("-E5", 0.0f),
      ok("D", 0.0f), ok("-.", 0.0f), ok(".E400", 0.0f),
      ok("E99999999999999999999", 0.0f),
      ok("..", 0.0f),  // the second point belongs to a number without digits
      // Blanks, points, exponents.
      ok("  12  ", 12.0f), ok("1 2", 12.0f), ok("12 3", 123.0f),
      ok("- 5", -5.0f), ok("1 . 5", 1.5f), ok("12 %", 12.0f),
      ok("1 E 2", 100.0f), ok("1E - 2", 0.01f), ok(".5", 0.5f),
      ok("5.", 5.0f), ok("1E2", 100.0f), ok("1d2", 100.0f),
      ok("1D+2", 100.0f), ok("1e-2", 0.01f), ok("5E", 5.0f),
      ok("5E+", 5.0f), ok("+7", 7.0f), ok("1.E2", 100.0f),
      ok("0.1", 0.1f), ok("-0", 0.0f), ok("-0.0", 0.0f), ok("-0E5", 0.0f),
      ok("0000000000000000000000001.5", 1.5f),
      // Only 18 significant digits count; the rest still give the size.
      ok("123456789012345678901234", 1.2345678901234567E+23f),
      ok("1234567890 1234567890 1234", 1.2345678901234567E+23f),
      ok("100000000000000000000000000000", 1E29f),
      // Double rounding: decimal -> double -> float, ties to even each time.
      // Directly to float this would give kA; via the double it is the
      // midpoint, whose tie goes to the even kB.
      ok("1.00000017881393422", kB),
      ok("1.00000017881393421", kA),
      // Correctly rounded, these 19 digits give kB as well (they lie above
      // the double midpoint below the float midpoint); the 19th digit is
      // dropped, not rounded in, so the value stays below it and gives kA.
      ok("1.000000178813934216", kA),
      ok("1000000178813934216E-18", kA),
      ok("0.0000000000000000000001000000178813934216E22", kA),
      ok("1.000000178813934216E0", kA),
      // The overflow boundary.
      ok("3.4028235E38", FLT_MAX), ok("-3.4028235E38", -FLT_MAX),
      ok("3.4028235677973364E38", FLT_MAX),
      bad("3.4028235677973365E38", kOverflow),  // the double is the midpoint
      bad("340282356779733661637539395458142568448", kOverflow),
      bad("3.4028236E38", kOverflow), bad("-3.4028236E38", kOverflow),
      bad("1E39", kOverflow), bad("1E400", kOverflow),
      bad("-1E400", kOverflow), bad("1E99999999999999999999", kOverflow),
      ok("0E99999999999999999999", 0.0f), ok("0.000E400", 0.0f),
      // Tiny values: subnormals or 0, never a negative zero.
      ok("1E-50", 0.0f), ok("-1E-50", 0.0f), ok("1E-400", 0.0f),
      ok("1E-99999999999999999999", 0.0f),
      ok("1.401298E-45", kSubMin), ok("-1.401298E-45", -kSubMin),
      ok("7.1E-46", kSubMin), ok("7E-46", 0.0f),
      ok("1.1754942E-38", kSubMax), ok("1.17549435E-38", FLT_MIN),
      // Hexadecimal and octal forms.
      ok("&H10", 16.0f), ok("&h1f", 31.0f), ok("&O17", 15.0f),
      ok("&o17", 15.0f), ok("&17", 15.0f), ok("&HFFFF", -1.0f),
      ok("&HFFFF&", 65535.0f), ok("&H10000", 65536.0f), ok("&H-10", -16.0f),
      ok("&H", 0.0f), ok("&", 0.0f), ok("&H8000", -32768.0f),
      ok("&H7FFF", 32767.0f), ok("&HFFFFFFFF", -1.0f),
      ok("&H7FFFFFFF", 2147483648.0f), ok("&H80000000", -2147483648.0f),
      ok("&H-FFFF", -65535.0f), ok("&H-8000", -32768.0f),
      ok("&H+10", 16.0f), ok("&-17", -15.0f), ok("&H-0", 0.0f),
      ok("&H000000000010", 16.0f), ok("&O37777777777", -1.0f),
      ok("&O177777", -1.0f), ok("&hAbC", 2748.0f), ok("  &H10  ", 16.0f),
      ok("&HFFFF%", -1.0f), ok("&H-8000%", -32768.0f), ok("&H10!", 16.0f),
      ok("&H10#", 16.0f), ok("&H7FFFFFFF&", 2147483648.0f),
      ok("&H-80000000&", -2147483648.0f),
      bad("&18"), bad("&H 10"), bad("&H10 %"), bad("&HG"), bad("&O8"),
      bad("&H100000000"), bad("&HFFFFFFFFF"), bad("&O40000000000"),
      bad("&H10%%"), bad("&H1 0"),
      bad("&H10000%", kMismatch), bad("&H-8001%", kMismatch),
      bad("&HFFFFFFFF&", kMismatch), bad("&H80000000&", kMismatch),
      // Decimal suffixes.
      ok("12%", 12.0f), ok("12!", 12.0f), ok("12#", 12.0f),
      ok("12 !", 12.0f), ok("1 2 %", 12.0f), ok("00012%", 12.0f),
      ok("-32768%", -32768.0f), ok("32767%", 32767.0f), ok("-0%", 0.0f),
      ok("40000&", 40000.0f), ok("2147483647&", 2147483648.0f),
      ok("-2147483648&", -2147483648.0f), ok("!", 0.0f), ok("#", 0.0f),
      ok("2.5!", 2.5f), ok("1E2#", 100.0f),
      bad("2.5%", kMismatch), bad("1E2%", kMismatch), bad("40000%", kMismatch),
      bad("%", kMismatch), bad("2.5&", kMismatch), bad("-%", kMismatch),
      bad("32768%", kMismatch), bad("-32769%", kMismatch),
      bad("12.%", kMismatch), bad("1E%", kMismatch),
      bad("2147483648&", kMismatch), bad("-2147483649&", kMismatch),
      bad("12345678901234567890123&", kMismatch),
      // Leftovers: rejected without a message of their own.
      bad("12%%"), bad("12!!"), bad("12!%"), bad("1,5"), bad("5,6"),
      bad("12\x01"), bad("1\x01\x04"),  // control letters typed as their glyphs
      bad("12abc"), bad("abc"), bad("1.2.3"), bad("1.."), bad("..5"),
      bad("+-5"), bad("5-"), bad("1E2.5"), bad("1E2E3"), bad("12 x"),
      bad("12\t"), bad("5&H10"), bad(".. 5"),
  };
  return rows;
}

TEST(ReadNumber, Table) {
  for (const ReadRow& row : readRows()) {
    const NumberReading r = readNumber(row.line);
    const std::string name = "row: \"" + row.line + "\"";
    ASSERT_EQ(r.accepted, row.accepted) << name;
    if (row.accepted) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(r.value),
                std::bit_cast<std::uint32_t>(row.value))
          << name << " gave " << r.value << ", expected " << row.value;
      EXPECT_FALSE(std::signbit(r.value) && r.value == 0.0f) << name;
    } else {
      EXPECT_EQ(r.message, row.message) << name;
    }
  }
}

// The double-rounding row really differs from a direct decimal -> float.
TEST(ReadNumber, DoubleRoundingDiffersFromDirect) {
  EXPECT_EQ(std::strtof("1.00000017881393422", nullptr), kA);
  EXPECT_EQ(readNumber("1.00000017881393422").value, kB);
  EXPECT_TRUE(std::isinf(static_cast<float>(
      std::strtod("3.4028235677973365E38", nullptr))));
  EXPECT_EQ(std::strtof("3.4028235677973365E38", nullptr), FLT_MAX);
}

TEST(ReadNumber, FullLengthLine) {
  std::string line(254, ' ');
  line += '7';
  EXPECT_EQ(readNumber(line).value, 7.0f);
  std::string digits(255, '9');
  EXPECT_EQ(readNumber(digits).message, ReadMessage::Overflow);
  std::string zeros = "." + std::string(253, '0') + "1";
  EXPECT_TRUE(readNumber(zeros).accepted);
  EXPECT_EQ(readNumber(zeros).value, 0.0f);
}

}  // namespace
