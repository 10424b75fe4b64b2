// The plain record of what the screen showed, for a standard output that is
// not a terminal: UTF-8 rows with trailing blanks trimmed, no escape codes.
// Rows are written as they leave the screen (scrolled off the text window or
// wiped by a clear); at the end the final screen follows, without the blank
// rows at its bottom.
#pragma once

#include <string>
#include <vector>

#include "console/screen.h"

class Transcript {
 public:
  // Text for the rows that left the screen since the last call.
  std::string take(Screen& screen);
  // Text for the final screen.
  std::string finish(Screen& screen);

 private:
  static std::string rowsText(const std::vector<std::string>& rows);
};
