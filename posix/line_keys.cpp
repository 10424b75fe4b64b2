// SPDX-License-Identifier: MIT
#include "posix/line_keys.h"

#include <poll.h>

// The terminal showed a control key of the line as "^X" (Esc as "^[", Del
// as "^?"): the line is read as it shows, not as keys of the program's own
// editor that would have changed it unseen (Left then 3 after 12 making 13).
// Its line end is Enter; a Tab shows as blanks, as the editor makes it.
std::string LineKeys::asShown(std::string_view bytes) {
  std::string line;
  line.reserve(bytes.size());
  for (const char byte : bytes) {
    const auto code = static_cast<unsigned char>(byte);
    if (byte == '\n') {
      line += '\r';
    } else if (byte != '\t' && (code < 0x20 || code == 0x7f)) {
      line += '^';
      line += static_cast<char>(code ^ 0x40);
    } else {
      line += byte;
    }
  }
  return line;
}

void LineKeys::feed(std::string_view bytes, std::int64_t nowMs) {
  screen_.keysFed(echoed_, decoder_.hasPending(), bytes.find('\n') != std::string_view::npos);
  // A single key read without echo is the key as pressed.
  decoder_.feed(echoed_ ? asShown(bytes) : std::string(bytes), nowMs);
}

void LineKeys::screenShown() { screen_.waitsForLine(decoder_.hasPending() || inputWaiting()); }

// Whether a whole line waits to be read.
bool LineKeys::inputWaiting() const {
  pollfd p{inputFd_, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}
