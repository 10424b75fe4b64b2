/*
 * Decides whether the terminal's echo of a typed line stands after the question. LineKeys reports
 * each wait and each feed to LineScreen, which keeps the answer in promptWritten_ and passes it to
 * the row writer.
 */
#include "terminal/line_mode.h"

#include <algorithm>
#include <poll.h>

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
  // One feed uses up the prompt; the next waitsForLine() decides anew.
  promptWritten_ = false;
}

void LineScreen::waitsForLine(bool typedAhead) {
  // While the echo of a line stands after the question, nothing was written.
  promptWritten_ = !lines_.echoing() && !typedAhead;
}

void LineKeys::feed(std::string_view bytes, std::int64_t nowMs) {
  // Asked before decoder_.feed(), so that hasPending() tells of earlier keys, not of these bytes.
  screen_.keysFed(echoed_, decoder_.hasPending(), bytes.find('\n') != std::string_view::npos);
  std::string line(bytes);
  std::replace(line.begin(), line.end(), '\n', '\r');
  decoder_.feed(line, nowMs);
}

void LineKeys::screenShown() { screen_.waitsForLine(decoder_.hasPending() || inputWaiting()); }

// Whether a whole line waits to be read.
bool LineKeys::inputWaiting() const {
  // A zero timeout looks without blocking; a failed poll counts as nothing waiting.
  pollfd p{inputFd_, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}
