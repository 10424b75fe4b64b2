// SPDX-License-Identifier: MIT
// The console on terminals of other sizes: the top-left part of a smaller
// one, with the question kept in view, the whole screen again when it grows
// back, and the console at the top left of a larger one.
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

namespace e2e {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Terminals of other sizes

TEST(TerminalSizesE2E, ASmallerTerminalShowsTheTopLeftAndTheWholeScreenComesBack) {
  TmuxSession session(quelmarAlone(), options());
  ASSERT_TRUE(type12(session));
  const PaneSnapshot full = session.screen();

  session.resizeWindow(60, 20);
  ASSERT_EQ(session.paneSize(), "60x20");
  EXPECT_TRUE(session.waitForTopLeft(full, 20, 60, "the top left 60x20 of the console"));

  session.resizeWindow(80, 25);
  EXPECT_TRUE(session.waitForSnapshot(full, "the whole console again"));
}

TEST(TerminalSizesE2E, WhatIsTypedOnASmallerTerminalShowsWhenItGrowsBack) {
  TmuxSession session(quelmarAlone(), options());
  ASSERT_TRUE(waitForQuestion(session, "Dextérité "));
  session.resizeWindow(60, 20);
  ASSERT_EQ(session.paneSize(), "60x20");
  // The six prompts stand on rows 5 to 10, in view; the race question that
  // follows is on row 23, below the window: the view moves down just far
  // enough to hold it, to the console's rows 4 to 23.
  ASSERT_TRUE(play(session, kPurchase));
  ASSERT_TRUE(waitForQuestion(session, kRaceQuestion));
  EXPECT_EQ(session.lastScreen().cursorRow(), 20);
  EXPECT_TRUE(session.waitForRow(17, "8 T'skrang"));
  EXPECT_TRUE(session.waitForRow(1, "tal"));
  EXPECT_TRUE(session.screen().rowTextTrimmed(21).empty()) << session.lastScreen().dump();

  session.resizeWindow(80, 25);
  EXPECT_TRUE(session.waitForGolden(Golden::fixture("purchase_total_race_menu.screen")));
}

// On 24 rows, rows 1 to 24 are the console's, scrolling included, and its
// row 25 (the function-key legend) shows once the terminal has 25 rows.
TEST(TerminalSizesE2E, ATerminalOf24RowsShowsRows1To24) {
  TmuxSession reference(quelmarAlone(), options());
  TmuxSession session = TmuxSession::shell(afterGo(quelmar()), options());
  session.resizeWindow(80, 24);
  ASSERT_EQ(session.paneSize(), "80x24");
  go(session);

  // Past the race menu the screen scrolls.
  const Answers answers = kPurchase + Answers{{std::string(kRaceQuestion), "0"},
                                              {std::string(kAdjustQuestion), "2"}};
  ASSERT_TRUE(play(reference, answers));
  ASSERT_TRUE(play(session, answers));
  ASSERT_TRUE(waitForQuestion(reference, "Choix :"));
  ASSERT_TRUE(waitForQuestion(session, "Choix :"));
  const PaneSnapshot want = reference.screen();
  EXPECT_TRUE(session.waitForTopLeft(want, 24, 80, "rows 1 to 24 of the console"));

  // Ctrl+T: the legend on row 25, outside this terminal.
  reference.sendKey("C-t");
  session.sendKey("C-t");
  ASSERT_TRUE(reference.waitForText("1       2       3"));
  const PaneSnapshot withLegend = reference.screen();
  EXPECT_TRUE(
      session.waitForTopLeft(withLegend, 24, 80, "rows 1 to 24 with the legend out of view"));

  session.resizeWindow(80, 25);
  EXPECT_TRUE(session.waitForSnapshot(withLegend, "the 25 rows with the legend"));
}

// Many sizes in a row with no key pressed: each storm ends with the console
// painted for its last size, without waiting for a key.
TEST(TerminalSizesE2E, AStormOfResizesEndsPaintedForTheLastSize) {
  TmuxSession session(quelmarAlone(), options());
  ASSERT_TRUE(type12(session));
  const PaneSnapshot full = session.screen();
  constexpr int kStorms = 6;
  constexpr int kResizesPerStorm = 40;
  for (int storm = 0; storm < kStorms; ++storm) {
    const bool endsSmall = storm % 2 == 0;
    SCOPED_TRACE("storm " + std::to_string(storm));
    std::vector<std::string> commands;
    for (int i = 0; i < kResizesPerStorm; ++i) {
      const bool last = i == kResizesPerStorm - 1;
      const int columns = last ? (endsSmall ? 60 : 80) : 30 + (i * 17 + storm * 5) % 71;
      const int rows = last ? (endsSmall ? 20 : 25) : 8 + (i * 7 + storm) % 22;
      if (!commands.empty()) commands.emplace_back(";");
      commands.insert(commands.end(), {"resize-window", "-x", std::to_string(columns), "-y",
                                       std::to_string(rows)});
    }
    session.tmux(commands);
    if (endsSmall) {
      ASSERT_EQ(session.paneSize(), "60x20");
      EXPECT_TRUE(session.waitForTopLeft(full, 20, 60, "the top left 60x20 of the console"));
    } else {
      ASSERT_EQ(session.paneSize(), "80x25");
      EXPECT_TRUE(session.waitForSnapshot(full, "the whole console"));
    }
  }
}

TEST(TerminalSizesE2E, OnALargerTerminalTheConsoleSitsTopLeftAndTheRestIsBlank) {
  const std::pair<const char*, bool> cases[] = {{"started on 100x30", true},
                                                {"grown to 100x30 at a question", false}};
  for (const auto& [what, startedLarge] : cases) {
    SCOPED_TRACE(what);
    TmuxSession session = TmuxSession::shell(afterGo(quelmar()), options());
    if (startedLarge) session.resizeWindow(100, 30);
    go(session);
    ASSERT_TRUE(session.waitForGolden(Golden::fixture("title_first_prompt.screen")));
    if (!startedLarge) session.resizeWindow(100, 30);
    ASSERT_EQ(session.paneSize(), "100x30");
    ASSERT_TRUE(play(session, kPurchase));
    EXPECT_TRUE(session.waitForGolden(Golden::fixture("purchase_total_race_menu.screen")));

    const std::vector<std::string> rows = linesOf(session.tmux({"capture-pane", "-p"}));
    EXPECT_LE(rows.size(), 25u) << joined(rows);
    for (std::size_t r = 0; r < rows.size(); ++r)
      EXPECT_LE(splitGlyphs(rows[r]).size(), 80u) << "row " << r + 1 << ": " << rows[r];
  }
}

}  // namespace
}  // namespace e2e
