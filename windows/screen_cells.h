// SPDX-License-Identifier: MIT
// The screen as Windows console cells, and the rectangles an update writes.
// Pure: the backend keeps what the console shows as a grid of these cells
// and hands both grids here.
//
// A cell's PC attribute is the console's own (the same bits for the
// foreground, its intensity and the background) but for bit 7: on a PC it
// makes the cell blink, in the console it would light the background. The
// console cannot blink, so the backend draws a blinking cell in its colours
// or, half the time, as a blank of its background, and redraws only those
// cells as the phase turns.
//
// An update writes the cells that changed in as few rectangles as fit: the
// changed cells of a row as one span, split where more than kGapCells
// unchanged cells stand between two changes, or where the update has
// already written kUnchangedCellsPerUpdate unchanged cells to join spans (so
// that no update writes more than that beyond what changed); a span with
// the same columns as the one of the row above grows that rectangle
// downwards. So a whole screen that changed is one rectangle, and a typed key
// writes its cell alone.
#pragma once

#include <windows.h>

#include <array>
#include <vector>

#include "console/screen.h"

using ConsoleRow = std::array<CHAR_INFO, kScreenColumns>;
using ConsoleGrid = std::array<ConsoleRow, kScreenRows>;

inline constexpr int kGapCells = 8;
inline constexpr int kUnchangedCellsPerUpdate = 8;

// How the cells are coloured: the PC colours, or without colour (NO_COLOR)
// all light grey on black, where blinking alone tells cells apart.
struct CellLook {
  bool colours = true;
  bool blinkShown = true;  // the phase in which blinking cells show their text
};

CHAR_INFO consoleCell(const Cell& cell, CellLook look);

// The screen as the console should show it.
ConsoleGrid consoleGrid(const Screen& screen, CellLook look);

// Whether any cell of the screen blinks.
bool hasBlinking(const Screen& screen);

// Rows and columns from 0, both ends included, as SMALL_RECT has them.
struct CellRect {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  friend bool operator==(const CellRect&, const CellRect&) = default;
};

// The rectangles that bring `shown` to `wanted`; none when they are equal.
std::vector<CellRect> changedRects(const ConsoleGrid& shown, const ConsoleGrid& wanted);

// Cells a set of rectangles covers.
int cellsIn(const std::vector<CellRect>& rects);
