// The plain record of what the screen showed, for a standard output that is
// not a terminal: UTF-8 rows with trailing blanks trimmed, no escape codes.
// Rows are written as they leave the screen (scrolled off the text window or
// wiped by a clear); at the end the final screen follows, without the blank
// rows at its bottom.
#pragma once

#include <string>
#include <vector>

#include "terminal/screen_output.h"

class Transcript final : public ScreenOutput {
 public:
  // The screen keeps every row that leaves it, for the transcript.
  void attach(Screen& screen) override { screen.keepTranscript(true); }
  // Text for the rows that left the screen since the last call. A record
  // has no bell: the beeps are dropped.
  std::string render(Screen& screen) override;
  // Text for the rows that left, then the final screen.
  std::string finish(Screen& screen) override;
  // A record keeps no picture to repaint.
  bool forget(TerminalSize) override { return false; }

 private:
  static std::string leftRows(Screen& screen);
  static std::string rowsText(const std::vector<std::string>& rows);
};
