// SPDX-License-Identifier: MIT
#include "bench/pty_run.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "posix/write_all.h"

namespace {

// Runs a program under a reaper process by forking twice, and leaves the bench with the master
// side of the terminal, the program's id and a pipe for its peak memory. Output is read in
// readAvailable alone; readSome, drain, firstByte and finish go through it and so share the
// counts, the kept text and the end flag, after which nothing more is read. finish() waits for the
// program, so the program must be ending by itself or have had terminate() first; the destructor
// calls both when the reaper has not been waited for yet.
[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// In the program's process: the terminal becomes its controlling terminal
// and its standard streams.
[[noreturn]] void becomeProgram(const char* slaveName, const std::string& path,
                                const std::string& inputFile) {
  ::setsid();
  // Opened after setsid: only a session leader without a controlling terminal can take this one.
  const int slave = ::open(slaveName, O_RDWR);
  if (slave < 0) ::_exit(126);
  ::ioctl(slave, TIOCSCTTY, 0);
  int input = slave;
  if (!inputFile.empty()) {
    input = ::open(inputFile.c_str(), O_RDONLY);
    if (input < 0) ::_exit(126);
  }
  ::dup2(input, STDIN_FILENO);
  ::dup2(slave, STDOUT_FILENO);
  ::dup2(slave, STDERR_FILENO);
  // A descriptor of 0 to 2 is itself one of the standard streams by now, and closing it would take
  // that stream from the program.
  if (slave > STDERR_FILENO) ::close(slave);
  if (input > STDERR_FILENO && input != slave) ::close(input);
  ::setenv("TERM", "xterm-256color", 1);
  ::unsetenv("NO_COLOR");
  ::execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
  ::_exit(127);
}

}  // namespace

PtyRun::PtyRun(const std::string& path, const std::string& inputFile, int rows, int columns) {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0) fail("posix_openpt");
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) fail("grantpt/unlockpt");
  const char* name = ::ptsname(master_);
  if (name == nullptr) fail("ptsname");
  // Copied at once: ptsname may answer from a static buffer that a later call overwrites.
  const std::string slaveName = name;
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(columns);
  if (::ioctl(master_, TIOCSWINSZ, &ws) != 0) fail("TIOCSWINSZ");

  int report[2];
  int pidPipe[2];
  if (::pipe(report) != 0 || ::pipe(pidPipe) != 0) fail("pipe");
  started_ = Clock::now();
  reaper_ = ::fork();
  if (reaper_ < 0) fail("fork");
  if (reaper_ == 0) {
    ::close(master_);
    ::close(report[0]);
    ::close(pidPipe[0]);
    // The program is the reaper's only child, so the usage of the reaper's children is the
    // program's alone, apart from anything else the bench has started.
    const pid_t program = ::fork();
    if (program == 0) {
      ::close(report[1]);
      ::close(pidPipe[1]);
      becomeProgram(slaveName.c_str(), path, inputFile);
    }
    const long id = program;
    (void)!::write(pidPipe[1], &id, sizeof id);
    ::close(pidPipe[1]);
    int status = 0;
    while (::waitpid(program, &status, 0) < 0 && errno == EINTR) {
    }
    // Asked for after the wait, since RUSAGE_CHILDREN counts only children already waited for.
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const long peak = usage.ru_maxrss;
    (void)!::write(report[1], &peak, sizeof peak);
    ::_exit(0);
  }
  ::close(report[1]);
  ::close(pidPipe[1]);
  reportFd_ = report[0];
  long id = -1;
  // Blocks until the reaper has forked. The bench's own write end is closed by then, so a reaper
  // that died early gives a short read here, not an endless wait.
  if (::read(pidPipe[0], &id, sizeof id) != static_cast<ssize_t>(sizeof id)) fail("program id");
  ::close(pidPipe[0]);
  program_ = static_cast<pid_t>(id);
}

PtyRun::~PtyRun() {
  if (reaper_ > 0) {
    terminate();
    finish();
  }
  if (master_ >= 0) ::close(master_);
  if (reportFd_ >= 0) ::close(reportFd_);
}

