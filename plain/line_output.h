// SPDX-License-Identifier: MIT
// The screen as plain lines, for a terminal that cannot place its cursor
// (TERM dumb, empty or unset) or that was asked for lines, and for the web
// page's text for screen readers: UTF-8 rows with trailing blanks trimmed,
// no escape codes, written as the run goes. A row is written once it is
// final: when the cursor has gone below it, or when it leaves the screen
// (scrolled off the text window or wiped by a clear) without having been
// written. Before each wait for typed input the cursor's row is written up
// to the cursor, so the question shows and the terminal's own echo of the
// typed line follows it; the takes while that line is typed add nothing to
// the row, which is written whole once final. When the terminal itself
// echoes the line typed after the question, its echo stands for the rows
// the line covers, up to where it ended: they are not written again (with
// the echoed line end they are ended; without it the rest of the last one
// follows once final). A row written and then changed (the program went
// back up to it) is written again once final. Pure: no I/O.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/screen.h"
#include "plain/plain_rows.h"

class LineOutput {
 public:
  // The rows go out in the terminal's character set.
  explicit LineOutput(cp437::Charset charset = cp437::Charset::Utf8) : charset_(charset) {}

  // The screen the lines show: the rows that leave it are kept for them.
  void attach(Screen& screen) { screen.watch(&left_); }

  // The bytes that bring the lines up to date before a wait for input.
  std::string take(Screen& screen);

  // The terminal shows what is typed from now on after the question (its
  // own echo), until the program ends the line; and it echoed the line end
  // that ended what was typed.
  void typedAfterQuestion();
  void lineEndTyped();
  // Whether the terminal's echo of a typed line stands on the question's
  // row, the program not having ended that line yet.
  bool echoing() const { return echo_ != Echo::None; }

  // The terminal showed other text since the question was written (the
  // shell's, around a stop): the next take writes the question's row
  // again, up to its prompt, on a line of its own.
  void askAgain();

  // The bytes for the rest of the screen at the end of the run, down to its
  // last row that shows something.
  std::string finish(Screen& screen);

 private:
  enum class Echo { None, Typing, LineEnded };

  std::string leftRows(const std::vector<std::string>& rows);
  void rewriteChanged(std::string& out, const Screen& screen);
  // Writes row done() + 1 from where it was left and ends it.
  void writeRow(std::string& out, const std::string& text);
  void endPartial(std::string& out);
  void noteEcho(const Screen& screen);
  void settleEcho();
  int done() const { return static_cast<int>(shown_.size()); }

  LeftRows left_;
  // The rows at the top of the screen that are on the terminal, as they
  // were written.
  std::vector<std::string> shown_;
  cp437::Charset charset_;
  int partial_ = 0;     // columns of the next row already written, no line end
  bool asked_ = false;  // the next row is the question, written up to its prompt
  bool askAgain_ = false;
  int askedRow_ = 0;    // where the cursor stood then
  std::uint64_t askedScrolls_ = 0;
  std::uint64_t askedLineEnds_ = 0;
  Echo echo_ = Echo::None;
  // The typed line as the terminal shows it: the rows from the question's
  // to the cursor's as they read at the last take, and the cursor's column.
  std::vector<std::string> echoRows_;
  int echoEndColumn_ = 1;
};
