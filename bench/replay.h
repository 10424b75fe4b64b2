// SPDX-License-Identifier: MIT
// The same session run through the library instead of the binary: the bytes
// sent to the program are decoded by the console's own key decoder, chunk by
// chunk as the program reads them, and the flow runs on a Console whose
// backend renders with the console's own renderer. It tells what the
// program writes into its screen (ink bytes: the least any output could cost)
// and what the renderer writes for each chunk of keys.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/screen.h"

// The codes of the program's modes on the bench's terminal (xterm-256color,
// colours, a keyboard): at the start, and at the end with the colours the
// terminal reported: all of them when it answers (pty::xtermAnswers()),
// none when it does not. `drawing*`: those of them the drawing itself
// needs (automatic wrap off, and the renderer's modes undone).
struct ModeCodesSent {
  std::string start;
  // The PC colours, a write of their own once the answers have come.
  std::string colours;
  std::string undo;
  std::string drawingStart;
  std::string drawingUndo;
  std::size_t bytes() const { return start.size() + colours.size() + undo.size(); }
  std::size_t colourBytes() const {
    return bytes() - drawingStart.size() - drawingUndo.size();
  }
};
ModeCodesSent modeCodesSent(bool answered);

struct ChunkReply {
  std::size_t bytes = 0;       // what the renderer writes after the chunk
  std::size_t updates = 0;     // non-empty renders
  std::uint64_t inkBefore = 0; // the model's ink bytes when the chunk arrives
  Screen before;               // the screen when the chunk arrives
};

struct Replay {
  // Reply 0 answers the start of the run; reply i + 1 answers chunk i. The
  // last one includes the end of the run.
  std::vector<ChunkReply> replies;
  std::uint64_t inkBytes = 0;
  Screen last;
  // Each non-empty render, and at the end what finishes the run.
  std::vector<std::string> renders;
  std::size_t totalBytes(const ModeCodesSent& codes) const;
  std::size_t totalUpdates() const;
  // What the program writes, update by update: the renders, its terminal
  // modes (a write of their own just before) joined to the first, their
  // undoing at the end of the last, as the program sends it.
  std::vector<std::string> programWrites(const ModeCodesSent& codes) const;
  // The same without the colour questions, the palette and the Alt keys'
  // mode: the drawing alone, as the ncurses peer is measured.
  std::vector<std::string> drawingWrites(const ModeCodesSent& codes) const;
};



// Runs the program flow with `chunks` as the keyboard of an 80 x 25 colour
// terminal. `keepScreens`: keep the screen at each chunk (for the few
// measurements that need it).
Replay replaySession(const std::vector<std::string>& chunks, bool keepScreens);


