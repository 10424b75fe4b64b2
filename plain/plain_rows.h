// SPDX-License-Identifier: MIT
// What the plain outputs (the transcript and the line mode) share: the rows
// that leave the screen, kept as they go, and a row's text without its
// trailing blanks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"

// Watches a screen for the rows that leave it: the top row as the text
// window scrolls, every row down to the last that shows something as a clear
// wipes them. Each is kept as code-page text until taken.
class LeftRows final : public ScreenWatcher {
 public:
  void scrollingOff(const Screen& screen) override;
  void clearing(const Screen& screen) override;

  // The rows that left since the last call, the first to leave first.
  std::vector<std::string> take();

 private:
  std::vector<std::string> rows_;
};

// The text without its trailing blanks.
std::string trimmed(std::string_view text);
