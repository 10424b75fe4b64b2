// SPDX-License-Identifier: MIT
// Quelmar played in a wine console as the tmux tests play it in a pane: the
// same questions (tests/e2e/scenario.h), the same answers, the same golden
// screens; and the end of a run as the Windows console shows it.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../e2e/pane_snapshot.h"
#include "../e2e/scenario.h"
#include "wine_console.h"

namespace e2e::windows {

// Waits for each question in turn and types its line.
::testing::AssertionResult play(WineConsole& quelmar, const Answers& answers);

// The answers of the first list, then those of the second.
Answers followedBy(Answers first, const Answers& second);

// The six attributes of the purchase answered with these values.
Answers purchaseAnswers(const std::vector<std::string>& values);
// A whole pass up to the level menu, and up to the final menu below the sheet.
Answers passToLevelMenu(const std::vector<std::string>& values, const std::string& race,
                        const std::string& adjust);
Answers passToFinalMenu(const std::vector<std::string>& values, const std::string& race,
                        const std::string& adjust);
// A whole pass that ends at the level menu with "3": the farewell.
Answers passToFarewell();

// The golden screen as the console shows it once the program has ended: no
// program redraws it, so a blinking cell stays in its shown phase, in its
// colour (every other check of the golden kept).
Golden steadyAfterTheEnd(const Golden& golden);

// The screen the console kept after the end matches the golden screen (read
// steady, as above).
::testing::AssertionResult lastScreenIs(const WineConsole& quelmar, const Golden& golden);

}  // namespace e2e::windows
