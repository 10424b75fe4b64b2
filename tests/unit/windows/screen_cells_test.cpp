// SPDX-License-Identifier: MIT
// The screen as console cells, and the rectangles an update writes: only
// what changed, in few calls.
#include "windows/screen_cells.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Turns a Screen into a grid of console cells and finds the rectangles in which two such grids
// differ. consoleCell sets the glyph and attribute of one cell, consoleGrid does it for a whole
// screen, and changedRects compares the grid already shown with the one wanted. Blinking is done
// by drawing the same screen in two phases, so a blink turn is an ordinary comparison of two
// grids.
ConsoleGrid blankGrid() {
  Screen screen;
  return consoleGrid(screen, {});
}

struct CellCase {
  const char* name;
  Cell cell;
  CellLook look;
  wchar_t glyph;
  WORD attributes;
};

// The look says whether colours are used and whether blinking text is in its shown phase.
// Attribute 0x93 has the blink bit 0x80, which is dropped to leave 0x13. When hidden, the cell is
// a blank with its background 1 in both halves, 0x11. Without colour the shown cell is 0x07 and
// the hidden one 0x00.
TEST(ConsoleCells, ACellIsItsGlyphInThePcAttribute) {
  const CellCase cases[] = {
      {"light grey a", {'a', 0x07}, {}, L'a', 0x07},
      {"bright cyan é", {130, 0x0B}, {}, L'é', 0x0B},
      {"a line-drawing glyph", {0xC9, 0x0E}, {}, L'╔', 0x0E},
      {"a control code's glyph", {3, 0x04}, {}, L'♥', 0x04},
      {"blinking, shown: the blink bit is not the console's", {'Q', 0x93}, {}, L'Q', 0x13},
      {"blinking, hidden: a blank of the background", {'Q', 0x93}, {true, false}, L' ', 0x11},
      {"steady in the hidden phase", {'Q', 0x03}, {true, false}, L'Q', 0x03},
      {"without colour: light grey", {'x', 0x0C}, {false, true}, L'x', 0x07},
      {"without colour, blinking hidden", {'x', 0x8C}, {false, false}, L' ', 0x00},
  };
  for (const CellCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CHAR_INFO info = consoleCell(c.cell, c.look);
    EXPECT_EQ(info.Char.UnicodeChar, c.glyph);
    EXPECT_EQ(info.Attributes, c.attributes);
  }
}

// A fresh screen has no blinking cell; one letter written in colour 19 is enough to find it.
TEST(ConsoleCells, BlinkingIsFoundWhereAnyCellBlinks) {
  Screen screen;
  EXPECT_FALSE(hasBlinking(screen));
  screen.setColor(19);
  screen.writeText("Q");
  EXPECT_TRUE(hasBlinking(screen));
}

struct Change {
  int row;
  int column;
};

// A rectangle is top row, left column, bottom row, right column, all inclusive, so a single cell
// has equal pairs.
struct RectCase {
  const char* name;
  std::vector<Change> changes;  // from 0
  std::vector<CellRect> rects;
};

// Joining two changes on a row rewrites the unchanged cells between them, and these draw on one
// allowance for the whole update. Changes at columns 0, 5, 10 and 15 have gaps of 4: two joins
// cost 8, a third would make 12, so column 15 stands alone. Gaps of 7 allow one join, as a second
// would cost 14.
TEST(ConsoleRects, OnlyWhatChangedIsWrittenInFewRectangles) {
  std::vector<Change> wholeRow;
  for (int c = 0; c < kScreenColumns; ++c) wholeRow.push_back({3, c});
  std::vector<Change> wholeScreen;
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenColumns; ++c) wholeScreen.push_back({r, c});
  const RectCase cases[] = {
      {"nothing", {}, {}},
      {"one typed key", {{4, 10}}, {{4, 10, 4, 10}}},
      {"two cells close together: one span", {{4, 10}, {4, 18}}, {{4, 10, 4, 18}}},
      {"two cells far apart: two", {{4, 10}, {4, 20}}, {{4, 10, 4, 10}, {4, 20, 4, 20}}},
      {"a whole row", wholeRow, {{3, 0, 3, 79}}},
      {"the whole screen: one rectangle", wholeScreen, {{0, 0, 24, 79}}},
      {"the same columns on rows below each other grow one rectangle",
       {{1, 5}, {1, 6}, {2, 5}, {2, 6}, {3, 5}, {3, 6}}, {{1, 5, 3, 6}}},
      {"other columns below: a rectangle of their own",
       {{1, 5}, {2, 7}}, {{1, 5, 1, 5}, {2, 7, 2, 7}}},
      {"a row between breaks the rectangle", {{1, 5}, {3, 5}}, {{1, 5, 1, 5}, {3, 5, 3, 5}}},
      {"the last cell", {{24, 79}}, {{24, 79, 24, 79}}},
      {"joins stop once the update has written its unchanged cells",
       {{6, 0}, {6, 5}, {6, 10}, {6, 15}},
       {{6, 0, 6, 10}, {6, 15, 6, 15}}},
      {"labels 7 blanks apart: the first two joined, then each alone",
       {{24, 0}, {24, 8}, {24, 16}, {24, 24}},
       {{24, 0, 24, 8}, {24, 16, 24, 16}, {24, 24, 24, 24}}},
  };
  for (const RectCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ConsoleGrid shown = blankGrid();
    ConsoleGrid wanted = shown;
    // Only the glyph is changed; a blank grid has no x, so each listed cell really differs.
    for (const Change& change : c.changes) wanted[change.row][change.column].Char.UnicodeChar = L'x';
    const std::vector<CellRect> rects = changedRects(shown, wanted);
    EXPECT_EQ(rects, c.rects);
    // The cells written are the changed ones and at most the update's
    // unchanged cells.
    EXPECT_LE(cellsIn(rects), static_cast<int>(c.changes.size()) + kUnchangedCellsPerUpdate);
  }
}

// The glyph stays blank here, so a comparison of characters alone would miss the change.
TEST(ConsoleRects, AColourAloneIsAChange) {
  const ConsoleGrid shown = blankGrid();
  ConsoleGrid wanted = shown;
  wanted[0][0].Attributes = 0x0E;
  EXPECT_EQ(changedRects(shown, wanted), (std::vector<CellRect>{{0, 0, 0, 0}}));
}

// The blinking word fills columns 0 to 6. The steady text from column 7 is the same in both phases
// and must stay out of the rectangle.
TEST(ConsoleRects, TheBlinkTurnRewritesTheBlinkingCellsAlone) {
  Screen screen;
  screen.setColor(19);
  screen.writeText("Quelmar");
  screen.setColor(7);
  screen.writeText(" steady");
  const ConsoleGrid shown = consoleGrid(screen, {true, true});
  const ConsoleGrid hidden = consoleGrid(screen, {true, false});
  EXPECT_EQ(changedRects(shown, hidden), (std::vector<CellRect>{{0, 0, 0, 6}}));
}

}  // namespace
