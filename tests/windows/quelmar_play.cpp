// SPDX-License-Identifier: MIT
#include "quelmar_play.h"

#include <sstream>

namespace e2e::windows {

::testing::AssertionResult play(WineConsole& quelmar, const Answers& answers) {
  // Stops at the first question that does not come, so no later line is typed into a screen that
  // never asked for it.
  for (const auto& [prompt, line] : answers) {
    ::testing::AssertionResult asked = quelmar.waitForQuestion(prompt);
    if (!asked) return asked << " (before typing \"" << line << "\")";
    quelmar.typeLine(line);
  }
  return ::testing::AssertionSuccess();
}

Answers passToFarewell() {
  return toLevelMenu(kTens, "0", "2") + Answers{{std::string(kLevelQuestion), "3"}};
}

Golden steadyAfterTheEnd(const Golden& golden) {
  std::istringstream in(golden.source());
  std::string text;
  for (std::string line; std::getline(in, line);) {
    // Only the rows that begin with three spaces hold colour codes. G to P become 0 to 9 and Q to
    // V become A to F: N, seven after G, becomes 7, the same colour without the blinking.
    if (line.starts_with("   "))
      for (char& code : line)
        if (code >= 'G' && code <= 'V') code = static_cast<char>(code <= 'P' ? code - 'G' + '0'
                                                                             : code - 'Q' + 'A');
    text += line + "\n";
  }
  return Golden::parse(text, golden.name() + " (steady)");
}

::testing::AssertionResult lastScreenIs(const WineConsole& quelmar, const Golden& golden) {
  // Empty until the host has written its record of the end, so callers wait for the exit before
  // they compare.
  const std::optional<ConsoleDump> left = quelmar.after();
  if (!left) return ::testing::AssertionFailure() << "the program has not ended";
  const PaneSnapshot screen = left->snapshot();
  const Golden steady = steadyAfterTheEnd(golden);
  if (std::optional<std::string> difference = steady.firstDifference(screen))
    return ::testing::AssertionFailure() << steady.name() << ": " << *difference << "\n"
                                         << screen.dump();
  return ::testing::AssertionSuccess();
}

}  // namespace e2e::windows
