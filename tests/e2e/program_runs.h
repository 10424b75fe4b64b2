// SPDX-License-Identifier: MIT
// How the tests of the program's robustness run it: generous deadlines,
// the program alone or as a word of a shell command, a pane's text as lines,
// and the wait until every key typed has been read.
#pragma once

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "pane_snapshot.h"
#include "posix/output_channel.h"
#include "processes.h"
#include "scenario.h"
#include "tmux_session.h"

namespace e2e {

// Deadlines are generous: the suite runs beside others on a loaded machine.
inline constexpr Milliseconds kDeadline{20000};
inline constexpr Milliseconds kRunDeadline{10000};
// How long an end may take once asked of a run whose output takes nothing:
// the output's stall limit, with room for a loaded machine.
inline constexpr Milliseconds kStalledEndDeadline{4 * output_channel::kStallMs};

inline SessionOptions options(std::vector<std::pair<std::string, std::string>> environment = {},
                       std::vector<std::pair<std::string, std::string>> files = {}) {
  return SessionOptions{.environment = std::move(environment),
                        .files = std::move(files),
                        .timeout = kDeadline};
}

// The program alone, and as a word of a shell command.
inline std::vector<std::string> quelmarAlone() { return {quelmarBinary()}; }
inline std::string quelmar() { return shellQuote(quelmarBinary()); }

// The purchase of the golden race menu screen.
inline const Answers kPurchase = purchase({"15", "14", "13", "11", "10", "10"});

inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

inline std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// How many bytes typed on a terminal wait to be read.
inline int keysWaiting(const std::string& tty) {
  const int fd = open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) throw std::runtime_error("cannot open " + tty + ": " + std::strerror(errno));
  int count = -1;
  const int asked = ioctl(fd, FIONREAD, &count);
  close(fd);
  if (asked != 0) throw std::runtime_error("FIONREAD on " + tty + ": " + std::strerror(errno));
  return count;
}

// Once every key typed is read, the program waits for the next one.
inline ::testing::AssertionResult everyKeyRead(TmuxSession& session, const Program& program) {
  return session.waitFor(
      [&](const PaneSnapshot&) {
        return keysWaiting(program.tty) == 0 && waitsForKeys(program.pid);
      },
      "every key read");
}

// The first question with "12" typed on its line.
inline ::testing::AssertionResult type12(TmuxSession& session) {
  ::testing::AssertionResult asked = waitForQuestion(session, "Dextérité ");
  if (!asked) return asked;
  session.sendText("12");
  return session.waitForCursor(5, 13);
}

// The signal masks of a process, from /proc/<pid>/status: "SigCgt" (caught)
// or "SigIgn" (ignored); bit n - 1 stands for signal n.
inline std::uint64_t signalMask(pid_t pid, const std::string& field) {
  std::istringstream status(
      readWholeFile("/proc/" + std::to_string(pid) + "/status").value_or(""));
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field + ":", 0) == 0)
      return std::stoull(line.substr(field.size() + 1), nullptr, 16);
  throw std::runtime_error("no " + field + " for process " + std::to_string(pid));
}

}  // namespace e2e
