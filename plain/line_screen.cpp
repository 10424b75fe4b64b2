// SPDX-License-Identifier: MIT
#include "plain/line_screen.h"

std::string LineScreen::render(Screen& screen) {
  screen.takeBeeps();
  return lines_.take(screen);
}

bool LineScreen::resume(TerminalSize) {
  lines_.askAgain();
  return true;
}

void LineScreen::keysFed(bool echoed, bool typedAhead, bool lineEnd) {
  if (echoed) {
    if (promptWritten_ && !typedAhead) lines_.typedAfterQuestion();
    if (lineEnd) lines_.lineEndTyped();
  }
  promptWritten_ = false;
}

void LineScreen::waitsForLine(bool typedAhead) {
  // While the echo of a line stands after the question, nothing was written.
  promptWritten_ = !lines_.echoing() && !typedAhead;
}
