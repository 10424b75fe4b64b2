// SPDX-License-Identifier: MIT
// The renderer between a screen model and an emulated terminal: every render
// is fed to the terminal, and what the terminal then shows is compared with
// the model cell by cell.
#pragma once

#include <string>
#include <vector>

#include "console/screen.h"
#include "tests/render/emulated_terminal.h"
#include "vt/renderer.h"
#include "vt/terminal_family.h"

// The terminal-palette index a PC colour is shown in.
int paletteIndexOf(int pcColor);

// Where the emulated terminal differs from the model, within the part of the
// grid the terminal has room for; and, beyond that part, any glyph at all.
// Cursor visibility and shape are checked where the family can set them
// in a way the emulator shows (xterm's codes).
std::vector<std::string> screenDifferences(const Screen& model, const EmulatedTerminal& term,
                                           bool colors,
                                           const TerminalFamily& family = xtermFamily());

class RenderRig {
 public:
  explicit RenderRig(TerminalSize size, bool colors = true,
                     const TerminalFamily& family = xtermFamily());

  Screen& screen() { return screen_; }
  Renderer& renderer() { return renderer_; }
  EmulatedTerminal& terminal() { return terminal_; }

  // Renders and feeds the bytes to the terminal; returns them.
  std::string render();
  // The terminal changes size and says so, as SIGWINCH does.
  void resize(TerminalSize size);
  // Something else wrote on the terminal (a shell during a stop, say); the
  // renderer is told its picture is lost.
  void scribble(const std::string& bytes);
  // The renderer is told its picture is lost, the terminal untouched.
  void forget() { scribble(""); }

  // Everything wrong since the last call: cells, cursor, and from the edge
  // watch, writes past the edges and scrolls other than the text window's.
  std::vector<std::string> faults();

  std::size_t bytesWritten() const { return bytes_; }

 private:
  bool colors_;
  const TerminalFamily& family_;
  Screen screen_;
  Renderer renderer_;
  EmulatedTerminal terminal_;
  EdgeWatch watch_;
  TerminalSize size_;
  std::size_t bytes_ = 0;
};

// The faults joined for a failure message.
std::string describe(const std::vector<std::string>& faults);
