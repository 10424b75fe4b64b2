// SPDX-License-Identifier: MIT
// The least any update could write between two screens: the glyph bytes of
// the cells that look different (a blank looks like any blank, whatever its
// colour). Shared by the render tests and the output benchmark.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/cp437.h"
#include "console/screen.h"

inline std::size_t changedGlyphBytes(const Screen& before, const Screen& after) {
  auto blank = [](std::uint8_t ch) { return ch == ' ' || ch == 0; };
  std::size_t bytes = 0;
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenColumns; ++c) {
      const Cell& x = before.cell(r, c);
      const Cell& y = after.cell(r, c);
      const bool same = blank(y.ch) ? blank(x.ch) : x == y;
      if (!same) bytes += cp437::glyph(y.ch).size();
    }
  }
  return bytes;
}
