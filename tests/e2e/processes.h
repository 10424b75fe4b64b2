// SPDX-License-Identifier: MIT
// Processes and terminals as the tests see them from the outside: running a
// program with a deadline (the one runner of the harness, tmux included),
// reading a process's state and its children from /proc, telling whether
// the program sleeps in its wait for a key, and reading or writing a
// terminal device that belongs to another process.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

using Milliseconds = std::chrono::milliseconds;

struct Finished {
  std::optional<int> status;  // exit status, 128 + n after signal n; nothing if it hung
  std::string out;
  std::string err;
};

struct RunOptions {
  // Opened as standard input, never as a controlling terminal.
  std::string input = "/dev/null";
  // Standard output and error collected, or thrown away.
  bool collect = true;
  // Killed with SIGKILL once this has passed; waited for without end if none.
  std::optional<Milliseconds> deadline{};
  // "NAME=value" entries; the tests' own environment when none.
  std::optional<std::vector<std::string>> environment{};
};

// Runs a program found on PATH and waits for its end. Throws
// std::runtime_error when it cannot be started.
Finished runProgram(const std::vector<std::string>& argv, const RunOptions& options = {});

// Reads a child's standard output and error from their pipes until both are
// closed at the other end, or until the deadline if one is given, and closes
// them.
void readPipes(int outFd, int errFd, std::string& out, std::string& err,
               std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

std::optional<std::string> readWholeFile(const std::filesystem::path& path);

struct ProcessInfo {
  char state = '?';  // R, S, T, Z ... as /proc/PID/stat gives it
  pid_t parent = -1;
};
std::optional<ProcessInfo> processInfo(pid_t pid);

// A live descendant of `root` (child, grandchild ...) running `executable`.
std::optional<pid_t> findDescendant(pid_t root, const std::filesystem::path& executable);

// True while the process sleeps in poll with no deadline: its key decoder
// holds nothing unfinished and it waits for the next key, not in the pause
// before the key wait.
bool waitsForKeys(pid_t pid);

// `stty -g` of a terminal, read from the outside. Throws when stty fails.
std::string sttyOf(const std::string& tty);

// Writes bytes to a terminal or fifo that another process reads, without
// making it this process's controlling terminal. Throws when it cannot.
void writeTo(const std::string& path, std::string_view bytes);

}  // namespace e2e
