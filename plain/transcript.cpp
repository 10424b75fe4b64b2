// SPDX-License-Identifier: MIT
#include "plain/transcript.h"

#include "console/cp437.h"

std::string Transcript::rowsText(const std::vector<std::string>& rows) const {
  std::string out;
  for (const std::string& row : rows) {
    out += cp437::toText(trimmed(row), charset_);
    out += '\n';
  }
  return out;
}

std::string Transcript::render(Screen& screen) {
  screen.takeBeeps();
  return rowsText(left_.take());
}

// The rows that left, then the final screen down to its last row that
// shows something.
std::string Transcript::finish(Screen& screen) {
  std::string out = rowsText(left_.take());
  std::vector<std::string> rows;
  for (int r = 1; r <= screen.lastShownRow(); ++r) rows.push_back(screen.rowText(r));
  return out + rowsText(rows);
}
