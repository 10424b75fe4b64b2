// SPDX-License-Identifier: MIT
// The console as the run found it, and what gives it back, once, from
// whichever thread ends first: the run's own end, or the control handler
// when the console is closed and the run has not ended in the time the
// system gives (console_events.h). The calls are Win32's; the values they
// set come from console_setup.h.
#pragma once

#include <windows.h>

#include "windows/run_choice.h"

namespace console_state {

// What the run changes, noted first: the modes, code pages, colour table,
// text attribute, cursor, sizes and title of the console that standard input
// and output are (either may be something else).
void save(HANDLE input, HANDLE output);

// The changes of a run drawn as cells: the PC colours where `pcPalette`,
// the size, a hidden cursor. Returns where the screen's top left goes.
COORD changeForCells(bool pcPalette);
// The size again after the player changed it: the buffer and window grown
// back to hold the screen where they no longer do. Returns the origin.
COORD refit();
// The input mode for the run's keys; `oneKey`: a single key record read
// meanwhile in the line mode.
void changeInput(ConsoleRun::Keys keys, bool oneKey = false);
// The title for the run, and the one while the end waits for a key.
void setTitle(const wchar_t* title);

// The cursor as the run found it, shown where the last screen left it.
void showFoundCursor();

// Puts back everything save() noted, once; later calls do nothing. The
// last screen stays in the buffer.
void giveBack();

}  // namespace console_state
