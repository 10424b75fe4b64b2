// SPDX-License-Identifier: MIT
// The control handler, handed the events wine never sends: the break key's
// signals, and the console closed, the session logged off or shut down.
#include "windows/console_events.h"

#include <gtest/gtest.h>

namespace {

int wakes = 0;
int cuts = 0;
int givenBack = 0;
DWORD waitedMs = 0;
bool runEndsInTime = true;

void countWake() { ++wakes; }
void countCut() { ++cuts; }
void countGiveBack() { ++givenBack; }
bool waitForEnd(DWORD ms) {
  waitedMs = ms;
  return runEndsInTime;
}

constexpr console_events::Actions kActions{countWake, countCut, countGiveBack, waitForEnd};

struct EventCase {
  const char* name;
  DWORD event;
  bool runEndsInTime;
  BOOL handled;
  bool breakKey;
  DWORD end;
  int givesBack;
};

TEST(ConsoleEvents, EachEventEndsTheRunOrBreaksIt) {
  const EventCase cases[] = {
      {"Ctrl+C where lines are read", CTRL_C_EVENT, true, TRUE, true, 0, 0},
      {"Ctrl+Break", CTRL_BREAK_EVENT, true, TRUE, true, 0, 0},
      {"the window closed, the run ends in time", CTRL_CLOSE_EVENT, true, TRUE, false,
       CTRL_CLOSE_EVENT, 0},
      {"the window closed, the run does not end in time", CTRL_CLOSE_EVENT, false, TRUE, false,
       CTRL_CLOSE_EVENT, 1},
      {"logging off", CTRL_LOGOFF_EVENT, true, TRUE, false, CTRL_LOGOFF_EVENT, 0},
      {"logging off, too slow", CTRL_LOGOFF_EVENT, false, TRUE, false, CTRL_LOGOFF_EVENT, 1},
      {"shutting down", CTRL_SHUTDOWN_EVENT, false, TRUE, false, CTRL_SHUTDOWN_EVENT, 1},
      {"an event of no meaning here", 99, true, FALSE, false, 0, 0},
  };
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.name);
    console_events::reset();
    wakes = cuts = givenBack = 0;
    waitedMs = 0;
    runEndsInTime = c.runEndsInTime;
    EXPECT_EQ(console_events::handle(c.event, kActions), c.handled);
    EXPECT_EQ(console_events::takeBreak(), c.breakKey);
    EXPECT_FALSE(console_events::takeBreak());  // taken once
    EXPECT_EQ(console_events::endRequested(), c.end);
    EXPECT_EQ(givenBack, c.givesBack);
    EXPECT_EQ(wakes, c.handled ? 1 : 0);
    // A line being read is ended by the break key alone.
    EXPECT_EQ(cuts, c.breakKey ? 1 : 0);
    if (c.end != 0) {
      // Within the time the system gives before it ends the process.
      EXPECT_GT(waitedMs, 0u);
      EXPECT_LT(waitedMs, 5000u);
    }
  }
  console_events::reset();
}

}  // namespace
