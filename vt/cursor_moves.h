// SPDX-License-Identifier: MIT
// The cursor-move planner: the fewest bytes that take the terminal's cursor
// from where it stands to where it must go, given what the terminal shows.
// Pure: no I/O, no state.
//
// A move is one absolute placement, or two legs: a step to the target row,
// then one along it.
//
//   at once        ESC [ r ; c H   (ESC [ H for 1;1, ESC [ r H for column 1)
//   to the row     nothing; ESC D (one down, same column); ESC E (one down,
//                  to column 1); ESC M (one up); ESC [ n A / ESC [ n B
//   along the row  nothing; CR; ESC [ n C / ESC [ n D; CR ESC [ n C; the
//                  cells before the target written again, from the column
//                  the step left the cursor in or after a CR
//
// Writing cells again moves the cursor as well, and leaves them as they were
// when each shows its glyph in the colour in force (a blank in any colour:
// it shows only the black background). The colour in force must be known.
// Only cells left of the target are written, so never the last column.
//
// ESC D and ESC E scroll the terminal when the cursor is on its last row,
// ESC M on its first: ESC D and ESC E are not used from the last row, and
// ESC M goes only one up, to a row above the cursor's, so never from row 1.
//
// Ties go to the first way found in this order: the absolute placement,
// then the row steps as listed, each with its ways along the row as listed.
#pragma once

#include <cstdint>
#include <string>

#include "console/cp437.h"
#include "console/screen.h"

// Code 0 draws nothing, like the blank.
inline bool isBlankGlyph(std::uint8_t ch) { return ch == ' ' || ch == 0; }

struct CursorPlace {
  int row = 0;  // 0: not known (then column is 0 too)
  int column = 0;
};

// What the terminal shows, as far as a move cares.
struct ShownTerminal {
  int height = kScreenRows;  // the terminal's rows
  CursorPlace cursor;        // where its cursor stands
  int attr = -1;             // the colour in force, as shown; -1: not known
  cp437::Charset charset = cp437::Charset::Utf8;  // of the glyphs written again
};

// Appends to `out` the fewest bytes that take the cursor to `to` (a place the
// terminal has room for). `targetRow` holds the cells the terminal shows on
// row to.row, in the colours it shows them in; only the cells left of
// to.column are read.
void appendCursorMove(std::string& out, const ShownTerminal& shown, const ScreenRow& targetRow,
                      CursorPlace to);
