// SPDX-License-Identifier: MIT
// The terminal's line discipline for each change a run's mode names: what
// the program sets, and what a typed break key leaves on the screen.
#pragma once

#include <string_view>
#include <termios.h>

#include "console/cp437.h"
#include "vt/run_mode.h"

// The modes to set, from those found (`found`), for the change named. A
// line read in Latin-1 or Latin-9 is erased a byte a letter by the
// terminal's line editing, not as UTF-8.
termios changedModes(const termios& found, RunMode::ModesChange change,
                     cp437::Charset charset = cp437::Charset::Utf8);

// What erases the terminal's echo of the break key typed on the keyboard
// whose modes are `modes` (the kernel shows it as "^C" before the signal
// comes): empty where it shows nothing.
std::string_view breakKeyEchoErase(const termios& modes);

// The modes for one key read alone in the line mode (the key wait of the
// abnormal end), from the line mode's: the key as it is pressed, not
// shown; Ctrl+C is still the break key, by its signal.
termios oneKeyModes(const termios& lines);
