// SPDX-License-Identifier: MIT
// What the signal handlers tell the main path's waits, kept below both the
// handlers (terminal_state) and the output channel, which waits on it too:
// the end asked, the break key sent as a signal, and the self-pipe that
// wakes a wait. Every call is async-signal-safe.
#pragma once

namespace handler_flags {

// The signal that asked the run to end (SIGTERM, SIGHUP), 0 while none has;
// set by the first one only.
int endRequested();
void noteEndRequested(int sig);
// Whether the run was asked to end again since.
bool askedAgain();
void noteAskedAgain();
// Whether the break key came as a signal (SIGINT): it ends the run too, so
// that from then on an output that takes nothing is given up as after an
// end asked.
bool breakAsked();
void noteBreakAsked();

// The self-pipe: made once, before the handlers are installed. A handler
// writes a byte (wake()), which wakes the poll of every wait that has
// wakeFd() in its set; -1 when there is none.
void openWakePipe();
int wakeFd();
void wake();
// A wait drains the pipe, then looks at the flags, then polls: a signal that
// lands at any moment wakes the poll. Reads the pipe only when a handler
// wrote to it.
void clearWake();

}  // namespace handler_flags
