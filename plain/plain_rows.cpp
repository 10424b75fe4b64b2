// SPDX-License-Identifier: MIT
#include "plain/plain_rows.h"

void LeftRows::scrollingOff(const Screen& screen) { rows_.push_back(screen.rowText(1)); }

// The blank rows at the bottom of the wiped screen showed nothing.
void LeftRows::clearing(const Screen& screen) {
  const int last = screen.lastShownRow();
  for (int r = 1; r <= last; ++r) rows_.push_back(screen.rowText(r));
}

std::vector<std::string> LeftRows::take() {
  std::vector<std::string> rows;
  rows.swap(rows_);
  return rows;
}

std::string trimmed(std::string_view text) {
  const auto end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}
