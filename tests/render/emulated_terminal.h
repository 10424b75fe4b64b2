// SPDX-License-Identifier: MIT
// A terminal emulator (libvterm) that the renderer's bytes are fed to, and a
// watch on where those bytes put glyphs and the cursor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vt/renderer.h"

struct VTerm;
struct VTermScreen;
struct VTermState;

// What one cell of the emulated screen shows.
struct EmulatedCell {
  char32_t glyph = U' ';  // an empty cell shows as a blank
  int foreground = -1;    // palette index; -1 the default colour, -2 a true colour
  int background = -1;
  bool blink = false;
};

class EmulatedTerminal {
 public:
  EmulatedTerminal(int rows, int columns);
  ~EmulatedTerminal();
  EmulatedTerminal(const EmulatedTerminal&) = delete;
  EmulatedTerminal& operator=(const EmulatedTerminal&) = delete;

  void feed(std::string_view bytes);
  void resize(int rows, int columns);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  // 1-based, as the screen model counts.
  EmulatedCell cell(int row, int column) const;
  int cursorRow() const;
  int cursorColumn() const;
  bool cursorVisible() const { return cursorVisible_; }
  int cursorShape() const { return cursorShape_; }

 private:
  friend struct EmulatorHooks;

  VTerm* vt_;
  VTermScreen* screen_;
  int rows_;
  int columns_;
  bool cursorVisible_ = true;
  int cursorShape_ = 0;
};

// A second emulator, larger than any terminal of the tests, that sees the
// same bytes and reports every glyph or cursor move outside the edges the
// renderer was given, every scroll other than rows 1 to 24 of a terminal of
// at least 24 rows and 80 columns, and every glyph written while the cursor
// is shown on a row other than the one it leaves or the one it reaches.
class EdgeWatch {
 public:
  static constexpr int kRows = 40;
  static constexpr int kColumns = 120;

  EdgeWatch();
  ~EdgeWatch();
  EdgeWatch(const EdgeWatch&) = delete;
  EdgeWatch& operator=(const EdgeWatch&) = delete;

  void setEdges(TerminalSize size) { edges_ = size; }
  // For a terminal that cannot hide its cursor: glyphs written with it
  // shown are no fault.
  void allowShownCursor() { shownCursorAllowed_ = true; }
  // The bytes of one update.
  void feed(std::string_view bytes);
  // What went wrong since the last call.
  std::vector<std::string> takeFaults();

 private:
  friend struct EmulatorHooks;
  void fault(std::string text);

  VTerm* vt_;
  VTermState* state_;
  TerminalSize edges_;
  std::vector<std::string> faults_;
  bool cursorVisible_ = true;
  bool shownCursorAllowed_ = false;
  std::vector<int> rowsWrittenInView_;  // rows of glyphs written with the cursor shown
};
