// SPDX-License-Identifier: MIT
// A terminal read a line at a time, with its own echo and erase: one that
// cannot place its cursor (TERM dumb, empty or unset), or any terminal when
// lines are asked for. The screen goes out as plain lines (LineOutput) and
// the keyboard is read a line at a time. The two meet at the typed line.
// When the question was written before the line was typed, the terminal's
// echo of it follows the question and stands for it: nothing is written
// while that line is taken key by key, and its rows are not written again.
// A line typed ahead of its question was echoed before it, and its rows are
// written as usual.
#pragma once

#include <string>

#include "plain/line_output.h"
#include "plain/screen_output.h"

class LineScreen final : public ScreenOutput {
 public:
  explicit LineScreen(cp437::Charset charset = cp437::Charset::Utf8) : lines_(charset) {}
  // The rows are written as they leave the screen or become final.
  void attach(Screen& screen) override { lines_.attach(screen); }
  // A line has no bell: the beeps are dropped.
  std::string render(Screen& screen) override;
  std::string finish(Screen& screen) override { return lines_.finish(screen); }
  // Lines keep no picture to repaint: a new size changes nothing.
  bool forget(TerminalSize) override { return false; }
  // Back from a stop, after what the shell wrote: the question again.
  bool resume(TerminalSize) override;

  // What the keyboard tells of the echo, for where the rows go.
  // Keys come in; `echoed`: the terminal showed them (and `lineEnd`, the
  // line end that came with them); `typedAhead`: keys of an earlier line
  // wait unread.
  void keysFed(bool echoed, bool typedAhead, bool lineEnd);
  // The screen was written and waits for a line; `typedAhead`: one already
  // waits, echoed before the question.
  void waitsForLine(bool typedAhead);

 private:
  LineOutput lines_;
  bool promptWritten_ = false;  // the question is shown, nothing typed ahead
};