std::string terminalColour(int index) {
  static const char* const kXterm[16] = {
      "0000/0000/0000", "cdcd/0000/0000", "0000/cdcd/0000", "cdcd/cdcd/0000",
      "0000/0000/eeee", "cdcd/0000/cdcd", "0000/cdcd/cdcd", "e5e5/e5e5/e5e5",
      "7f7f/7f7f/7f7f", "ffff/0000/0000", "0000/ffff/0000", "ffff/ffff/0000",
      "5c5c/5c5c/ffff", "ffff/0000/ffff", "0000/ffff/ffff", "ffff/ffff/ffff"};
  return std::string("rgb:") + (index < 0 ? "0000/0000/0000" : kXterm[index & 15]);
}

void PtyRun::send(const std::string& bytes) {
  if (const int error = writeAll(master_, bytes)) {
    // writeAll hands its error back as a value, while fail() takes its text from errno.
    errno = error;
    fail("write to the terminal");
  }
}

// One read of what is there within the timeout; 0 at a timeout. The end of
// the output shows as EIO once the program's side of the terminal is closed.
std::size_t PtyRun::readAvailable(int timeoutMs) {
  if (ended_) return 0;
  pollfd p{master_, POLLIN, 0};
  const int ready = ::poll(&p, 1, timeoutMs);
  if (ready < 0 && errno == EINTR) return 0;
  if (ready <= 0) return 0;
  char buffer[65536];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n <= 0) {
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
    ended_ = true;
    return 0;
  }
  bytes_ += static_cast<std::size_t>(n);
  ++reads_;
  if (keep_) kept_.append(buffer, static_cast<std::size_t>(n));
  if (answer_) {
    // The questions end with the device-attributes request: the answers
    // to all of them go back at once, in order.
    const std::string seen = tail_ + std::string(buffer, static_cast<std::size_t>(n));
    if (seen.find("\x1b[c") != std::string::npos) {
      std::string answers;
      for (int i = 0; i < 16; ++i) {
        answers += "\x1b]4;" + std::to_string(i) + ";" + terminalColour(i) + "\x1b\\";
      }
      answers += "\x1b]12;" + terminalColour(-1) + "\x1b\\\x1b[?62;22c";
      send(answers);
    }
    // The request is three bytes long, so two are enough to carry over: a read ending in ESC [ and
    // a next one starting with c are joined and seen. Two bytes can't hold a whole request, so
    // none is answered twice.
    tail_ = seen.substr(seen.size() >= 2 ? seen.size() - 2 : 0);
  }
  return static_cast<std::size_t>(n);
}

std::size_t PtyRun::readSome(std::size_t atLeast, int quietMs, int giveUpMs) {
  std::size_t got = 0;
  while (!ended_) {
    // Enough: stop at the first pause. Not yet: wait as long as allowed.
    const std::size_t n = readAvailable(got >= atLeast ? quietMs : giveUpMs);
    if (n == 0) break;
    got += n;
  }
  return got;
}

void PtyRun::drain() {
  while (!ended_) readAvailable(5000);
}

PtyRun::Clock::time_point PtyRun::firstByte(int giveUpMs) {
  pollfd p{master_, POLLIN, 0};
  ::poll(&p, 1, giveUpMs);
  // Taken before the bytes are read, so that reading them is not timed. When nothing comes, this
  // is the moment the wait was given up.
  const Clock::time_point t = Clock::now();
  readAvailable(0);
  return t;
}

void PtyRun::terminate() {
  if (program_ > 0) ::kill(program_, SIGTERM);
}

long PtyRun::finish() {
  if (reaper_ <= 0) return -1;
  // The program may still write while it ends: keep its terminal drained.
  while (!ended_) {
    // Zero means a quiet 50 ms or the end of the output. The reaper is then polled without
    // blocking, so the loop also stops when the program is gone but the terminal has not reported
    // its end.
    if (readAvailable(50) == 0) {
      int status = 0;
      if (::waitpid(reaper_, &status, WNOHANG) == reaper_) {
        reaper_ = -1;
        break;
      }
    }
  }
  long peak = -1;
  // The reaper writes the figure before it exits, so it is still in the pipe after the reaper has
  // been waited for; a short read gives -1.
  if (::read(reportFd_, &peak, sizeof peak) != static_cast<ssize_t>(sizeof peak)) peak = -1;
  if (reaper_ > 0) {
    int status = 0;
    while (::waitpid(reaper_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  // Marks the run as over: a second finish() returns -1, and the destructor neither signals nor
  // waits for ids the system may have given to other processes.
  reaper_ = -1;
  program_ = -1;
  return peak;
}
