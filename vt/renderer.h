// SPDX-License-Identifier: MIT
// Turns the screen model into the bytes that bring a terminal up to date.
// It keeps a shadow of what the terminal shows (cells, cursor, colour, cursor
// shape) and writes only the difference: the cells that look different, the
// cheapest cursor moves, colour codes only where the colour changes. Each
// update is built in a few ways (plain difference; the text window scrolled
// first, as the model scrolled it; the terminal cleared first) and the
// shortest is sent, as one string. Pure: no I/O, so tests can feed its bytes
// to a terminal emulator.
//
// Every sequence the renderer sends to a terminal it draws on:
//
//   ESC [ r ; c H        place the cursor (ESC [ H top left, ESC [ r H column 1)
//   ESC [ n A/B/C/D      move the cursor up/down/right/left by n
//   CR                   cursor to column 1
//   ESC E, ESC D, ESC M  next row at column 1, one row down, one row up
//   the glyphs of cells already shown, written again in the colour in force
//                        where that is shorter than a cursor move
//                        (these moves are chosen in cursor_moves.h)
//   ESC [ 0 ; ... m      colour: 30-37 / 90-97 foreground, 40 black
//                        background, 5 blink (25 blink off)
//   ESC [ K              blank to the end of the row (in black)
//   ESC [ 2 J            blank the whole terminal (in black)
//   ESC [ 1 ; 24 r       scroll region: the text window's rows (ESC [ r resets
//                        it; both move the cursor home)
//   ESC [ n S            scroll up by n rows: the region, or the whole terminal
//                        where that is shorter (what it moves of row 25 is
//                        painted again)
//   ESC [ ? 25 l / h     hide / show the cursor
//   ESC [ 3 SP q         blinking underline cursor (overwrite mode)
//   ESC [ 1 SP q         blinking block cursor (insert mode)
//   BEL                  the beep
// and around the run the program's own modes (automatic wrap off, xterm's
// Alt keys, the palette) with what gives each back, the renderer's
// included: the table of terminal_modes.h, whose header lists every code.
// A terminal family without some of these gets its own instead (see
// terminal_family.h): line feeds on row 24 of the region for ESC [ n S,
// SGR 0 for SGR 25, ESC [ ? 2 c / ESC [ ? 4 c for the cursor shapes, no
// colour codes, no cursor hiding. The render tests check each family's
// bytes against the codes its documentation lists.
// A terminal that is given no escape codes (an output that is not one, or
// TERM dumb, empty or unset) gets only text and LF, from the transcript or
// the line output; the out-of-memory report at the start is text between
// CR LF pairs.
//
// On a terminal smaller than 80 x 25 the console's top-left part shows, moved
// down and right just far enough to hold the cursor's row and column (at
// 80 x 24 that is rows 1 to 24, as the program never leaves the cursor on
// row 25).
// The cursor is hidden while an update writes, except for the edits of a
// typed line that stay on the rows the cursor leaves and reaches.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/cp437.h"
#include "console/screen.h"
#include "plain/screen_output.h"
#include "vt/terminal_family.h"

class Renderer final : public ScreenOutput {
 public:
  // Colours are used where they are wanted and the family has them; the
  // glyphs go out in the terminal's character set.
  explicit Renderer(bool colors = true, const TerminalFamily& family = xtermFamily(),
                    cp437::Charset charset = cp437::Charset::Utf8)
      : colors_(colors && family.colors), family_(family), charset_(charset) {}

  // The terminal shows the screen itself: nothing of it is watched.
  void attach(Screen&) override {}

  // The bytes that make the terminal show `screen`. Takes the screen's
  // pending beeps.
  std::string render(Screen& screen) override;

  // The last update, then the cursor parked.
  std::string finish(Screen& screen) override;

  // What the terminal shows is unknown (start, resize, resume): the next
  // render repaints everything, at the new size.
  bool forget(TerminalSize size) override;

 private:
  // What the terminal is taken to show, colours as it shows them (see
  // effective()). Row and column 0: the cursor's place is not known. attr -1:
  // the colour in force is not known. The attribute of a blank cell means
  // nothing: a blank shows only its background, black.
  struct View {
    std::array<ScreenRow, kScreenRows> cells{};
    int row = 0;
    int column = 0;
    int attr = -1;
  };

  // The model cell that the terminal's top-left cell shows, less one.
  struct Origin {
    int top = 0;
    int left = 0;
  };
  // What the terminal is to show, row by row from its top.
  using Frame = std::array<ScreenRow, kScreenRows>;

  // One way of bringing the terminal up to date, built on a copy of the view.
  struct Drawing {
    View view;
    std::string out;
    std::uint32_t rows = 0;   // bit r: row r was written
    bool wholesale = false;   // the terminal was cleared or scrolled
  };

  int effective(int attr) const;
  int width() const;
  int height() const;
  bool cellsMatch(const Cell& want, const Cell& have) const;

  void moveTo(Drawing& p, int row, int column) const;
  void setAttribute(Drawing& p, int attr) const;
  void putCell(Drawing& p, int row, int column, const Cell& cell) const;
  void eraseRight(Drawing& p, int row, int column) const;
  // These give up, returning false, once the pass has written more than
  // `limit` bytes: another way is already shorter.
  bool paintRowFrom(Drawing& p, const ScreenRow& want, int row, int first, int eraseAt,
                    std::size_t limit) const;
  bool paintRow(Drawing& p, const ScreenRow& want, int row, std::size_t limit) const;
  // The columns to try blanking a row's end from; 0: not blanking it.
  struct EraseChoices {
    int at[3] = {0, 0, 0};
    int count = 1;
  };
  int firstChange(const ScreenRow& want, const ScreenRow& have) const;
  EraseChoices eraseChoices(const ScreenRow& want, const ScreenRow& have, int first) const;
  bool paintRowShortest(Drawing& p, const ScreenRow& want, int row, int first,
                        const EraseChoices& choices, std::size_t limit) const;
  bool paintDiff(Drawing& p, const Frame& frame, std::size_t limit) const;
  // The glyph bytes of the cells that differ and are not blank: no way of
  // painting can write less.
  std::size_t glyphBytesToShow(const View& view, const Frame& frame) const;
  Origin originFor(const Screen& screen) const;
  void scrollWindow(Drawing& p, int count, bool region) const;
  void clearAll(Drawing& p) const;

  // The steps of a render: the frame; the whole terminal painted afresh, or
  // the cheapest of the ways to update it; the cursor.
  static Frame frameOf(const Screen& screen, Origin origin);
  int firstGlyphColor(const Frame& frame) const;
  Drawing repaint(const Frame& frame);
  Drawing cheapestUpdate(const Frame& frame, std::uint64_t scrolls, bool moved) const;
  bool hidesCursorWhileWriting(const Drawing& p, bool visible, int row) const;
  void sendCursorShape(Drawing& p, CursorShape shape);
  std::string withCursor(Drawing p, CursorShape shape, int row, int column);

  // At the end of the run: the cursor to where the output left it, for the
  // terminal to show it there.
  std::string park(const Screen& screen);

  bool colors_;
  const TerminalFamily& family_;
  cp437::Charset charset_;
  TerminalSize size_;
  bool known_ = false;
  Origin origin_;
  View view_;
  std::uint64_t scrollsShown_ = 0;
  CursorShape shape_ = CursorShape::Hidden;
  bool shapeKnown_ = false;
  CursorShape shapeSent_ = CursorShape::Hidden;  // the last shape's code sent; Hidden: none
};
