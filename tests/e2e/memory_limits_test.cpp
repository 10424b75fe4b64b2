// SPDX-License-Identifier: MIT
// However little memory the program is given, once it loads it either runs
// normally or says "Mémoire insuffisante", and ends with status 0: never an
// abort, a crash or a silent end.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "processes.h"
#include "program_runs.h"
#include "tmux_session.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

enum class Outcome { NotLoaded, Normal, OutOfMemory, Other };

struct LimitedRun {
  Outcome outcome;
  Finished finished;
};

// One whole pass, read from a file, the transcript to a pipe.
constexpr const char* kOnePass = "10\n10\n10\n10\n10\n10\n2\n1\n2\n1\n";

LimitedRun runWithLimit(const std::string& answers, long kib) {
  // The shell sets the limit (ulimit -v, in KiB) and becomes the program.
  Finished finished =
      runProgram({"sh", "-c", "ulimit -v " + std::to_string(kib) + " && exec \"$0\"",
                  quelmarBinary()},
                 {.input = answers, .deadline = kRunDeadline});
  Outcome outcome = Outcome::Other;
  // The program never ends with 127 by itself: that is the loader, which
  // could not map the libraries or the first thread's data, and nothing of
  // the program ran.
  if (finished.status == 127 && finished.out.empty()) {
    outcome = Outcome::NotLoaded;
  } else if (finished.status == 0 && finished.err.empty() &&
             finished.out.find("Merci d'avoir utilisé") != std::string::npos) {
    outcome = Outcome::Normal;
  } else if (finished.status == 0 && finished.err.empty() &&
             finished.out.find("\r\nMémoire insuffisante\r\n") != std::string::npos) {
    outcome = Outcome::OutOfMemory;
  }
  return {outcome, std::move(finished)};
}

const char* nameOf(Outcome outcome) {
  switch (outcome) {
    case Outcome::NotLoaded: return "not loaded";
    case Outcome::Normal: return "normal run";
    case Outcome::OutOfMemory: return "Mémoire insuffisante";
    case Outcome::Other: return "other";
  }
  return "?";
}

TEST(MemoryLimitsE2E, EveryLimitThatLetsTheProgramLoadGivesANormalRunOrMemoireInsuffisante) {
  char pattern[] = "/tmp/quelmar-memory-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path directory = pattern;
  const std::string answers = (directory / "answers.txt").string();
  std::ofstream(answers, std::ios::binary) << kOnePass;

  // The lowest limit at which the program loads, by bisection between one
  // far too small and one that surely runs it.
  long low = 1024;
  long high = 1L << 20;
  ASSERT_EQ(runWithLimit(answers, low).outcome, Outcome::NotLoaded);
  ASSERT_EQ(runWithLimit(answers, high).outcome, Outcome::Normal);
  while (high - low > 1) {
    const long middle = low + (high - low) / 2;
    (runWithLimit(answers, middle).outcome == Outcome::NotLoaded ? low : high) = middle;
  }
  const long loads = high;

  // Every KiB just above it, where the program's own needs fall, then
  // further and further apart.
  std::vector<long> limits;
  for (long kib = loads; kib < loads + 512; ++kib) limits.push_back(kib);
  for (long kib = loads + 512; kib < loads + 4096; kib += 8) limits.push_back(kib);
  for (long kib = loads + 4096; kib <= loads + 65536; kib += 256) limits.push_back(kib);

  std::map<Outcome, std::vector<long>> seen;
  int failures = 0;
  for (long kib : limits) {
    const LimitedRun run = runWithLimit(answers, kib);
    seen[run.outcome].push_back(kib);
    if (run.outcome != Outcome::Other || ++failures > 5) continue;
    ADD_FAILURE() << "ulimit -v " << kib << ": "
                  << (run.finished.status ? "status " + std::to_string(*run.finished.status)
                                          : std::string("no end before the deadline"))
                  << "\nstandard error: " << run.finished.err
                  << "\nend of standard output: "
                  << run.finished.out.substr(run.finished.out.size() -
                                             std::min<std::size_t>(run.finished.out.size(), 200));
  }
  EXPECT_TRUE(seen[Outcome::Other].empty())
      << seen[Outcome::Other].size() << " limits gave another end";

  // What was seen, for the record: each outcome's lowest and highest limit.
  std::ostringstream summary;
  summary << "loads from " << loads << " KiB; swept " << limits.front() << " to " << limits.back()
          << " KiB in " << limits.size() << " runs:";
  for (const auto& [outcome, kibs] : seen) {
    if (kibs.empty()) continue;
    summary << " " << nameOf(outcome) << " " << kibs.size() << " (" << kibs.front() << "-"
            << kibs.back() << " KiB);";
  }
  std::cout << summary.str() << "\n";
  RecordProperty("sweep", summary.str());

  std::error_code ignored;
  fs::remove_all(directory, ignored);
}

}  // namespace
}  // namespace e2e
