// SPDX-License-Identifier: MIT
// The terminal mode the renderer takes for granted while the program draws:
// automatic wrap off, so that a glyph written in the last column leaves the
// cursor there instead of moving it on. Sent at the start by the terminal
// state, and by the web page's backend to xterm.js. The renderer hides the
// cursor itself as its first paint begins.
#pragma once

#include <string_view>

inline constexpr std::string_view kProgramModes = "\x1b[?7l";
