// SPDX-License-Identifier: MIT
// Quelmar played in a wine console as the tmux tests play it in a pane: the
// same questions and answers (tests/e2e/answers.h), the same golden
// screens; and the end of a run as the Windows console shows it.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../e2e/pane_snapshot.h"
#include "../e2e/answers.h"
#include "wine_console.h"

namespace e2e::windows {

// Waits for each question in turn and types its line.
::testing::AssertionResult play(WineConsole& quelmar, const Answers& answers);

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
