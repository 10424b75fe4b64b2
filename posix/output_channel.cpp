// SPDX-License-Identifier: MIT
#include "posix/output_channel.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "posix/monotonic_clock.h"
#include "posix/handler_flags.h"
#include "vt/sequence_end.h"

namespace output_channel {
namespace {

// How the output is written so that no write waits on it.
enum class Way {
  File,      // a regular file, which never makes a write wait
  Reopened,  // the same terminal or pipe on a descriptor that does not block
  Socket,    // each send told not to wait (a socket cannot be reopened)
  Blocking,  // none of those could be had: written only once it has room
};

int fd_ = -1;
// The descriptor of its own that does not block, so that standard input,
// which may share standard output's, keeps blocking; -1 for the other ways.
int quick_ = -1;
Way way_ = Way::File;
// The update being written: the handlers see how much of it went.
std::atomic<const char*> flight_{nullptr};
std::atomic<std::size_t> flightSize_{0};
std::atomic<std::size_t> flightDone_{0};
// The rest of a sequence an update was cut in, once that update's buffer is
// gone; CAN alone when the rest is too long to keep.
char cutRest_[256];
std::atomic<std::size_t> cutRestSize_{0};
// Every byte the output took, for the handlers to tell progress by.
std::atomic<std::size_t> taken_{0};
// Since when the output has taken nothing, -1 while it takes what it gets.
std::atomic<std::int64_t> stalledSince_{-1};
static_assert(std::atomic<std::size_t>::is_always_lock_free &&
                  std::atomic<const char*>::is_always_lock_free,
              "the handlers read what the main path writes without a lock");

int reopenNotBlocking(int fd) {
  char path[40];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  int quick = ::open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  char name[256];
  if (quick < 0 && ::isatty(fd) == 1 && ::ttyname_r(fd, name, sizeof name) == 0)
    quick = ::open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  return quick;
}

int descriptor() { return quick_ >= 0 ? quick_ : fd_; }

void noteStalled() {
  if (stalledSince_ < 0) stalledSince_ = monotonicMs();
}

// Milliseconds the main path may still wait for the output: -1 while the
// run goes on, 0 when it must give up. The break key sent as a signal ends
// the run as an end asked does.
int waitLeft() {
  if (handler_flags::endRequested() == 0 && !handler_flags::breakAsked()) return -1;
  const int limit = handler_flags::askedAgain() ? kAskedAgainStallMs : kStallMs;
  const std::int64_t stalledFor = monotonicMs() - stalledSince_;
  return static_cast<int>(std::clamp<std::int64_t>(limit - stalledFor, 0, limit));
}

// Whether a descriptor that blocks can be written without waiting.
bool hasRoom(int timeoutMs) {
  pollfd p{fd_, POLLOUT, 0};
  if (::poll(&p, 1, timeoutMs) > 0) return true;
  noteStalled();
  return false;
}

// One write of bytes[done...]. On the ways that do not wait, with the
// signals held, so that no handler runs between the bytes taken and their
// count: `done` is the update's count, which a handler moves on when it
// writes the rest of a sequence itself. A descriptor that blocks, which has
// room, takes a pipe's atomic part at most, which never waits.
ssize_t writeOnce(std::string_view bytes, std::atomic<std::size_t>& done) {
  sigset_t all;
  sigset_t before;
  const bool hold = way_ == Way::Reopened || way_ == Way::Socket;
  if (hold) {
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &before);
  }
  const std::size_t from = done;
  const char* data = bytes.data() + from;
  std::size_t size = bytes.size() - from;
  if (way_ == Way::Blocking) size = std::min<std::size_t>(size, PIPE_BUF);
  const ssize_t n = way_ == Way::Socket ? ::send(fd_, data, size, MSG_DONTWAIT)
                                        : ::write(descriptor(), data, size);
  const int error = errno;
  if (n > 0) {
    done = from + static_cast<std::size_t>(n);
    taken_ += static_cast<std::size_t>(n);
    stalledSince_ = -1;
  } else if (n < 0 && (error == EAGAIN || error == EWOULDBLOCK || error == EINTR)) {
    noteStalled();
  }
  if (hold) ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = error == EWOULDBLOCK ? EAGAIN : error;
  return n;
}

// Keeps the rest of the sequence the update was cut in, before its buffer
// goes.
void keepCutRest(std::string_view update) {
  const std::size_t done = flightDone_;
  const std::size_t size = sequenceEnd(update, done) - done;
  if (size == 0) return;
  if (size <= sizeof cutRest_) {
    std::copy_n(update.data() + done, size, cutRest_);
    cutRestSize_ = size;
  } else {
    cutRest_[0] = '\x18';  // CAN: the terminal drops the sequence
    cutRestSize_ = 1;
  }
}

}  // namespace

