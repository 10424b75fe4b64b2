// SPDX-License-Identifier: MIT
// The benchmark's least figure for what the program shows: the UTF-8 bytes
// of every character written into the screen, blanks free.
#include "bench/ink_meter.h"

#include <gtest/gtest.h>

#include "console/cp437.h"

namespace {

TEST(InkMeter, CountsUtf8BytesOfNonBlankCharacters) {
  Screen s;
  InkMeter ink;
  s.watch(&ink);
  s.writeText(cp437::fromUtf8("é a"));
  EXPECT_EQ(ink.bytes(), 3u);  // é is two bytes, the blank costs nothing
  s.toggleLegend();
  EXPECT_EQ(ink.bytes(), 3u + 11u) << "the legend's digits, 1 to 10";
}

}  // namespace
