// SPDX-License-Identifier: MIT
// The console's control events, which the system hands to a thread of its
// own: the break key (Ctrl+Break, and Ctrl+C where the console reads lines)
// becomes a flag the key wait takes as Ctrl+Break; closing the window,
// logging off or shutting down asks the run to end. The system ends the
// process once the handler returns or about 5 s have passed, so the handler
// wakes the run, waits for it to end the process itself, and gives the
// console back on its own when the run has not done so in time.
#pragma once

#include <windows.h>

namespace console_events {

// Milliseconds the handler waits for the run's own end.
inline constexpr DWORD kEndWaitMs = 4000;

// Makes the event that wakes the key waits and installs the handler.
void install();
// Signalled when a handler has left work; waits include it.
HANDLE wakeEvent();
// The break key, asked by a control event since the last call.
bool takeBreak();
// The event that asked the run to end (CTRL_CLOSE_EVENT ...), 0 for none.
DWORD endRequested();
// Where whole lines are read, by the calling thread: a break key's signal
// gives up the read of the line being typed, so that the key wait sees the
// break key.
void cutLinesRead();
// The run has ended and given the console back: a handler still waiting
// returns.
void runEnded();

// What the handler does, replaceable so that the events wine never sends
// can be handed to it by a test.
struct Actions {
  void (*wake)();
  void (*cutLine)();
  void (*giveBack)();
  bool (*waitForEnd)(DWORD ms);  // true when the run ended within ms
};
BOOL handle(DWORD event, const Actions& actions);
// Forgets the flags (for tests).
void reset();

}  // namespace console_events
