// SPDX-License-Identifier: MIT
#include "processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "posix/write_all.h"

// Starts programs with posix_spawnp, gathers their output through pipes and reports how they
// ended, and looks at other processes through /proc. runProgram sets up the child's descriptors,
// lets readPipes drain both pipes up to the deadline, and only then waits for the child.
// processInfo parses the stat line that findDescendant and waitsForKeys rely on. sttyOf is a
// runProgram call with a terminal as standard input, while writeTo opens such a device itself.
extern char** environ;

namespace e2e {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

void closePipe(int fds[2]) {
  for (int i = 0; i < 2; ++i)
    if (fds[i] >= 0) close(fds[i]);
}

// Folds both kinds of end into one number, as a shell does: exit(3) gives 3, death by SIGKILL (9)
// gives 137.
int statusOf(int waitStatus) {
  return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

}  // namespace

Finished runProgram(const std::vector<std::string>& argv, const RunOptions& options) {
  if (argv.empty()) throw std::invalid_argument("runProgram: no program to run");
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  if (options.environment) {
    for (const std::string& variable : *options.environment)
      env.push_back(const_cast<char*>(variable.c_str()));
    env.push_back(nullptr);
  }

  // -1 marks an end not opened yet, so closePipe is right even when the first pipe2 worked and the
  // second failed.
  int out[2] = {-1, -1};
  int err[2] = {-1, -1};
  if (options.collect && (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)) {
    // Saved at once, because the closes below may change errno.
    const int error = errno;
    closePipe(out);
    closePipe(err);
    throw std::runtime_error(std::string("pipe: ") + std::strerror(error));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, options.input.c_str(), O_RDONLY | O_NOCTTY, 0);
  if (options.collect) {
    // The copies at 1 and 2 lose close-on-exec, so the program keeps them while the original pipe
    // ends vanish at exec.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(),
                                   options.environment ? env.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  if (options.collect) {
    // The parent must drop its write ends, or the pipes would never reach end of file and
    // readPipes would wait on after the child is gone.
    close(out[1]);
    close(err[1]);
  }
  // posix_spawnp returns the error number instead of setting errno.
  if (spawned != 0) {
    if (options.collect) {
      close(out[0]);
      close(err[0]);
    }
    throw std::runtime_error("cannot run " + argv[0] + ": " + std::strerror(spawned));
  }

  std::optional<Clock::time_point> end;
  // One end time covers both the reading and the waiting, so the two together get a single
  // deadline.
  if (options.deadline) end = Clock::now() + *options.deadline;
  Finished result;
  // Read before waiting: a child that fills a pipe blocks until someone empties it and would never
  // exit. readPipes also closes both read ends.
  if (options.collect) readPipes(out[0], err[0], result.out, result.err, end);
  int status = 0;
  if (!end) {
    while (waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) return result;
    }
    result.status = statusOf(status);
    return result;
  }
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return result;
    // Reached only after waitpid found the child still running. The blocking wait after the kill
    // reaps it, so no zombie stays; status is left empty, but output read so far is returned.
    if (Clock::now() >= *end) {
      kill(pid, SIGKILL);
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return result;
    }
    std::this_thread::sleep_for(Milliseconds(1));
  }
  result.status = statusOf(status);
  return result;
}

