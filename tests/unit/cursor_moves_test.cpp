// SPDX-License-Identifier: MIT
// The cursor-move planner: where the cursor stands, where it must go and what
// the terminal shows, in; the cheapest bytes out.
//
// Bytes are written in caret notation: "^[" is ESC, "^M" carriage return;
// every other character stands for itself. A row is its text from column 1
// on, its glyphs all in one colour, blanks after it.
#include "vt/cursor_moves.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/cp437.h"

namespace {

std::string caret(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    if (c == '\x1b') {
      out += "^[";
    } else if (c == '\r') {
      out += "^M";
    } else {
      out += c;
    }
  }
  return out;
}

ScreenRow rowOf(std::string_view utf8, int color) {
  ScreenRow row{};
  const std::string text = cp437::fromUtf8(utf8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    row[i] = Cell{static_cast<std::uint8_t>(text[i]), static_cast<std::uint8_t>(color)};
  }
  return row;
}

constexpr int kUnknown = -1;

struct MoveCase {
  const char* name;
  CursorPlace from;
  CursorPlace to;
  int attr;             // the colour in force
  const char* row;      // what the target row shows
  int rowColor;
  const char* expected;
  int height = kScreenRows;
};

const MoveCase kMoves[] = {
    {"already there", {5, 10}, {5, 10}, 7, "", 7, ""},
    // Nothing is known of the cursor: only the absolute placement will do,
    // in its shortest form.
    {"unknown, to the top left", {0, 0}, {1, 1}, 7, "", 7, "^[[H"},
    {"unknown, to column 1", {0, 0}, {12, 1}, 7, "", 7, "^[[12H"},
    {"unknown, anywhere", {0, 0}, {12, 40}, 7, "", 7, "^[[12;40H"},
    // Along the row.
    {"right, colour in force unknown", {5, 10}, {5, 14}, kUnknown, "", 7, "^[[4C"},
    {"right by one", {5, 10}, {5, 11}, kUnknown, "", 7, "^[[C"},
    {"left", {5, 10}, {5, 8}, kUnknown, "", 7, "^[[2D"},
    {"to column 1", {5, 30}, {5, 1}, 7, "Total :", 7, "^M"},
    {"far left: CR then right", {5, 70}, {5, 2}, kUnknown, "", 7, "^M^[[C"},
    {"a tie goes to the move left over CR and right", {5, 70}, {5, 3}, kUnknown, "", 7, "^[[67D"},
    // Cells written again in place of a move.
    {"blanks written again", {5, 10}, {5, 13}, 7, "", 7, "   "},
    {"a tie with the move keeps the move", {5, 10}, {5, 14}, 7, "", 7, "^[[4C"},
    {"glyphs in the colour in force", {5, 1}, {5, 4}, 7, "Total :", 7, "Tot"},
    {"not glyphs of another colour", {5, 1}, {5, 4}, 7, "Total :", 14, "^[[3C"},
    {"blanks of any colour", {5, 1}, {5, 3}, 7, "  ", 14, "  "},
    {"too many glyphs to pay", {5, 1}, {5, 8}, 7, "Total :", 7, "^[[7C"},
    {"an accented glyph counts its two bytes", {5, 1}, {5, 2}, 7, "é", 7, "é"},
    {"two accented glyphs cost as much as the move", {5, 1}, {5, 3}, 7, "éé", 7, "^[[2C"},
    {"CR, then cells written again", {5, 70}, {5, 2}, 7, "X", 7, "^MX"},
    // To another row.
    {"one down", {5, 10}, {6, 10}, kUnknown, "", 7, "^[D"},
    {"one down to column 1", {5, 10}, {6, 1}, kUnknown, "", 7, "^[E"},
    {"one down, then blanks written again", {5, 3}, {6, 5}, 7, "", 7, "^[D  "},
    {"next row, then glyphs written again", {5, 40}, {6, 3}, 7, "ab", 7, "^[Eab"},
    {"one up", {6, 10}, {5, 10}, kUnknown, "", 7, "^[M"},
    {"one up, then right", {6, 10}, {5, 12}, kUnknown, "", 7, "^[M^[[2C"},
    {"up several", {10, 10}, {5, 10}, kUnknown, "", 7, "^[[5A"},
    {"down several to column 1: absolute is shorter", {3, 10}, {7, 1}, kUnknown, "", 7, "^[[7H"},
    {"far on both axes", {20, 70}, {3, 5}, kUnknown, "", 7, "^[[3;5H"},
    {"home from afar", {20, 70}, {1, 1}, 7, "", 7, "^[[H"},
    // ESC D and ESC E would scroll from the terminal's last row.
    {"down from the last row", {24, 5}, {25, 5}, kUnknown, "", 7, "^[[B", 24},
    {"down from the last row to column 1", {24, 5}, {25, 1}, kUnknown, "", 7, "^[[B^M", 24},
};

TEST(CursorMoves, TakeTheCheapestBytes) {
  for (const MoveCase& c : kMoves) {
    std::string out = "kept";
    appendCursorMove(out, {c.height, c.from, c.attr}, rowOf(c.row, c.rowColor), c.to);
    ASSERT_EQ(out.substr(0, 4), "kept") << c.name << ": what was there stays";
    EXPECT_EQ(caret(out.substr(4)), c.expected) << c.name;
  }
}

}  // namespace
