// SPDX-License-Identifier: MIT
// The program's screens drawn again by the ncurses peer: the program's
// output is fed, one write at a time, to a terminal emulator; each screen it
// shows is drawn by ncurses and refreshed once; a second emulator fed with
// ncurses' output must then look the same, cell by cell.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "bench/vterm_screen.h"

struct PeerFigure {
  std::size_t programBytes = 0;
  std::size_t ncursesBytes = 0;  // newterm to endwin
  std::size_t updates = 0;
  std::size_t differing = 0;     // updates after which ncurses' screen looked different
  std::string firstDifference;
};

// A blank shows only its background, so it takes the colour and blinking of
// its left neighbour: ncurses is not asked for colour changes nobody sees.
ShownScreen withBlanksColouredFromTheLeft(ShownScreen screen);

// `writes`: the program's output, one string per write, its terminal modes
// at the start of the first and their undoing at the end of the last.
PeerFigure drawWithNcurses(const std::vector<std::string>& writes);
