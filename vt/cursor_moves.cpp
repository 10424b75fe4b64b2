// SPDX-License-Identifier: MIT
#include "vt/cursor_moves.h"

#include <cstdlib>

#include "console/cp437.h"
#include "vt/escape_codes.h"

using escape_codes::appendCsi;
using escape_codes::appendNumber;
using escape_codes::csiCost;
using escape_codes::digits;

namespace {

// Each value is one way to reach the target row. Index and ReverseIndex keep the column, while
// NextLine also moves to column 1, which changes what the second leg has to cover.
enum class Vertical { None, Up, Down, Index, ReverseIndex, NextLine };
// Absolute stands for the whole move and is paired with Vertical::None; the other values are
// second legs that start in the column the row step left.
enum class Horizontal { None, Return, Right, Left, ReturnRight, Rewrite, ReturnRewrite, Absolute };

// The first leg: where it leaves the cursor's column, and its bytes.
struct Step {
  Vertical kind;
  int cost;
  int column;
};

// cost counts the bytes of both legs. rewriteFrom has a meaning only for Rewrite and
// ReturnRewrite.
struct Plan {
  Vertical vertical = Vertical::None;
  Horizontal horizontal = Horizontal::Absolute;
  int cost = 0;
  int rewriteFrom = 0;  // first cell written again
};

// Must agree byte for byte with appendAbsolute, or the planner compares wrong sizes: 5;12 costs 3
// + 1 + 1 + 2 = 7, as in ESC [ 5 ; 1 2 H.
int absoluteCost(CursorPlace to) {
  if (to.row == 1 && to.column == 1) return 3;
  return 3 + digits(to.row) + (to.column == 1 ? 0 : 1 + digits(to.column));
}

void appendAbsolute(std::string& out, CursorPlace to) {
  out += "\x1b[";
  // Row 1 is left out only when the column is 1 too.
  if (to.row != 1 || to.column != 1) appendNumber(out, to.row);
  if (to.column != 1) {
    out += ';';
    appendNumber(out, to.column);
  }
  out += 'H';
}

// The steps to the target row worth weighing. The scroll region is the
// whole terminal outside a window scroll, so its last row is the terminal's.
int rowSteps(const ShownTerminal& shown, CursorPlace to, Step (&steps)[2]) {
  const CursorPlace from = shown.cursor;
  const int d = to.row - from.row;
  if (d == 0) {
    steps[0] = {Vertical::None, 0, from.column};
    return 1;
  }
  // One row down skips Vertical::Down: ESC [ B takes 3 bytes against 2, and also keeps the column.
  if (d == 1 && from.row < shown.height) {
    steps[0] = {Vertical::Index, 2, from.column};
    steps[1] = {Vertical::NextLine, 2, 1};
    return 2;
  }
  if (d == -1) {
    steps[0] = {Vertical::ReverseIndex, 2, from.column};
    return 1;
  }
  steps[0] = {d > 0 ? Vertical::Down : Vertical::Up, csiCost(std::abs(d)), from.column};
  return 1;
}

// The bytes of writing again the cells from column `from` up to the target,
// or -1 when that cannot be done within fewer than `limit` bytes.
int rewriteCost(const ShownTerminal& shown, const ScreenRow& cells, int from, int to, int limit) {
  if (shown.attr < 0) return -1;
  int cost = 0;
  for (int c = from; c < to; ++c) {
    const Cell& cell = cells[c - 1];
    if (!isBlankGlyph(cell.ch) && cell.attr != shown.attr) return -1;
    // Counted in encoded bytes, as one glyph may take several in UTF-8.
    cost += static_cast<int>(cp437::glyph(cell.ch, shown.charset).size());
    if (cost >= limit) return -1;
  }
  return cost;
}

void consider(Plan& best, const Step& step, Horizontal along, int cost, int rewriteFrom) {
  // Strictly less, so the earlier way wins a tie and the order of the calls matters.
  if (step.cost + cost < best.cost) {
    best = {step.kind, along, step.cost + cost, rewriteFrom};
  }
}

// The ways along the target row after `step`.
void weighAlong(Plan& best, const ShownTerminal& shown, const ScreenRow& cells, const Step& step,
                int column) {
  if (step.column == column) {
    consider(best, step, Horizontal::None, 0, 0);
    return;
  }
  // A CR is one byte, the least that any move along the row can cost.
  if (column == 1) {
    consider(best, step, Horizontal::Return, 1, 0);
    return;
  }
  const int h = column - step.column;
  consider(best, step, h > 0 ? Horizontal::Right : Horizontal::Left, csiCost(std::abs(h)), 0);
  consider(best, step, Horizontal::ReturnRight, 1 + csiCost(column - 1), 0);
  if (h > 0) {
    // The limit is what the best plan so far leaves after the step. From column 5 to 7, ESC [ 2 C
    // costs 4 bytes, so two ASCII cells win with 2.
    const int cost = rewriteCost(shown, cells, step.column, column, best.cost - step.cost);
    if (cost >= 0) consider(best, step, Horizontal::Rewrite, cost, step.column);
  }
  // The extra 1 pays for the CR. From column 40 to 3, Left costs 5 bytes, but a CR and two ASCII
  // cells cost 3.
  const int cost = rewriteCost(shown, cells, 1, column, best.cost - step.cost - 1);
  if (cost >= 0) consider(best, step, Horizontal::ReturnRewrite, 1 + cost, 1);
}

Plan cheapest(const ShownTerminal& shown, const ScreenRow& cells, CursorPlace to) {
  Plan best{Vertical::None, Horizontal::Absolute, absoluteCost(to), 0};
  // With the cursor unknown, only the absolute placement can be relied on, as every other way
  // counts from it.
  if (shown.cursor.row == 0) return best;
  Step steps[2];
  const int count = rowSteps(shown, to, steps);
  for (int i = 0; i < count; ++i) weighAlong(best, shown, cells, steps[i], to.column);
  return best;
}

}  // namespace

