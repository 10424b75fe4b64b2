// SPDX-License-Identifier: MIT
// A terminal smaller than the console: it shows the console's top-left
// part, moved down or right just far enough to hold the cursor's row and
// column, so the question being asked is always in view.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/render/render_rig.h"

namespace {

// Every cell tells its row and column: "A" to "Y" for rows 1 to 25, then
// the column's last digit.
void labelledRows(Screen& s) {
  for (int r = 1; r <= kScreenRows; ++r) {
    std::string text;
    for (int c = 1; c <= kScreenColumns; ++c) {
      text += c == 1 ? static_cast<char>('A' + r - 1) : static_cast<char>('0' + c % 10);
    }
    s.locate(r, 1);
    s.writeText(text);
  }
}

std::string shownRow(const EmulatedTerminal& term, int row) {
  std::string text;
  for (int c = 1; c <= term.columns(); ++c) text += static_cast<char>(term.cell(row, c).glyph);
  return text;
}

struct ViewCase {
  const char* name;
  TerminalSize size;
  int cursorRow, cursorColumn;  // in the console
  int firstRow, firstColumn;    // the console's cell at the terminal's top left
};

void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

class RenderView : public ::testing::TestWithParam<ViewCase> {};

TEST_P(RenderView, ShowsThePartThatHoldsTheCursor) {
  const ViewCase& c = GetParam();
  RenderRig rig(c.size);
  labelledRows(rig.screen());
  rig.screen().moveCursor(c.cursorRow, c.cursorColumn);
  rig.screen().setCursorShape(CursorShape::Underline);
  rig.render();
  EXPECT_EQ(describe(rig.faults()), "");
  const EmulatedTerminal& term = rig.terminal();
  for (int t = 1; t <= c.size.rows; ++t) {
    const std::string want =
        rig.screen().rowText(c.firstRow + t - 1).substr(c.firstColumn - 1, c.size.columns);
    EXPECT_EQ(shownRow(term, t), want) << "terminal row " << t;
  }
  const int column = std::min(c.cursorColumn, kScreenColumns);
  EXPECT_EQ(term.cursorRow(), c.cursorRow - c.firstRow + 1);
  EXPECT_EQ(term.cursorColumn(), column - c.firstColumn + 1);
  EXPECT_TRUE(term.cursorVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, RenderView,
    ::testing::Values(
        // 80 x 20: the top rows while the cursor is among them, else the
        // rows up to the cursor's.
        ViewCase{"Rows20CursorInTheTopRows", {20, 80}, 12, 5, 1, 1},
        ViewCase{"Rows20CursorOnRow20", {20, 80}, 20, 9, 1, 1},
        ViewCase{"Rows20LevelMenuOnRow22", {20, 80}, 22, 9, 3, 1},
        ViewCase{"Rows20CursorOnRow24", {20, 80}, 24, 1, 5, 1},
        // 60 x 25: the left columns, or up to the cursor's column.
        ViewCase{"Columns60CursorLeft", {25, 60}, 5, 60, 1, 1},
        ViewCase{"Columns60CursorRight", {25, 60}, 5, 70, 1, 11},
        ViewCase{"Columns60HeldBackWrap", {25, 60}, 8, kScreenColumns + 1, 1, 21},
        // 80 x 24: everything but row 25, as the cursor never goes there.
        ViewCase{"Rows24CursorOnRow24", {24, 80}, 24, 80, 1, 1},
        // Both too small.
        ViewCase{"Rows20Columns60", {20, 60}, 23, 75, 4, 16}),
    [](const auto& info) { return std::string(info.param.name); });

// The view follows the cursor down and back, and a resize to the full size
// shows the whole console again.
TEST(RenderView, FollowsTheCursorAndResizingBackShowsAll) {
  RenderRig rig({20, 80});
  Screen& s = rig.screen();
  labelledRows(s);
  s.setCursorShape(CursorShape::Underline);
  const struct {
    int row, column;
    char firstShown;  // the row label at the terminal's top
  } moves[] = {{22, 9, 'C'}, {23, 1, 'D'}, {5, 30, 'A'}, {25, 3, 'F'}};
  for (const auto& m : moves) {
    s.moveCursor(m.row, m.column);
    rig.render();
    EXPECT_EQ(describe(rig.faults()), "") << "cursor at row " << m.row;
    EXPECT_EQ(static_cast<char>(rig.terminal().cell(1, 1).glyph), m.firstShown);
  }
  rig.resize({25, 80});
  rig.render();
  EXPECT_EQ(describe(rig.faults()), "");
  for (int r = 1; r <= kScreenRows; ++r) EXPECT_EQ(shownRow(rig.terminal(), r), s.rowText(r));
}

}  // namespace
