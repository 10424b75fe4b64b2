// SPDX-License-Identifier: MIT
// What the run changes in the console, and what gives it back, as values.
// Pure: console_state.* makes the calls.
//
// - The colour table: the PC's 16 colours for the run (a console's scheme
//   has its own blue, #0037DA in Windows 10's), the player's at the end.
// - The size: the screen needs a buffer of at least 80 x 25 and a window as
//   near that as the display allows; a larger one is kept as it is, and the
//   screen is drawn at the window's top left, as a terminal's top left.
// - The input mode: key records one at a time, Ctrl+C a key rather than a
//   signal, window-size events on, no mouse or quick edit (a click would
//   stop the program); for lines, the console's own line editing and echo
//   with Ctrl+C as the break key's signal.
#pragma once

#include <windows.h>

#include <array>

// COLORREF: 0x00BBGGRR, by attribute number.
std::array<COLORREF, 16> pcColourTable();

// What SetConsoleScreenBufferInfoEx takes to set `table` and `attributes`
// and leave the rest as `now` has it.
CONSOLE_SCREEN_BUFFER_INFOEX withColours(const CONSOLE_SCREEN_BUFFER_INFOEX& now,
                                         const std::array<COLORREF, 16>& table, WORD attributes);

struct RunSize {
  COORD buffer;
  SMALL_RECT window;  // both ends included
  COORD origin;       // where the screen's top left cell goes in the buffer
  bool bufferChanged;
  bool windowChanged;
};

// From the buffer and window found and the largest window the display
// holds.
RunSize runSize(COORD buffer, SMALL_RECT window, COORD largest);

enum class InputUse { Records, Lines };
DWORD inputModeFor(InputUse use, DWORD found);
