// SPDX-License-Identifier: MIT
// What turns the screen model into the bytes for standard output: the
// renderer for a terminal that takes escape codes, the transcript for an
// output that does not. An output does no I/O: the terminal backend writes
// what it gives, in one write per update.
#pragma once

#include <string>

#include "console/screen.h"

struct TerminalSize {
  int rows = kScreenRows;
  int columns = kScreenColumns;
};

class ScreenOutput {
 public:
  virtual ~ScreenOutput() = default;

  // The screen this output shows, from the start of the run on: an output
  // that writes rows as they leave the screen asks the screen to keep them.
  virtual void attach(Screen& screen) = 0;

  // The bytes that bring the output up to date with `screen`. Takes the
  // screen's pending beeps.
  virtual std::string render(Screen& screen) = 0;

  // The bytes that end the run: the last update, and the cursor where the
  // output left it.
  virtual std::string finish(Screen& screen) = 0;

  // The terminal is `size` and what it shows is not known (the start, a
  // resize, a return from a stop). True when the output must be rendered
  // again to show the screen.
  virtual bool forget(TerminalSize size) = 0;

  // The run is back from a stop, the terminal `size`: what it shows is not
  // known, and the shell may have written on it. True when the output must
  // be rendered again.
  virtual bool resume(TerminalSize size) { return forget(size); }
};
