// SPDX-License-Identifier: MIT
#include "pty_terminal.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "posix/write_all.h"

// Runs a program on a pseudo-terminal and plays the terminal's part: what the program writes is
// collected in output_, and queries found in it are answered as answers_ says. The constructor
// forks the child onto the slave side, and the other methods work on the master. waitFor and
// waitForExitWithin advance by calling pump, which reads one chunk and hands it to
// answerQuestions, so replies arise only while something pumps.
extern char** environ;

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kDeadline = std::chrono::seconds(10);

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// A change "NAME=value" replaces the variable, and a bare "NAME" removes it.
std::vector<std::string> changedEnvironment(const std::vector<std::string>& changes) {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) out.emplace_back(*e);
  for (const std::string& change : changes) {
    const std::string name = change.substr(0, change.find('='));
    // The "=" in the prefix matters: changing TERM must not remove TERMINFO.
    std::erase_if(out, [&](const std::string& v) { return v.rfind(name + "=", 0) == 0; });
    if (change.find('=') != std::string::npos) out.push_back(change);
  }
  return out;
}

}  // namespace

PtyTerminal::PtyTerminal(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment, Answers answers)
    : answers_(std::move(answers)) {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) fail("posix_openpt");
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) fail("grantpt");
  const char* name = ::ptsname(master_);
  if (name == nullptr) fail("ptsname");
  // Copied because ptsname returns a buffer that a later call may overwrite.
  const std::string slaveName = name;
  // Set before the fork, so the program finds 25 rows of 80 columns from its first look.
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  ::ioctl(master_, TIOCSWINSZ, &ws);

  // Everything the child needs, made before the fork.
  std::vector<std::string> env = changedEnvironment(environment);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (std::string& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);

  pid_ = ::fork();
  if (pid_ < 0) fail("fork");
  if (pid_ == 0) {
    ::setsid();
    // setsid has left the child without a controlling terminal, which is what allows TIOCSCTTY to
    // take this one.
    const int slave = ::open(slaveName.c_str(), O_RDWR);
    if (slave < 0) ::_exit(126);
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(slave, STDIN_FILENO);
    ::dup2(slave, STDOUT_FILENO);
    ::dup2(slave, STDERR_FILENO);
    // If the slave already landed on 0, 1 or 2, closing it would take away a standard stream.
    if (slave > STDERR_FILENO) ::close(slave);
    ::execve(argp[0], argp.data(), envp.data());
    ::_exit(127);
  }
}

PtyTerminal::~PtyTerminal() {
  // Once status_ is set the child has been reaped and its number may belong to another process, so
  // it must not be killed again.
  if (!status_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  if (master_ >= 0) ::close(master_);
}

void PtyTerminal::send(std::string_view bytes) {
  if (writeAll(master_, bytes) != 0) throw std::runtime_error("write to the terminal");
}

// Hands over the replies kept back by answers_.hold and empties the store, so each is given out
// once.
std::string PtyTerminal::takeHeld() {
  std::string out;
  out.swap(held_);
  return out;
}

void PtyTerminal::signal(int sig) { ::kill(pid_, sig); }

// True means that more output may come, even after a timeout or an interrupted read; false means
// that the output has ended for good.
bool PtyTerminal::pump(int timeoutMs) {
  if (outputEnded_) return false;
  pollfd p{master_, POLLIN, 0};
  const int ready = ::poll(&p, 1, timeoutMs);
  if (ready <= 0) return true;
  char buffer[8192];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n < 0 && errno == EINTR) return true;
  if (n <= 0) {
    // EIO: the program's side of the terminal is closed.
    outputEnded_ = true;
    return false;
  }
  output_.append(buffer, static_cast<std::size_t>(n));
  answerQuestions();
  return true;
}

// A terminal answers each question in the order it came.
void PtyTerminal::answerQuestions() {
  std::string replies;
  for (;;) {
    // scanned_ marks how far output_ has been searched. A sequence cut off by the end of a chunk
    // leaves it at the escape character, so the next call sees the sequence whole.
    const std::size_t at = output_.find('\x1b', scanned_);
    if (at == std::string::npos) {
      scanned_ = output_.size();
      break;
    }
    const std::string_view rest = std::string_view(output_).substr(at);
    if (rest.size() < 3) {
      scanned_ = at;
      break;
    }
    if (rest.substr(0, 3) == "\x1b[c") {
      if (answers_.deviceAttributes) replies += "\x1b[?62;22c";
      scanned_ = at + 3;
      continue;
    }
    // The Linux console's palette sequences, ESC ] P and ESC ] R, have no closing bell; waiting
    // for one would hold up the scan.
    if (rest[1] == ']' && rest[2] != 'P' && rest[2] != 'R') {
      const std::size_t end = rest.find('\a');
      if (end == std::string_view::npos) {
        scanned_ = at;
        break;
      }
      const std::string_view body = rest.substr(2, end - 2);
      if (body == "12;?" && answers_.cursor) {
        replies += "\x1b]12;" + *answers_.cursor + "\a";
      } else if (body.substr(0, 2) == "4;" && body.size() > 4 &&
                 body.substr(body.size() - 2) == ";?" && answers_.colours) {
        // Cuts off "4;" and ";?": "4;12;?" has 6 characters, so 2 are taken from position 2,
        // giving "12".
        const std::string index(body.substr(2, body.size() - 4));
        const int n = std::atoi(index.c_str());
        // Guards the lookup in the colour table; an index outside 0 to 15 gets no reply.
        if (n >= 0 && n < 16) {
          replies += "\x1b]4;" + index + ";" + (*answers_.colours)[n] + "\a";
        }
      }
      scanned_ = at + end + 1;
      continue;
    }
    scanned_ = at + 1;
  }
  if (replies.empty()) return;
  if (answers_.hold) {
    held_ += replies;
  } else {
    send(replies);
  }
}

bool PtyTerminal::waitFor(std::string_view text, std::size_t from) {
  const auto deadline = Clock::now() + kDeadline;
  // Searches again from the same place after each chunk, because the text may be split across two
  // reads.
  while (output_.find(text, from) == std::string::npos) {
    if (Clock::now() >= deadline || !pump(50)) return output_.find(text, from) != std::string::npos;
  }
  return true;
}

std::optional<int> PtyTerminal::waitForExitWithin(int ms) {
  // A child can be reaped only once, so later calls return the stored status.
  if (status_) return status_;
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < deadline) {
    // Reading goes on during the wait, as a program blocked on a full terminal could not exit.
    pump(50);
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // What it wrote last is still to be read.
      for (int tries = 0; tries < 100 && pump(20); ++tries) {
      }
      // Death by signal 9 gives 137; a normal exit gives its own status.
      status_ = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
      return status_;
    }
  }
  return std::nullopt;
}

}  // namespace e2e
