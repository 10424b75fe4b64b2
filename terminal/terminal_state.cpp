#include "terminal/terminal_state.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace terminal_state {
namespace {

// Colours off, automatic wrap on, the terminal's own cursor shape, cursor shown.
constexpr char kUndoModes[] = "\x1b[0m\x1b[?7h\x1b[0 q\x1b[?25h";
// Automatic wrap off. The renderer hides the cursor itself as its first
// paint begins.
constexpr char kProgramModes[] = "\x1b[?7l";

int modesFd_ = -1;
int outputFd_ = -1;
bool haveSaved_ = false;
termios saved_{};
termios raw_{};
bool outputModes_ = false;
volatile sig_atomic_t active_ = 0;
volatile sig_atomic_t interrupt_ = 0;
volatile sig_atomic_t redraw_ = 0;

void onFatalSignal(int sig) {
  const int savedErrno = errno;
  restore();
  // The handler was reset on entry; the signal is delivered again as soon
  // as the handler returns, and ends the process as it would have.
  ::raise(sig);
  errno = savedErrno;
}

void onInterrupt(int) { interrupt_ = 1; }

void onWindowChange(int) { redraw_ = 1; }

void onStop(int) {
  const int savedErrno = errno;
  if (active_) {
    restore();
    active_ = 2;  // restored for the stop, to be entered again
  }
  ::kill(::getpid(), SIGSTOP);
  errno = savedErrno;
}

void onContinue(int) {
  const int savedErrno = errno;
  reenter();
  redraw_ = 1;
  errno = savedErrno;
}

void install(int sig, void (*handler)(int), int flags) {
  struct sigaction sa{};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  ::sigaction(sig, &sa, nullptr);
}

}  // namespace

void arm(int modesFd, const termios* saved, const termios* raw, int outputFd, bool outputModes) {
  modesFd_ = modesFd;
  outputFd_ = outputFd;
  haveSaved_ = saved != nullptr && raw != nullptr;
  if (haveSaved_) {
    saved_ = *saved;
    raw_ = *raw;
  }
  outputModes_ = outputModes;
  active_ = 1;
  if (outputModes_) writeAll(outputFd_, kProgramModes, sizeof kProgramModes - 1);
}

void restore() {
  if (active_ != 1) return;
  active_ = 0;
  if (outputModes_) writeAll(outputFd_, kUndoModes, sizeof kUndoModes - 1);
  if (haveSaved_) ::tcsetattr(modesFd_, TCSADRAIN, &saved_);
}

std::string_view undoModes() {
  return outputModes_ ? programModesUndone() : std::string_view();
}

std::string_view programModes() { return {kProgramModes, sizeof kProgramModes - 1}; }

std::string_view programModesUndone() { return {kUndoModes, sizeof kUndoModes - 1}; }

void restoreAfterUndoWritten() {
  if (active_ != 1) return;
  active_ = 0;
  if (haveSaved_) ::tcsetattr(modesFd_, TCSADRAIN, &saved_);
}

void reenter() {
  // Also after a stop that did not pass through our handler (SIGSTOP): the
  // shell may have put its own modes back meanwhile.
  if (active_ == 0) return;
  if (haveSaved_) ::tcsetattr(modesFd_, TCSANOW, &raw_);
  if (outputModes_) writeAll(outputFd_, kProgramModes, sizeof kProgramModes - 1);
  active_ = 1;
}

void installSignalHandlers() {
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT}) install(sig, onFatalSignal, SA_RESETHAND);
  install(SIGINT, onInterrupt, 0);
  install(SIGWINCH, onWindowChange, 0);
  install(SIGTSTP, onStop, 0);
  install(SIGCONT, onContinue, 0);
  // A closed terminal or pipe shows as a failed write, not a silent death
  // that leaves the modes behind.
  install(SIGPIPE, SIG_IGN, 0);
}

void writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 100);
        continue;
      }
      return;  // the output is gone; nothing more can be shown
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

bool takeInterrupt() {
  if (!interrupt_) return false;
  interrupt_ = 0;
  return true;
}

bool takeRedraw() {
  if (!redraw_) return false;
  redraw_ = 0;
  return true;
}

}  // namespace terminal_state