// Polls both pipes together, so the child cannot block on one while the other is being read. It
// owns both descriptors from here on and closes them on each way out.
void readPipes(int outFd, int errFd, std::string& out, std::string& err,
               std::optional<Clock::time_point> deadline) {
  // Milliseconds to wait in poll: -1 for ever, 0 once the deadline is past.
  auto left = [&deadline]() -> int {
    if (!deadline) return -1;
    // The cast drops fractions: 0.4 ms left becomes 0 and counts as past. The lower bound of 0
    // keeps a late call from yielding a negative number, which poll takes as no limit.
    return static_cast<int>(std::max<Milliseconds::rep>(
        std::chrono::duration_cast<Milliseconds>(*deadline - Clock::now()).count(), 0));
  };
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open = 2;
  while (open > 0) {
    const int wait = left();
    if (wait == 0) break;
    if (poll(fds, 2, wait) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // Any event leads to a read, not just POLLIN: a hangup may come alone, and the read then
      // returns 0.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        // poll ignores negative descriptors, so the other pipe can be read on its own.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (pollfd& fd : fds)
    if (fd.fd >= 0) close(fd.fd);
}

std::optional<std::string> readWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::optional<ProcessInfo> processInfo(pid_t pid) {
  std::optional<std::string> stat = readWholeFile("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return std::nullopt;
  // The name in parentheses may hold blanks and parentheses of its own.
  const std::size_t nameEnd = stat->rfind(')');
  if (nameEnd == std::string::npos) return std::nullopt;
  // For "42 (a) b) S 7 ..." the rest is " S 7 ...", which gives state S and parent 7.
  std::istringstream rest(stat->substr(nameEnd + 1));
  ProcessInfo info;
  if (!(rest >> info.state >> info.parent)) return std::nullopt;
  return info;
}

std::optional<pid_t> findDescendant(pid_t root, const fs::path& executable) {
  std::error_code error;
  // /proc/PID/exe names the resolved file, so a path through a symbolic link has to be resolved
  // before comparing.
  const fs::path wanted = fs::canonical(executable, error);
  if (error) return std::nullopt;
  std::multimap<pid_t, pid_t> children;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = std::stoi(name);
    // A process may end between the listing and this read; it is then left out.
    if (std::optional<ProcessInfo> info = processInfo(pid)) children.emplace(info->parent, pid);
  }
  // Walks down from root through the parent-to-child map; root itself is never a candidate.
  std::vector<pid_t> todo{root};
  while (!todo.empty()) {
    const pid_t parent = todo.back();
    todo.pop_back();
    auto [first, last] = children.equal_range(parent);
    for (auto it = first; it != last; ++it) {
      const pid_t pid = it->second;
      std::error_code ignored;
      const fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ignored);
      std::optional<ProcessInfo> info = processInfo(pid);
      // The state is read afresh, since the child may have ended after the map was built.
      if (exe == wanted && info && info->state != 'Z') return pid;
      todo.push_back(pid);
    }
  }
  return std::nullopt;
}

bool waitsForKeys(pid_t pid) {
  std::optional<ProcessInfo> info = processInfo(pid);
  if (!info || info->state != 'S') return false;
  std::optional<std::string> call = readWholeFile("/proc/" + std::to_string(pid) + "/syscall");
  if (!call) return false;
  std::istringstream words(*call);
  long number = -1;
  std::string fds;
  std::string count;
  std::string timeout;
  if (!(words >> number >> fds >> count >> timeout)) return false;  // "running"
  // The line holds the call number in decimal, then the arguments in hexadecimal; the third
  // argument is the fourth word.
  const std::uint64_t third = std::stoull(timeout, nullptr, 16);
#ifdef SYS_poll
  // The timeout is a 32-bit int, so only the low half counts: 0xffffffff and 0xffffffffffffffff
  // both mean -1.
  if (number == SYS_poll) return (third & 0xffffffffu) == 0xffffffffu;  // a timeout of -1
#endif
  if (number == SYS_ppoll) return third == 0;  // no timespec
  return false;
}

std::string sttyOf(const std::string& tty) {
  Finished stty = runProgram({"stty", "-g"}, {.input = tty, .deadline = Milliseconds(10000)});
  // A stty killed at the deadline has an empty status, which also differs from 0 and so throws.
  if (stty.status != 0) throw std::runtime_error("stty -g < " + tty + " failed: " + stty.err);
  if (!stty.out.empty() && stty.out.back() == '\n') stty.out.pop_back();
  return stty.out;
}

void writeTo(const std::string& path, std::string_view bytes) {
  // With O_NONBLOCK, opening a fifo that has no reader fails at once instead of hanging the test.
  const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
  const int error = writeAll(fd, bytes);
  close(fd);
  if (error != 0) throw std::runtime_error("cannot write to " + path + ": " + std::strerror(error));
}

}  // namespace e2e
