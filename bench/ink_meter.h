// SPDX-License-Identifier: MIT
// The least any terminal output could cost for what the program shows: the
// UTF-8 bytes of every character other than a blank written into the screen,
// counted as the screen is written.
#pragma once

#include <cstdint>

#include "console/cp437.h"
#include "console/screen.h"

class InkMeter final : public ScreenWatcher {
 public:
  void written(std::uint8_t ch) override {
    if (ch != ' ') bytes_ += cp437::glyph(ch).size();
  }
  std::uint64_t bytes() const { return bytes_; }

 private:
  std::uint64_t bytes_ = 0;
};
