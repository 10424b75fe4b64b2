/*
 * Turns screen rows into lines of text, trimming each before its conversion from code page 437.
 * render drains the rows that have left the screen; finish drains the remaining ones first, then
 * adds the rows still showing, so the lines keep their order.
 */
#include "terminal/transcript.h"

#include "console/cp437.h"

namespace {
std::string trimmed(const std::string& row) {
  const auto end = row.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : row.substr(0, end + 1);
}
}  // namespace

std::string Transcript::rowsText(const std::vector<std::string>& rows) const {
  // Only blank rows at the bottom go; one between written rows stays as an empty line.
  std::size_t used = rows.size();
  while (used > 0 && trimmed(rows[used - 1]).empty()) --used;
  std::string out;
  for (std::size_t i = 0; i < used; ++i) {
    out += cp437::toText(trimmed(rows[i]), charset_);
    out += '\n';
  }
  return out;
}

std::string Transcript::render(Screen& screen) {
  screen.takeBeeps();
  return leftRows(screen);
}

std::string Transcript::leftRows(Screen& screen) const {
  std::vector<std::string> rows = screen.takeTranscript();
  std::string out;
  for (auto& row : rows) {
    out += cp437::toText(trimmed(row), charset_);
    out += '\n';
  }
  return out;
}

std::string Transcript::finish(Screen& screen) {
  std::string out = leftRows(screen);
  std::vector<std::string> rows;
  for (int r = 1; r <= kScreenRows; ++r) rows.push_back(screen.rowText(r));
  return out + rowsText(rows);
}
