// SPDX-License-Identifier: MIT
// The peer the program's output is measured against: the same screens drawn
// by ncurses, as a program written with it would draw them on
// TERM=xterm-256color. Its output goes to a file, which is how its bytes are
// counted and handed on.
//
// Driven like a usual ncurses program: newterm, start_color with
// use_default_colors, a pair for each of the 16 colours on black (colours
// 8-15 as themselves, which this terminal description can show), A_BLINK
// for blinking, idlok so that ncurses may scroll rather than paint again,
// keypad on as for a program that reads arrow keys, typeahead checks off
// (there is no keyboard). Each screen is copied into stdscr and refreshed
// once; the cursor is placed, shown or hidden, and given the program's shape
// through the terminal description's Ss string.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bench/vterm_screen.h"

struct screen;

class NcursesPeer {
 public:
  NcursesPeer();
  ~NcursesPeer();
  NcursesPeer(const NcursesPeer&) = delete;
  NcursesPeer& operator=(const NcursesPeer&) = delete;

  // Draws `screen` and refreshes once; returns what ncurses wrote since the
  // last call (the first call includes what newterm wrote).
  std::string draw(const ShownScreen& screen);
  // endwin; returns what it wrote.
  std::string finish();
  // Everything written, newterm to endwin.
  std::size_t bytes() const { return read_; }

 private:
  std::string take();
  short pairOf(int foreground, int background);

  std::FILE* out_ = nullptr;
  std::FILE* in_ = nullptr;
  struct screen* screen_ = nullptr;
  bool ended_ = false;
  std::size_t read_ = 0;
  std::vector<std::pair<int, short>> pairs_;  // (foreground * 256 + background, pair)
  ShownScreen drawn_;                         // what stdscr holds
  bool drawnAny_ = false;
  bool cursorShown_ = true;  // as a terminal starts
  int cursorShape_ = 1;
};
