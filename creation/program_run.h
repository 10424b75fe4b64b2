// SPDX-License-Identifier: MIT
// One run of the program on a console, as every entry (the terminal
// program, the web page, the Windows console) runs it: the flow from the
// title to its end, where every way it ends arrives as RunEnded or as
// memory running out.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/run_end.h"

// What is said when memory runs out: on the screen between line ends that
// any terminal or page shows as such; as plain lines between line feeds.
inline constexpr std::string_view kOutOfMemoryReport = "\r\nMémoire insuffisante\r\n";
inline constexpr std::string_view kOutOfMemoryLines = "\nMémoire insuffisante\n";

// A standard output that failed (not a reader gone): one line on standard
// error naming the failure (`why`, in French), and this status.
inline constexpr int kWriteFailedStatus = 1;
inline std::string writeFailedLine(std::string_view why) {
  return "quelmar: écriture impossible : " + std::string(why) + "\n";
}

// How a run ended.
struct RunOutcome {
  RunEnded ending;            // what the run's end said: a signal, a failed write, or neither
  bool memoryRanOut = false;  // nothing more could be shown safely
};

RunOutcome runProgram(Console& console);
