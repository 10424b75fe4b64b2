// SPDX-License-Identifier: MIT
// What a terminal shows after a stream of bytes, read back from a terminal
// emulator (libvterm) of 25 x 80 cells: each cell's character, colours and
// blinking, and the cursor. The bench reads the program's screens this way
// and checks ncurses' screens the same way.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "console/screen.h"

struct VTerm;
struct VTermScreen;

struct ShownCell {
  char32_t glyph = U' ';  // an empty cell shows as a blank
  // Palette indexes; the terminal's default colours count as grey on black,
  // the colours the program's screen starts with.
  int foreground = 7;
  int background = 0;
  bool blink = false;
  bool otherAttributes = false;  // bold, underline, italic, reverse or strike
  friend constexpr bool operator==(const ShownCell&, const ShownCell&) = default;
};

struct ShownScreen {
  std::array<std::array<ShownCell, kScreenColumns>, kScreenRows> cells{};
  int cursorRow = 1;  // 1-based
  int cursorColumn = 1;
  bool cursorVisible = true;
  int cursorShape = 1;  // 1 block, 2 underline, 3 bar
  bool cursorBlink = true;
  friend bool operator==(const ShownScreen&, const ShownScreen&) = default;

  const ShownCell& cell(int row, int column) const { return cells[row - 1][column - 1]; }
};

// Where two screens look different: the first cell that does (its glyph,
// its background, or a glyph's colour and blinking; a blank's colour and
// blinking cannot be seen), or the cursor (its place when it is shown, its
// visibility and shape). Empty when they look the same. The cursor's
// blinking is not compared: the peer leaves it to the terminal description.
std::string lookDifference(const ShownScreen& want, const ShownScreen& got);

class VtermScreen {
 public:
  VtermScreen();
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void feed(std::string_view bytes);
  // The screen as it stands; only rows written since the last call are read
  // again.
  const ShownScreen& shown();

 private:
  friend struct VtermScreenHooks;

  VTerm* vt_;
  VTermScreen* screen_;
  ShownScreen shown_;
  std::array<bool, kScreenRows> dirty_{};
};
