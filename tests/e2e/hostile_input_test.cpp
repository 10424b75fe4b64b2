// SPDX-License-Identifier: MIT
// No input, piped or typed, however hostile, makes the program crash or
// hang: every run ends with status 0 and the terminal restored.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "scenario.h"
#include "pane_snapshot.h"
#include "processes.h"
#include "tmux_session.h"
#include "program_runs.h"
#include "tests/support/hostile_input.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// How much hostile input is tried on the real program. The flow, the key
// readers and the key-wait loop take thousands of seeds in the unit tests
// (tests/unit/hostile_input_test.cpp, under the sanitizers too); here what
// only the program shows: its exit status on a pipe, and on a real terminal
// the break key's end with the terminal given back. Each block is a test of
// its own, so that ctest spreads the blocks over the cores; the seeds are
// fixed, a failure names the one that gave it.
constexpr int kPipedBlocks = 2;
constexpr int kPipedRunsPerBlock = 50;
constexpr int kTypedBlocks = 1;
constexpr int kTypedRunsPerBlock = 5;

class HostileInputE2EPiped : public ::testing::TestWithParam<int> {};

TEST_P(HostileInputE2EPiped, RandomBytesOnStandardInputEndTheRunWithStatusZero) {
  char pattern[] = "/tmp/quelmar-hostile-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path directory = pattern;
  const std::string input = (directory / "input").string();
  int failures = 0;
  for (int run = 0; run < kPipedRunsPerBlock; ++run) {
    const unsigned seed = static_cast<unsigned>(GetParam() * 1000 + run);
    std::mt19937 rng(seed);
    const std::string bytes = hostile::input(rng, hostile::pick(rng, 1, 80));
    std::ofstream(input, std::ios::binary | std::ios::trunc) << bytes;
    const Finished finished =
        runProgram({quelmarBinary()}, {.input = input, .collect = false, .deadline = kRunDeadline});
    if (finished.status == 0) continue;
    ++failures;
    ADD_FAILURE() << "seed " << seed << ": "
                  << (finished.status ? "exit status " + std::to_string(*finished.status)
                                      : std::string("still running after the deadline"))
                  << "\ninput (" << bytes.size() << " bytes): " << hostile::printable(bytes);
  }
  std::error_code ignored;
  fs::remove_all(directory, ignored);
  RecordProperty("runs", kPipedRunsPerBlock);
  RecordProperty("failures", failures);
}

INSTANTIATE_TEST_SUITE_P(Seeds, HostileInputE2EPiped, ::testing::Range(0, kPipedBlocks));

// What a player could type: a stroke of raw bytes or a named key. The bytes
// that raise a signal from a terminal in its ordinary modes (Ctrl+C, Ctrl+Z,
// Ctrl+\) are left out: once a run has ended on its own, what is still typed
// goes to the pane's shell. Ctrl+C comes last, to end the run.
void typeHostile(TmuxSession& session, std::mt19937& rng) {
  static const char* const kNames[] = {
      "Escape", "Tab",    "BTab",    "BSpace", "Enter",  "Left",    "Right",  "Up",
      "Down",   "Home",   "End",     "IC",     "DC",     "PPage",   "NPage",  "F1",
      "F2",     "F5",     "F10",     "F12",    "C-Left", "C-Right", "C-Home", "C-End",
      "M-x",    "M-1",    "M-Up",    "S-F3",   "C-F5",   "C-t",     "C-e",    "C-u",
      "C-r",    "C-k",    "C-n",     "C-b",    "C-f",    "C-Enter", "M-Enter", "S-Left"};
  const int strokes = hostile::pick(rng, 1, 12);
  for (int i = 0; i < strokes; ++i) {
    if (session.exitStatus()) return;
    if (hostile::pick(rng, 0, 2) == 0) {
      session.sendKey(kNames[hostile::pick(rng, 0, static_cast<int>(std::size(kNames)) - 1)]);
      continue;
    }
    std::string bytes = hostile::input(rng, hostile::pick(rng, 1, 6));
    std::erase_if(bytes, [](char c) { return c == '\0' || c == '\x03' || c == '\x1a' || c == '\x1c'; });
    if (bytes.size() > 1500) bytes.resize(1500);
    session.sendText(bytes);
  }
}

// One typed run: random strokes, then the break key; nothing else than a
// run ended with status 0 and the terminal given back will do.
::testing::AssertionResult typedRun(unsigned seed) {
  std::mt19937 rng(seed);
  TmuxSession session(quelmarAlone(), options());
  Program program;
  ::testing::AssertionResult started = waitForProgram(session, program);
  if (!started) return started;
  typeHostile(session, rng);
  ::testing::AssertionResult ended = endWithTheBreakKey(session, program.pid);
  if (!ended) return ended;
  const std::optional<int> status = session.waitForExit();
  if (status != 0)
    return ::testing::AssertionFailure()
           << (status ? "exit status " + std::to_string(*status) : std::string("no exit"))
           << "\n" << session.screen().dump();
  return leftAsFound(session);
}

class HostileInputE2ETyped : public ::testing::TestWithParam<int> {};

TEST_P(HostileInputE2ETyped, RandomKeysThenTheBreakKeyEndTheRunWithTheTerminalRestored) {
  int failures = 0;
  for (int run = 0; run < kTypedRunsPerBlock; ++run) {
    const unsigned seed = static_cast<unsigned>(50000 + GetParam() * 1000 + run);
    ::testing::AssertionResult result = typedRun(seed);
    if (result) continue;
    ++failures;
    ADD_FAILURE() << "seed " << seed << ": " << result.message();
  }
  RecordProperty("runs", kTypedRunsPerBlock);
  RecordProperty("failures", failures);
}

INSTANTIATE_TEST_SUITE_P(Seeds, HostileInputE2ETyped, ::testing::Range(0, kTypedBlocks));

}  // namespace
}  // namespace e2e
