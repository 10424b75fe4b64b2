// The screen as plain lines, for a terminal that cannot place its cursor
// (TERM dumb, empty or unset): UTF-8 rows with trailing blanks trimmed, no
// escape codes, written as the run goes. A row is written once it is final:
// when the cursor has gone below it, or when it leaves the screen (scrolled
// off the text window or wiped by a clear) without having been written.
// Before each wait for typed input the cursor's row is written up to the
// cursor, so the question shows and the terminal's own echo of the typed
// line follows it; the takes while that line is typed add nothing to the
// row, which is written whole once final unless the terminal's echo ended
// it. A row written and then changed (the program went back up
// to it) is written again once final. Pure: no I/O.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/screen.h"

class LineOutput {
 public:
  // The bytes that bring the lines up to date before a wait for input. The
  // screen must keep its transcript.
  std::string take(Screen& screen);

  // The line typed at the question was ended by the terminal itself, which
  // echoed it and its line end: once the program has gone past the
  // question's row, that row is on the terminal whole.
  void lineEchoed();

  // The bytes for the rest of the screen at the end of the run, down to its
  // last row that shows something.
  std::string finish(Screen& screen);

 private:
  std::string leftRows(const std::vector<std::string>& rows);
  void rewriteChanged(std::string& out, const Screen& screen);
  // Writes row done() + 1 from where it was left and ends it.
  void writeRow(std::string& out, const std::string& text);
  void endPartial(std::string& out);
  void settleEcho(const Screen& screen, bool rowsLeft);
  int done() const { return static_cast<int>(shown_.size()); }

  // The rows at the top of the screen that are on the terminal, as they
  // were written; nothing for a row the terminal's echo ended, not yet seen.
  std::vector<std::optional<std::string>> shown_;
  int partial_ = 0;     // columns of the next row already written, no line end
  bool asked_ = false;  // the next row is the question, written up to its prompt
  int askedRow_ = 0;    // where the cursor stood then
  std::uint64_t askedScrolls_ = 0;
  bool echoed_ = false;  // the terminal ended the question's line
};