void appendCursorMove(std::string& out, const ShownTerminal& shown, const ScreenRow& targetRow,
                      CursorPlace to) {
  const CursorPlace from = shown.cursor;
  if (from.row == to.row && from.column == to.column) return;
  const Plan plan = cheapest(shown, targetRow, to);
  switch (plan.vertical) {
    case Vertical::None: break;
    case Vertical::Up: appendCsi(out, from.row - to.row, 'A'); break;
    case Vertical::Down: appendCsi(out, to.row - from.row, 'B'); break;
    case Vertical::Index: out += "\x1b" "D"; break;
    case Vertical::ReverseIndex: out += "\x1bM"; break;
    case Vertical::NextLine: out += "\x1b" "E"; break;
  }
  // Lengths along the row count from where the step ended: from 11;40 to 12;10, ESC E then ESC [ 9
  // C takes 6 bytes against 8 for the absolute placement.
  const int startColumn = plan.vertical == Vertical::NextLine ? 1 : from.column;
  switch (plan.horizontal) {
    case Horizontal::None: break;
    case Horizontal::Return: out += '\r'; break;
    case Horizontal::Right: appendCsi(out, to.column - startColumn, 'C'); break;
    case Horizontal::Left: appendCsi(out, startColumn - to.column, 'D'); break;
    case Horizontal::ReturnRight:
      out += '\r';
      appendCsi(out, to.column - 1, 'C');
      break;
    case Horizontal::ReturnRewrite:
      out += '\r';
      [[fallthrough]];
    case Horizontal::Rewrite:
      // Stops one short of the target, since writing a cell moves the cursor on to the next. After
      // a CR, rewriteFrom is 1.
      for (int c = plan.rewriteFrom; c < to.column; ++c)
        out += cp437::glyph(targetRow[c - 1].ch, shown.charset);
      break;
    case Horizontal::Absolute: appendAbsolute(out, to); break;
  }
}
