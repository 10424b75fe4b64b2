// SPDX-License-Identifier: MIT
#include "tests/support/pty_program.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "posix/write_all.h"

// Runs a program in a child process on a pseudo-terminal of its own and plays the terminal's part
// from the master side. The constructor prepares the terminal, environment and arguments, then
// forks. From then on read() is the one place that takes output in: it counts the bytes, keeps
// them if asked, and passes them to the Answerer, whose replies are sent back or held for
// takeHeld(). The waiting methods are loops over read(), so questions are answered only while a
// caller is in one of them. reap() records the exit status once, and the destructor kills a
// program not yet reaped.
extern char** environ;

namespace pty {
namespace {

// Reads errno, so nothing that could change it may come between the failed call and this one.
[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// A change "NAME=value" replaces the variable and a bare "NAME" removes it. With "TERM=linux",
// name is "TERM" and the old "TERM=..." entry is erased before the new one is added; the "=" in
// the comparison keeps a variable such as "TERMINFO". Of two changes to one name the later wins.
std::vector<std::string> changedEnvironment(const std::vector<std::string>& changes) {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) out.emplace_back(*e);
  for (const std::string& change : changes) {
    const std::string name = change.substr(0, change.find('='));
    std::erase_if(out, [&](const std::string& v) { return v.rfind(name + "=", 0) == 0; });
    if (change.find('=') != std::string::npos) out.push_back(change);
  }
  return out;
}

// The pointers lead into the strings themselves, so the vector must outlive their use and stay
// unchanged. The null at the end is what execve needs to find the end of the list.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// In the child: the terminal becomes its controlling terminal and its
// standard streams, then the program runs. Only async-signal-safe calls.
[[noreturn]] void becomeProgram(const char* tty, const char* input, bool errorsOnTerminal,
                                bool outputFull, char* const* argv, char* const* envp) {
  ::setsid();
  // Opened after setsid(), since only a session leader without a controlling terminal can take
  // one.
  const int slave = ::open(tty, O_RDWR);
  // 126 tells that the setup failed, 127 below that execve did.
  if (slave < 0) ::_exit(126);
  ::ioctl(slave, TIOCSCTTY, 0);
  if (outputFull) {
    // Written through a descriptor of its own that does not wait, until the
    // terminal takes no more.
    const int filler = ::open(tty, O_WRONLY | O_NONBLOCK | O_NOCTTY);
    if (filler < 0) ::_exit(126);
    // The terminal makes room as it moves what it holds along: full is
    // when it has taken nothing for a while.
    static const char kFill[4096] = {};
    for (;;) {
      // Only when a write takes nothing is the terminal given 100 ms to make room; if it does, the
      // filling goes on.
      if (::write(filler, kFill, sizeof kFill) > 0) continue;
      pollfd room{filler, POLLOUT, 0};
      if (::poll(&room, 1, 100) <= 0) break;
    }
    ::close(filler);
  }
  // An empty path means that the program reads from the terminal.
  const int in = *input == '\0' ? slave : ::open(input, O_RDONLY);
  const int err = errorsOnTerminal ? slave : ::open("/dev/null", O_WRONLY);
  if (in < 0 || err < 0) ::_exit(126);
  ::dup2(in, STDIN_FILENO);
  ::dup2(slave, STDOUT_FILENO);
  ::dup2(err, STDERR_FILENO);
  // The descriptors up to 2 are the standard streams just made and must stay open.
  for (const int fd : {slave, in, err})
    if (fd > STDERR_FILENO) ::close(fd);
  ::execve(argv[0], argv, envp);
  ::_exit(127);
}

}  // namespace

Answers xtermAnswers() {
  static const char* const kXterm[16] = {
      "0000/0000/0000", "cdcd/0000/0000", "0000/cdcd/0000", "cdcd/cdcd/0000",
      "0000/0000/eeee", "cdcd/0000/cdcd", "0000/cdcd/cdcd", "e5e5/e5e5/e5e5",
      "7f7f/7f7f/7f7f", "ffff/0000/0000", "0000/ffff/0000", "ffff/ffff/0000",
      "5c5c/5c5c/ffff", "ffff/0000/ffff", "0000/ffff/ffff", "ffff/ffff/ffff"};
  std::array<std::string, 16> colours;
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = std::string("rgb:") + kXterm[i];
  return {colours, "rgb:0000/0000/0000", true, false};
}

// The colours `bytes` set (OSC 4 and OSC 12 with a colour), as this
// terminal's own from now on.
void Answerer::takeColoursSet(std::string_view bytes) {
  // For "4;3;rgb:..." the ";rgb:" is at 3, so the index is the "3" before it and the stored colour
  // starts at "rgb:", the form in which answer() sends it back. A colour question has no ";rgb:"
  // and is passed over.
  for (std::size_t at = bytes.find("\x1b]"); at != std::string_view::npos;
       at = bytes.find("\x1b]", at + 1)) {
    const std::size_t end = bytes.find('\a', at);
    // Not finished yet: answer() keeps the unfinished tail for the next read.
    if (end == std::string_view::npos) return;
    const std::string_view body = bytes.substr(at + 2, end - at - 2);
    const std::size_t rgb = body.find(";rgb:");
    if (rgb == std::string_view::npos) continue;
    if (body.substr(0, 3) == "12;" && answers_.cursor) {
      answers_.cursor = std::string(body.substr(3));
    } else if (body.substr(0, 2) == "4;" && answers_.colours) {
      const int n = std::atoi(std::string(body.substr(2, rgb - 2)).c_str());
      if (n >= 0 && n < 16) (*answers_.colours)[static_cast<std::size_t>(n)] = body.substr(rgb + 1);
    }
  }
}

// A terminal answers each question in the order it came.
std::string Answerer::answer(std::string_view bytes) {
  // With nothing to answer, the output is not gathered in pending_ either.
  if (!answers_.colours && !answers_.cursor && !answers_.deviceAttributes &&
      !answers_.cursorStyle)
    return {};
  // A question may be split between two reads, so the scan runs over the kept tail and the new
  // bytes together. seen points into pending_, which must not change until the erase at the end.
  pending_.append(bytes);
  const std::string_view seen = pending_;
  // Done before any question is looked at, so a question gets the colours set anywhere in these
  // bytes, even after it.
  if (answers_.afterTheWrite) takeColoursSet(seen);
  std::string replies;
  std::size_t scanned = 0;  // the questions before this are answered
  for (;;) {
    const std::size_t at = seen.find('\x1b', scanned);
    if (at == std::string_view::npos) {
      scanned = seen.size();
      break;
    }
    const std::string_view rest = seen.substr(at);
    // Three bytes are needed to tell the kinds of sequence apart; a shorter tail waits for more.
    if (rest.size() < 3) {
      scanned = at;
      break;
    }
    if (rest.substr(0, 2) == "\x1bP") {
      const std::size_t end = rest.find("\x1b\\", 2);
      if (end == std::string_view::npos) {
        scanned = at;
        break;
      }
      // The request for the cursor style; with style 2 the reply is ESC P 1 $ r 2 SP q ESC \.
      if (rest.substr(2, end - 2) == "$q q" && answers_.cursorStyle)
        replies += "\x1bP1$r" + std::to_string(*answers_.cursorStyle) + " q\x1b\\";
      scanned = at + end + 2;
      continue;
    }
    if (rest.substr(0, 3) == "\x1b[c") {
      if (answers_.deviceAttributes) replies += "\x1b[?62;22c";
      scanned = at + 3;
      continue;
    }
    // ESC ] P and ESC ] R are the Linux console's palette codes, which have no BEL at their end.
    // Waiting for one would hold up every later question.
    if (rest[1] == ']' && rest[2] != 'P' && rest[2] != 'R') {
      const std::size_t end = rest.find('\a');
      if (end == std::string_view::npos) {
        scanned = at;
        break;
      }
      const std::string_view body = rest.substr(2, end - 2);
      if (body == "12;?" && answers_.cursor) {
        replies += "\x1b]12;" + *answers_.cursor + "\a";
      } else if (body.substr(0, 2) == "4;" && body.size() > 4 &&
                 body.substr(body.size() - 2) == ";?" && answers_.colours) {
        // "4;3;?" has five characters, and taking off two at each end leaves the index "3".
        const std::string index(body.substr(2, body.size() - 4));
        const int n = std::atoi(index.c_str());
        if (n >= 0 && n < 16) {
          replies += "\x1b]4;" + index + ";" + (*answers_.colours)[static_cast<std::size_t>(n)] +
                     "\a";
        }
      }
      scanned = at + end + 1;
      continue;
    }
    // Only the ESC is stepped over, so a sequence that starts right after it is still seen.
    scanned = at + 1;
  }
  pending_.erase(0, scanned);
  return replies;
}

Program::Program(const Start& start, Answers answers)
    : answerer_(std::move(answers)), keepOutput_(start.keepOutput) {
  // execve does not search PATH, so the first argument must be the path of the program.
  if (start.argv.empty()) throw std::invalid_argument("pty::Program: no program to run");
  // Closed on exec, so that the program does not hold the master side: closing it here then hangs
  // up the terminal.
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) fail("posix_openpt");
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) fail("grantpt/unlockpt");
  const char* name = ::ptsname(master_);
  if (name == nullptr) fail("ptsname");
  tty_ = name;
  // The size is set before the fork, so the program finds it at its first look.
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(start.rows);
  ws.ws_col = static_cast<unsigned short>(start.columns);
  if (::ioctl(master_, TIOCSWINSZ, &ws) != 0) fail("TIOCSWINSZ");
  // Taken before the program can change anything; modesAsAtStart() compares with this.
  if (::tcgetattr(master_, &modesAtStart_) != 0) fail("tcgetattr");
  // Writes that do not wait: offer() gives up on a terminal that is full.
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);

  // Everything the child needs, made before the fork.
  std::vector<std::string> env = changedEnvironment(start.environment);
  std::vector<char*> envp = pointers(env);
  std::vector<std::string> args = start.argv;
  std::vector<char*> argp = pointers(args);

  // Taken before the fork, so times measured from it include starting the program.
  started_ = Clock::now();
  pid_ = ::fork();
  if (pid_ < 0) fail("fork");
  // becomeProgram() never returns, so the child runs none of the code after this.
  if (pid_ == 0) {
    becomeProgram(tty_.c_str(), start.input.c_str(), start.errorsOnTerminal, start.outputFull,
                  argp.data(), envp.data());
  }
}

