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

void LineKeys::feed(std::string_view bytes, std::int64_t nowMs) {
  std::string line(bytes);
  std::replace(line.begin(), line.end(), '\n', '\r');
  if (screen_.promptWritten_ && !decoder_.hasPending()) screen_.echoFollowsPrompt_ = true;
  screen_.promptWritten_ = false;
  decoder_.feed(line, nowMs);
}

std::optional<Key> LineKeys::next(std::int64_t nowMs) {
  const std::optional<Key> key = decoder_.next(nowMs);
  // The terminal echoed the line and its end after the question: its row
  // is on the terminal.
  if (key == Key::ch(13)) {
    if (screen_.echoFollowsPrompt_) screen_.lines_.lineEchoed();
    screen_.echoFollowsPrompt_ = false;
  }
  return key;
}

void LineKeys::clear() {
  decoder_.clear();
  screen_.echoFollowsPrompt_ = false;
}

void LineKeys::screenShown() {
  if (screen_.echoFollowsPrompt_) return;  // nothing was written
  screen_.promptWritten_ = !decoder_.hasPending() && !inputWaiting();
}

// Whether a whole line waits to be read.
bool LineKeys::inputWaiting() const {
  pollfd p{inputFd_, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}
