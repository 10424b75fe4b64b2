// SPDX-License-Identifier: MIT
#include "bench/peer_figure.h"

#include "bench/ncurses_peer.h"

// Replays the program's writes through two emulators with ncurses between them, and counts bytes
// and differences. The look is compared with the program's own screen, not with the recoloured
// copy ncurses was given.
ShownScreen withBlanksColouredFromTheLeft(ShownScreen screen) {
  for (auto& row : screen.cells) {
    // Left to right, so a colour crosses a whole run of blanks; column 0 has no neighbour and
    // keeps its own.
    for (int c = 1; c < kScreenColumns; ++c) {
      if (row[c].glyph != U' ') continue;
      row[c].foreground = row[c - 1].foreground;
      row[c].blink = row[c - 1].blink;
    }
  }
  return screen;
}

PeerFigure drawWithNcurses(const std::vector<std::string>& writes) {
  PeerFigure figure;
  VtermScreen program;
  VtermScreen check;
  NcursesPeer peer;
  for (const std::string& bytes : writes) {
    figure.programBytes += bytes.size();
    program.feed(bytes);
    const ShownScreen& want = program.shown();
    check.feed(peer.draw(withBlanksColouredFromTheLeft(want)));
    ++figure.updates;
    const std::string difference = lookDifference(want, check.shown());
    if (!difference.empty()) {
      if (figure.differing++ == 0) {
        figure.firstDifference = "after update " + std::to_string(figure.updates) + ", " + difference;
      }
    }
  }
  // Before bytes() is read, so that endwin's output counts.
  peer.finish();
  figure.ncursesBytes = peer.bytes();
  return figure;
}
