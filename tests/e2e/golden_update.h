// SPDX-License-Identifier: MIT
// Golden files that remake themselves: with QUELMAR_UPDATE_GOLDENS=1 in the
// environment of the end-to-end tests, a golden screen that differs from
// the screen it is compared with is written again from that screen, and the
// comparison passes; so is a golden text file (the transcript). A changed
// program text is then one edit and one run of the tests, whose diff of the
// fixtures a reviewer reads.
//
// A golden screen keeps its comments, its cursor line (a visibility of
// "any" stays), its "others" line, and for each row it lists the way it
// lists it: a whole row takes the row's new text; a row checked only over
// its first cells ("NN<") takes as many cells of the new row; a colour line
// takes the new colours, its dots kept. Rows newly showing something are
// added where the golden wants the others blank.
//
// A comparison inside a wait (TmuxSession::waitFor) writes only once the
// screen has shown the same for a while: the program has drawn it whole.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "pane_snapshot.h"

namespace e2e::golden_update {

// QUELMAR_UPDATE_GOLDENS=1.
bool enabled();

// When enabled and the golden was read from a file, and no wait is still
// polling (or the wait's screen has settled): writes the golden from
// `screen` and returns true.
bool rewrite(const Golden& golden, const PaneSnapshot& screen);

// While one lives, a wait polls: goldens that differ are not written.
class Polling {
 public:
  Polling();
  ~Polling();
  Polling(const Polling&) = delete;
  Polling& operator=(const Polling&) = delete;
};

// While one lives, the wait's screen has settled: goldens that differ are
// written even inside the wait.
class Settled {
 public:
  Settled();
  ~Settled();
  Settled(const Settled&) = delete;
  Settled& operator=(const Settled&) = delete;
};

// The golden text in tests/e2e/fixtures/fileName against `text`: equal, or
// (when enabled) written from it.
::testing::AssertionResult matchesGoldenText(const std::string& text,
                                             const std::string& fileName);

// The golden screen's text written again from `screen` (see above).
std::string rewritten(const Golden& golden, const PaneSnapshot& screen);

}  // namespace e2e::golden_update
