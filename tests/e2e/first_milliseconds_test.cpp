// SPDX-License-Identifier: MIT
// The first milliseconds of a run: whatever ends it while it starts (a
// signal at any moment, a terminal that reads nothing, memory running out
// at any allocation), the terminal is left with the modes it had.
#include <poll.h>
#include <signal.h>
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "creation/program_run.h"
#include "processes.h"
#include "program_runs.h"
#include "tests/support/failing_allocation.h"
#include "tests/support/pty_program.h"
#include "tmux_session.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// The report without its line ends, which the terminal's output modes turn
// into others.
constexpr std::string_view kOutOfMemoryText =
    kOutOfMemoryLines.substr(1, kOutOfMemoryLines.size() - 2);

std::string modesText(const pty::Program& program) {
  const std::optional<termios> now = program.modes();
  if (!now) return "unreadable";
  std::ostringstream text;
  text << "c_lflag " << std::oct << now->c_lflag << " (" << program.modesAtStart().c_lflag
       << " at start)";
  return text.str();
}

// Waits until `done` holds, up to the deadline, reading the terminal or not.
template <typename Done>
bool within(pty::Program& program, Milliseconds deadline, pty::Output output, Done done) {
  const auto end = Clock::now() + deadline;
  while (!done()) {
    if (Clock::now() >= end) return false;
    if (output == pty::Output::Read) {
      program.read(5);
    } else {
      ::poll(nullptr, 0, 5);
    }
  }
  return true;
}

// The signals that end a run, and how the run ends when its handlers have
// them: by the signal, or, for SIGINT, as the break key ends it.
struct EndingSignal {
  const char* what;
  int sig;
  int status;
};
constexpr EndingSignal kEndingSignals[] = {
    {"SIGTERM", SIGTERM, 128 + SIGTERM},
    {"SIGHUP", SIGHUP, 128 + SIGHUP},
    {"SIGINT", SIGINT, 0},
};

// A terminal that reads nothing from the start: the program's first write
// waits for ever. A signal once the program has set its modes ends the run
// within the stall limits, and the modes it found are back. (A terminal
// that stops reading later may still make room for the break key's words
// and its wait for a key: this one never does.)
TEST(FirstMilliseconds, ATerminalThatReadsNothingFromTheStartHoldsUpNoSignal) {
  for (const EndingSignal& ending : kEndingSignals) {
    SCOPED_TRACE(ending.what);
    pty::Program program({.argv = {quelmarBinary()},
                          .environment = {"TERM=xterm-256color"},
                          .errorsOnTerminal = false,
                          .outputFull = true},
                         pty::noAnswers());
    ASSERT_TRUE(within(program, kDeadline, pty::Output::LeftUnread, [&] {
      std::optional<ProcessInfo> info = processInfo(program.pid());
      return !program.modesAsAtStart() && info && info->state == 'S';
    })) << "the program never set its modes and waited";
    program.signal(ending.sig);
    const std::optional<int> status =
        program.waitForExit(kStalledEndDeadline, pty::Output::LeftUnread);
    ASSERT_TRUE(status) << "still running long after the signal";
    EXPECT_EQ(*status, ending.status);
    EXPECT_TRUE(program.modesAsAtStart()) << modesText(program);
  }
}

// A signal at every millisecond of the start, on a terminal that answers:
// whenever it comes, the modes found are back once the run has ended. A
// run that took SIGINT as the break key ("*Rupture*", then a wait for a
// key) is ended by SIGTERM.
TEST(FirstMilliseconds, ASignalAtAnyMomentOfTheStartLeavesTheModesAsFound) {
  // Each millisecond of the start a few times over: a start's moments move
  // by a fraction of a millisecond from one run to the next.
  constexpr int kSweepMs = 25;
  constexpr int kRounds = 4;
  for (const EndingSignal& ending : kEndingSignals) {
    SCOPED_TRACE(ending.what);
    std::set<int> statuses;
    for (int run = 0; run < (kSweepMs + 1) * kRounds; ++run) {
      const int at = run % (kSweepMs + 1);
      SCOPED_TRACE("at " + std::to_string(at) + " ms");
      pty::Program program(
          {.argv = {quelmarBinary()}, .environment = {"TERM=xterm-256color"}},
          pty::xtermAnswers());
      // To the millisecond: the terminal is read meanwhile, never longer
      // than what is left.
      const auto when = program.started() + Milliseconds(at);
      for (auto now = Clock::now(); now < when; now = Clock::now())
        program.read(static_cast<int>(
            std::chrono::duration_cast<Milliseconds>(when - now).count()));
      program.signal(ending.sig);
      within(program, kDeadline, pty::Output::Read, [&] {
        return program.ended() || (ending.sig == SIGINT &&
                                   program.output().find("*Rupture*") != std::string::npos);
      });
      if (!program.ended()) program.signal(SIGTERM);
      const std::optional<int> status = program.waitForExit();
      ASSERT_TRUE(status) << "still running after the signal";
      statuses.insert(*status);
      EXPECT_TRUE(program.modesAsAtStart()) << modesText(program);
    }
    std::ostringstream seen;
    for (const int status : statuses) seen << " " << status;
    RecordProperty(std::string(ending.what) + " statuses", seen.str());
  }
}

// Each allocation of the start failed in turn, up to the first question:
// every one ends the run with "Mémoire insuffisante" and status 0, the
// terminal as found.
TEST(FirstMilliseconds, MemoryRunningOutAtAnyAllocationOfTheStartLeavesTheModesAsFound) {
  constexpr int kMostAllocations = 20000;
  int failed = 0;
  int leftChanged = 0;
  int allocation = 1;
  for (; allocation <= kMostAllocations; ++allocation) {
    SCOPED_TRACE("allocation " + std::to_string(allocation));
    pty::Program program(
        {.argv = {QUELMAR_FAILING_ALLOCATION_BINARY},
         .environment = {"TERM=xterm-256color",
                         "QUELMAR_FAILING_ALLOCATION=" + std::to_string(allocation)}},
        pty::xtermAnswers());
    bool asking = false;
    ASSERT_TRUE(within(program, kDeadline, pty::Output::Read, [&] {
      if (program.ended()) return true;
      asking = program.output().find("Dextérité ") != std::string::npos &&
               waitsForKeys(program.pid());
      return asking;
    })) << "neither ended nor asked the first question";
    const bool failedNow = program.output().find(kFailedNotice) != std::string::npos;
    // Past the start: the allocation failed comes later in the run.
    if (asking && !failedNow) break;
    ++failed;
    EXPECT_FALSE(asking) << "the run went on after an allocation failed";
    if (asking) program.signal(SIGTERM);
    const std::optional<int> status = program.waitForExit();
    program.readToTheEnd();
    EXPECT_EQ(status, 0);
    EXPECT_NE(program.output().find(kOutOfMemoryText), std::string::npos)
        << program.output().substr(program.output().size() -
                                   std::min<std::size_t>(program.output().size(), 200));
    if (!program.modesAsAtStart()) {
      ++leftChanged;
      ADD_FAILURE() << modesText(program);
    }
  }
  EXPECT_LT(allocation, kMostAllocations) << "the start never reached its first question";
  EXPECT_GT(failed, 0);
  RecordProperty("allocations failed", failed);
  RecordProperty("terminal left changed", leftChanged);
  std::cout << failed << " allocations of the start failed one at a time; " << leftChanged
            << " left the terminal's modes changed\n";
}

}  // namespace
}  // namespace e2e
