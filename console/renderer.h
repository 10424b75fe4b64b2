// Turns the screen model into the bytes that bring a terminal up to date.
// It keeps a shadow of what the terminal shows (cells, cursor, colour, cursor
// shape) and writes only the difference: cells that changed, the shortest
// cursor moves, colour codes only where the colour changes. A scroll of the
// text window is passed on as a scroll of the terminal's rows 1 to 24 where
// that gives the same picture. Pure: no I/O, so tests can feed its bytes to
// a terminal emulator.
//
// Sequences written:
//   ESC [ r ; c H        place the cursor (ESC [ H for the top left)
//   ESC [ n A/B/C/D      move the cursor up/down/right/left by n
//   CR                   cursor to column 1
//   ESC [ 0 ; ... m      colour: 30-37 / 90-97 foreground, 40 black
//                        background, 5 blink (25 blink off)
//   ESC [ 2 J            clear the terminal (first paint and after a resize)
//   ESC [ 1 ; 24 r       scroll region rows 1 to 24 (ESC [ r resets it)
//   ESC [ n S            scroll the region up by n rows
//   ESC [ ? 25 l / h     hide / show the cursor
//   ESC [ 3 SP q         blinking underline cursor (overwrite mode)
//   ESC [ 1 SP q         blinking block cursor (insert mode)
//   ESC [ ? 7 l          automatic wrap off (sent once at start)
//   BEL                  the beep
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/screen.h"

struct TerminalSize {
  int rows = kScreenRows;
  int columns = kScreenColumns;
};

class Renderer {
 public:
  explicit Renderer(bool colors = true) : colors_(colors) {}

  // The bytes that make the terminal show `screen`. Takes the screen's
  // pending beeps.
  std::string render(Screen& screen);

  // What the terminal shows is unknown (start, resize, resume): the next
  // render repaints everything.
  void invalidate() { known_ = false; }

  // At the end of the run: the cursor to where the output left it, for the
  // terminal to show it there.
  std::string park(const Screen& screen);
  void setSize(TerminalSize size);
  TerminalSize size() const { return size_; }

 private:
  void paintAll(const Screen& screen);
  void scrollShadow(int count);
  void moveTo(int row, int column);
  void setAttribute(std::uint8_t attr);
  void putCell(int row, int column, const Cell& cell);
  void updateCursor(const Screen& screen);

  bool colors_;
  TerminalSize size_;
  bool known_ = false;
  std::array<ScreenRow, kScreenRows> shown_{};
  std::uint64_t scrollsShown_ = 0;
  int cursorRow_ = 0;  // 0: unknown
  int cursorColumn_ = 0;
  int attr_ = -1;  // -1: unknown
  CursorShape shape_ = CursorShape::Hidden;
  bool shapeKnown_ = false;
  int cursorStyle_ = -1;  // the last DECSCUSR style sent
  std::string out_;
};