Program::~Program() {
  if (!status_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    // Waits without a time limit, which ends because SIGKILL cannot be caught or ignored; it also
    // leaves no zombie behind.
    reap(0);
  }
  if (master_ >= 0) ::close(master_);
}

std::optional<termios> Program::modes() const {
  termios now{};
  if (::tcgetattr(master_, &now) != 0) return std::nullopt;
  return now;
}

// Compares the local, input and output flags only, not the control flags or special characters.
// Modes that cannot be read count as changed.
bool Program::modesAsAtStart() const {
  const std::optional<termios> now = modes();
  return now && now->c_lflag == modesAtStart_.c_lflag && now->c_iflag == modesAtStart_.c_iflag &&
         now->c_oflag == modesAtStart_.c_oflag;
}

void Program::send(std::string_view bytes) {
  // writeAll() returns the error number, or 0; fail() looks for it in errno.
  if (const int error = writeAll(master_, bytes)) {
    errno = error;
    fail("write to the terminal");
  }
}

// One write, which may take only part of the bytes; the result is how many went in, 0 if none did.
std::size_t Program::offer(std::string_view bytes) {
  const ssize_t n = ::write(master_, bytes.data(), bytes.size());
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

std::string Program::takeHeld() {
  std::string out;
  out.swap(held_);
  return out;
}

void Program::signal(int sig) const { ::kill(pid_, sig); }

// A result of 0 can mean a timeout, an interrupted read or the end of the output; outputEnded_
// tells the end from the others.
std::size_t Program::read(int timeoutMs) {
  if (outputEnded_) return 0;
  pollfd p{master_, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0) return 0;
  char buffer[65536];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
  if (n <= 0) {
    // EIO: the program's side of the terminal is closed.
    outputEnded_ = true;
    return 0;
  }
  const std::string_view got(buffer, static_cast<std::size_t>(n));
  if (keepOutput_) output_.append(got);
  bytes_ += got.size();
  ++reads_;
  const std::string replies = answerer_.answer(got);
  if (!replies.empty()) {
    if (answerer_.answers().hold) {
      held_ += replies;
    } else {
      send(replies);
    }
  }
  return got.size();
}

// Searches the kept output, so it needs keepOutput. Each round searches again from the same place
// and so finds a text split between two reads, and the search comes before the deadline check, so
// text from the last read still counts.
bool Program::waitFor(std::string_view text, std::size_t from, Milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  while (output_.find(text, from) == std::string::npos) {
    if (Clock::now() >= end || outputEnded_) return false;
    read(50);
  }
  return true;
}

// Both times are limits for a single wait, not for the whole call: output that keeps coming with
// short pauses is read on past atLeast.
std::size_t Program::readSome(std::size_t atLeast, int quietMs, int giveUpMs) {
  std::size_t got = 0;
  while (!outputEnded_) {
    // Enough: stop at the first pause. Not yet: wait as long as allowed.
    const std::size_t n = read(got >= atLeast ? quietMs : giveUpMs);
    if (n == 0) break;
    got += n;
  }
  return got;
}

void Program::readToTheEnd(Milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  while (!outputEnded_ && Clock::now() < end) read(50);
}

Clock::time_point Program::firstByte(int giveUpMs) {
  pollfd p{master_, POLLIN, 0};
  ::poll(&p, 1, giveUpMs);
  // Taken before the read, so that handling and answering the output is not in the time. If
  // nothing came, this is the moment of giving up.
  const Clock::time_point t = Clock::now();
  read(0);
  return t;
}

// With WNOHANG a program still running gives false; with 0 the call waits for its end.
bool Program::reap(int options) {
  if (status_) return true;
  int status = 0;
  rusage usage{};
  pid_t done = -1;
  while ((done = ::wait4(pid_, &status, options, &usage)) < 0 && errno == EINTR) {
  }
  if (done != pid_) return false;
  // As shells do it: an exit with 3 gives 3, a death by SIGKILL (9) gives 137.
  status_ = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  // wait4 gives the figure for this child alone; Linux counts it in KiB.
  peakKiB_ = usage.ru_maxrss;
  return true;
}

std::optional<int> Program::waitForExit(Milliseconds deadline, Output output) {
  if (status_) return status_;
  const auto end = Clock::now() + deadline;
  while (Clock::now() < end) {
    // Reading comes first, because a program blocked on a full terminal would never exit. The exit
    // is looked for only once a read brings nothing.
    if (output == Output::Read && read(50) > 0) continue;
    if (reap(WNOHANG)) {
      // What it wrote last is still to be read.
      for (int tries = 0; output == Output::Read && tries < 100 && !outputEnded_; ++tries) read(20);
      return status_;
    }
    // Nothing to wait on in a read: the output has ended or is left unread.
    if (output == Output::LeftUnread || outputEnded_) ::poll(nullptr, 0, 5);
  }
  // The program is left running, and the caller may wait again.
  return std::nullopt;
}

}  // namespace pty
