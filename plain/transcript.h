// SPDX-License-Identifier: MIT
// The plain record of what the screen showed, for a standard output that is
// not a terminal: rows in the locale's character set (UTF-8 but for a Latin-1
// or Latin-9 locale) with trailing blanks trimmed, no escape codes.
// Rows are written as they leave the screen (scrolled off the text window or
// wiped by a clear); at the end the final screen follows, without the blank
// rows at its bottom.
#pragma once

#include <string>
#include <vector>

#include "console/cp437.h"
#include "plain/plain_rows.h"
#include "plain/screen_output.h"

class Transcript final : public ScreenOutput {
 public:
  // The rows are written in the locale's character set.
  explicit Transcript(cp437::Charset charset = cp437::Charset::Utf8) : charset_(charset) {}
  // Every row that leaves the screen is kept for the transcript.
  void attach(Screen& screen) override { screen.watch(&left_); }
  // Text for the rows that left the screen since the last call. A record
  // has no bell: the beeps are dropped.
  std::string render(Screen& screen) override;
  // Text for the rows that left, then the final screen.
  std::string finish(Screen& screen) override;
  // A record keeps no picture to repaint.
  bool forget(TerminalSize) override { return false; }

 private:
  std::string rowsText(const std::vector<std::string>& rows) const;

  cp437::Charset charset_;
  LeftRows left_;
};