void open(int fd) {
  if (quick_ >= 0) ::close(quick_);
  quick_ = -1;
  fd_ = fd;
  struct stat st{};
  const bool known = ::fstat(fd, &st) == 0;
  if (known && S_ISREG(st.st_mode)) {
    way_ = Way::File;
  } else if (known && S_ISSOCK(st.st_mode)) {
    way_ = Way::Socket;
  } else {
    quick_ = reopenNotBlocking(fd);
    way_ = quick_ >= 0 ? Way::Reopened : Way::Blocking;
  }
}

int write(std::string_view bytes) {
  // Most updates of a transcript are empty: they cost no system call.
  if (bytes.empty()) return 0;
  int failure = 0;
  flightDone_ = 0;
  flightSize_ = bytes.size();
  flight_ = bytes.data();
  while (flightDone_ < bytes.size()) {
    // A descriptor that blocks is written once it has room, so that the
    // wait for it is this one, which every signal wakes.
    const bool room = way_ != Way::Blocking || hasRoom(0);
    if (room) {
      const ssize_t n = writeOnce(bytes, flightDone_);
      if (n > 0) continue;
      if (n == 0) {
        failure = EIO;
        break;
      }
      if (errno != EAGAIN && errno != EINTR) {
        failure = errno;
        break;
      }
    }
    const int wait = waitLeft();
    if (wait == 0) {
      failure = ETIMEDOUT;
      break;
    }
    // The wait wakes on the output and on every signal; the flags the
    // handlers set stay for the wait for keys to look at.
    pollfd p[2] = {{descriptor(), POLLOUT, 0}, {handler_flags::wakeFd(), POLLIN, 0}};
    ::poll(p, p[1].fd >= 0 ? 2 : 1, wait);
    handler_flags::clearWake();
  }
  // From the update in flight to the rest kept, with no handler between.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &before);
  if (flightDone_ > 0 && flightDone_ < bytes.size()) keepCutRest(bytes);
  flight_ = nullptr;
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return failure;
}

namespace {

// Writes all of `part` unless the output takes nothing for `stallMs`.
bool writePart(std::string_view part, std::atomic<std::size_t>& done, int stallMs) {
  while (done < part.size()) {
    const std::int64_t since = stalledSince_;
    const int left =
        since < 0 ? stallMs
                  : static_cast<int>(std::max<std::int64_t>(stallMs - (monotonicMs() - since), 0));
    // A descriptor that blocks is written only once it has room.
    if (way_ == Way::Blocking && !hasRoom(left)) return false;
    const ssize_t n = writeOnce(part, done);
    if (n > 0) continue;
    if (n == 0 || (errno != EAGAIN && errno != EINTR) || left == 0) return false;
    pollfd p{descriptor(), POLLOUT, 0};
    ::poll(&p, 1, left);
  }
  return true;
}

}  // namespace

bool writeBounded(std::string_view bytes, int stallMs) {
  // The rest of a cut sequence first: of the update in flight when a
  // handler cut in (the update then goes on after it), or as kept when the
  // main path gave up.
  if (const char* flight = flight_.load(); flight != nullptr && flightDone_ > 0) {
    const std::string_view update(flight, flightSize_);
    const std::size_t end = sequenceEnd(update, flightDone_);
    if (!writePart(update.substr(0, end), flightDone_, stallMs)) return false;
  } else if (cutRestSize_ > 0) {
    std::atomic<std::size_t> done{0};
    const bool whole = writePart(std::string_view(cutRest_, cutRestSize_), done, stallMs);
    cutRestSize_ = 0;
    if (!whole) return false;
  }
  std::atomic<std::size_t> done{0};
  return writePart(bytes, done, stallMs);
}

bool stalled() { return stalledSince_ >= 0; }

std::size_t taken() { return taken_; }

}  // namespace output_channel
