// SPDX-License-Identifier: MIT
// formatNumber: the table of printed numbers, negative zero, exact
// halves at the eighth digit, carries, the fixed/exponent switch, extremes.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "console/number_format.h"

namespace {

// Checks the text formatNumber gives for single-precision values against a table of expected
// strings. Two tests walk the same rows, one comparing the text and the other its length, so a row
// added to the table is covered by both. Infinities and NaN stay out of the table and have a test
// of their own.
struct FormatRow {
  const char* name;
  float value;
  const char* text;  // formatNumber's text, without printNumber's blank
};

// The neighbouring float on the side of zero. For 1234566.5 that is 1234566.375, which rounds down
// to 1234566 where the exact half rounds up.
float below(float v) { return std::nextafter(v, 0.0f); }

const std::vector<FormatRow>& formatRows() {
  // Positive values and zero begin with a blank where negative ones have the minus sign. A
  // fraction stays fixed while seven decimal places are enough: 0.0123456 needs seven and prints
  // as it is, 0.01234567 needs eight and takes an exponent.
  static const std::vector<FormatRow> rows = {
      // The table of printed items.
      {"0", 0.0f, " 0"},
      {"negative zero", -0.0f, " 0"},
      {"0.5", 0.5f, " .5"},
      {"-0.5", -0.5f, "-.5"},
      {"-3", -3.0f, "-3"},
      {"66", 66.0f, " 66"},
      {"1310", 1310.0f, " 1310"},
      {"2.5", 2.5f, " 2.5"},
      {"0.1", 0.1f, " .1"},
      {"1/3", 1.0f / 3.0f, " .3333333"},
      {"2/3", 2.0f / 3.0f, " .6666667"},
      {"123456.7", 123456.7f, " 123456.7"},
      {"1234567", 1234567.0f, " 1234567"},
      {"1234566.5", 1234566.5f, " 1234567"},
      {"12345678", 12345678.0f, " 1.234568E+07"},
      {"10000000", 10000000.0f, " 1E+07"},
      {"0.0001234", 0.0001234f, " .0001234"},
      {"0.0000001", 0.0000001f, " .0000001"},
      {"0.0123456", 0.0123456f, " .0123456"},
      {"0.01234567", 0.01234567f, " 1.234567E-02"},
      {"0.00001234", 0.00001234f, " 1.234E-05"},
      {"0.00000015", 0.00000015f, " 1.5E-07"},
      {"-1E10", -1E10f, "-1E+10"},
      {"3.4028235E38", 3.4028235E38f, " 3.402823E+38"},
      // Exact values whose eighth significant digit is 5 followed by zeros
      // round up; the float just below rounds down.
      {"2^-11 exact half", 0.00048828125f, " 4.882813E-04"},
      {"below 2^-11", below(0.00048828125f), " 4.882812E-04"},
      {"0.29296875 exact half", 0.29296875f, " .2929688"},
      {"below 0.29296875", below(0.29296875f), " .2929687"},
      {"below 1234566.5", below(1234566.5f), " 1234566"},
      {"-1234566.5", -1234566.5f, "-1234567"},
      {"12345675 exact half", 12345675.0f, " 1.234568E+07"},
      {"12345674", 12345674.0f, " 1.234567E+07"},
      {"16777215", 16777215.0f, " 1.677722E+07"},
      // Carries running through nines.
      {"1234999.5", 1234999.5f, " 1235000"},
      {"below 1234999.5", below(1234999.5f), " 1234999"},
      {"below 2", below(2.0f), " 2"},
      {"below 1E-22", 9.999999682655225e-23f, " 1E-22"},
      {"below 1E-16", 9.9999995068793452e-17f, " 1E-16"},
      {"9999999.5 is 1E7 in single", 9999999.5f, " 1E+07"},
      // The switch: fixed when |E| <= 7 and n + E <= 7.
      {"9999999", 9999999.0f, " 9999999"},
      {"1000000", 1000000.0f, " 1000000"},
      {"12000000", 12000000.0f, " 1.2E+07"},
      {"0.1234567", 0.1234567f, " .1234567"},
      {"1E-8", 1E-8f, " 1E-08"},
      {"1.2E-7", 0.00000012f, " 1.2E-07"},
      {"9.999999E-8", 9.999999E-8f, " 9.999999E-08"},
      {"999999.9", 999999.9f, " 999999.9"},
      {"-99999.99", -99999.99f, "-99999.99"},
      {"1E30", 1E30f, " 1E+30"},
      // Extremes.
      {"FLT_MAX", FLT_MAX, " 3.402823E+38"},
      {"-FLT_MAX", -FLT_MAX, "-3.402823E+38"},
      {"FLT_MIN", FLT_MIN, " 1.175494E-38"},
      {"smallest subnormal", 1.401298E-45f, " 1.401298E-45"},
      {"-smallest subnormal", -1.401298E-45f, "-1.401298E-45"},
      {"three times the smallest", 3 * 1.401298E-45f, " 4.203895E-45"},
  };
  return rows;
}

TEST(FormatNumber, Table) {
  for (const FormatRow& row : formatRows()) {
    // The name tells which row failed, as the loop goes on after a mismatch.
    EXPECT_EQ(formatNumber(row.value), row.text) << "row: " << row.name;
  }
}

TEST(FormatNumber, LengthLimits) {
  for (const FormatRow& row : formatRows()) {
    const std::string text = formatNumber(row.value);
    const bool exponent = text.find('E') != std::string::npos;
    // Fixed text is at most a sign or blank, seven digits and a point, 9 in all, as in -99999.99.
    // The exponent adds four characters, as in -3.402823E+38, which makes 13.
    EXPECT_LE(text.size(), exponent ? 13u : 9u) << "row: " << row.name;
  }
}

// Asks only that some text comes back, so the wording for these values can change without breaking
// the test.
TEST(FormatNumber, NonFiniteGivesSomeText) {
  EXPECT_FALSE(formatNumber(INFINITY).empty());
  EXPECT_FALSE(formatNumber(-INFINITY).empty());
  EXPECT_FALSE(formatNumber(NAN).empty());
}

}  // namespace
