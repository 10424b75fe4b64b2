#include "terminal/line_mode.h"

#include <algorithm>
#include <poll.h>

std::string LineScreen::render(Screen& screen) {
  screen.takeBeeps();
  // While a line the terminal echoed after its question is taken key by
  // key, the terminal already shows all of it.
  if (echoFollowsPrompt_) return {};
  return lines_.take(screen);
}

void LineScreen::lineFed(bool typedAhead) {
  if (promptWritten_ && !typedAhead) echoFollowsPrompt_ = true;
  promptWritten_ = false;
}

// The terminal echoed the line and its end after the question: its row is
// on the terminal.
void LineScreen::lineTaken() {
  if (echoFollowsPrompt_) lines_.lineEchoed();
  echoFollowsPrompt_ = false;
}

void LineScreen::waitsForLine(bool typedAhead) {
  if (echoFollowsPrompt_) return;  // nothing was written
  promptWritten_ = !typedAhead;
}

void LineKeys::feed(std::string_view bytes, std::int64_t nowMs) {
  std::string line(bytes);
  std::replace(line.begin(), line.end(), '\n', '\r');
  screen_.lineFed(decoder_.hasPending());
  decoder_.feed(line, nowMs);
}

std::optional<Key> LineKeys::next(std::int64_t nowMs) {
  const std::optional<Key> key = decoder_.next(nowMs);
  if (key == Key::ch(13)) screen_.lineTaken();
  return key;
}

void LineKeys::clear() {
  decoder_.clear();
  screen_.linesDropped();
}

void LineKeys::screenShown() { screen_.waitsForLine(decoder_.hasPending() || inputWaiting()); }

// Whether a whole line waits to be read.
bool LineKeys::inputWaiting() const {
  pollfd p{inputFd_, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}
