#include "console/renderer.h"

#include <algorithm>

#include "console/cp437.h"

namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to
// the terminal's (black, red, green, yellow, blue, magenta, cyan, white).
constexpr std::array<int, 8> kAnsiColor = {0, 4, 2, 6, 1, 5, 3, 7};

int foregroundCode(int pcColor) {
  const int base = kAnsiColor[pcColor & 7];
  return (pcColor & 8) ? 90 + base : 30 + base;
}

bool isBlink(int attr) { return (attr & 0x80) != 0; }

void appendNumber(std::string& out, int n) { out += std::to_string(n); }

}  // namespace

void Renderer::setSize(TerminalSize size) {
  if (size.rows != size_.rows || size.columns != size_.columns) {
    size_ = size;
    known_ = false;
  }
}

void Renderer::moveTo(int row, int column) {
  if (row == cursorRow_ && column == cursorColumn_) return;
  std::string best = "\x1b[";
  if (row == 1 && column == 1) {
    best += "H";
  } else {
    appendNumber(best, row);
    if (column != 1) {
      best += ';';
      appendNumber(best, column);
    }
    best += 'H';
  }
  if (cursorRow_ != 0) {
    std::string rel;
    if (row == cursorRow_) {
      const int d = column - cursorColumn_;
      if (column == 1) {
        rel = "\r";
      } else {
        rel = "\x1b[";
        if (std::abs(d) != 1) appendNumber(rel, std::abs(d));
        rel += d > 0 ? 'C' : 'D';
      }
    } else if (column == cursorColumn_) {
      const int d = row - cursorRow_;
      rel = "\x1b[";
      if (std::abs(d) != 1) appendNumber(rel, std::abs(d));
      rel += d > 0 ? 'B' : 'A';
    }
    if (!rel.empty() && rel.size() < best.size()) best = rel;
  }
  out_ += best;
  cursorRow_ = row;
  cursorColumn_ = column;
}

void Renderer::setAttribute(std::uint8_t attr) {
  if (attr_ == attr) return;
  const int fg = attr & 0x0F;
  if (attr_ < 0) {
    out_ += "\x1b[0;";
    if (isBlink(attr)) out_ += "5;";
    if (colors_) {
      appendNumber(out_, foregroundCode(fg));
      out_ += ";40m";
    } else {
      out_ += "m";
      if (out_.size() >= 2 && out_[out_.size() - 2] == ';') out_.erase(out_.size() - 2, 1);
    }
  } else {
    std::string codes;
    if (isBlink(attr) != isBlink(attr_)) codes += isBlink(attr) ? "5" : "25";
    if (colors_ && fg != (attr_ & 0x0F)) {
      if (!codes.empty()) codes += ';';
      appendNumber(codes, foregroundCode(fg));
    }
    if (!codes.empty()) out_ += "\x1b[" + codes + "m";
  }
  attr_ = attr;
}

void Renderer::putCell(int row, int column, const Cell& cell) {
  moveTo(row, column);
  // A blank shows only its background, the same in every colour.
  if (cell.ch != ' ' || attr_ < 0) setAttribute(cell.attr);
  out_ += cp437::glyph(cell.ch);
  shown_[row - 1][column - 1] = cell;
  if (column >= std::min(size_.columns, kScreenColumns)) {
    cursorRow_ = 0;  // the terminal's state after its last column is not to be trusted
  } else {
    ++cursorColumn_;
  }
}

void Renderer::paintAll(const Screen& screen) {
  (void)screen;
  out_ += "\x1b[r";  // the whole terminal scrolls no more: region reset
  attr_ = -1;
  setAttribute(kStartColor);
  out_ += "\x1b[H\x1b[2J";
  cursorRow_ = 1;
  cursorColumn_ = 1;
  for (auto& r : shown_) r.fill(Cell{' ', kStartColor});
  shapeKnown_ = false;
  known_ = true;
}

void Renderer::scrollShadow(int count) {
  for (int i = 0; i < count; ++i) {
    for (int r = 0; r + 1 < kWindowRows; ++r) shown_[r] = shown_[r + 1];
    shown_[kWindowRows - 1].fill(Cell{' ', kStartColor});
  }
}

void Renderer::updateCursor(const Screen& screen) {
  const CursorShape shape = screen.cursorShape();
  const int row = screen.row();
  const int column = std::min(screen.column(), kScreenColumns);
  const bool visible =
      shape != CursorShape::Hidden && row <= size_.rows && column <= size_.columns;
  if (visible) {
    moveTo(row, column);
    const int style = shape == CursorShape::Underline ? 3 : 1;
    if (style != cursorStyle_) {
      out_ += "\x1b[" + std::to_string(style) + " q";
      cursorStyle_ = style;
    }
    if (!shapeKnown_ || shape_ == CursorShape::Hidden) out_ += "\x1b[?25h";
    shape_ = shape;
  } else {
    if (!shapeKnown_ || shape_ != CursorShape::Hidden) out_ += "\x1b[?25l";
    shape_ = CursorShape::Hidden;
  }
  shapeKnown_ = true;
}

std::string Renderer::render(Screen& screen) {
  out_.clear();
  // Hide the cursor while painting.
  if (!shapeKnown_ || shape_ != CursorShape::Hidden) {
    out_ += "\x1b[?25l";
    shape_ = CursorShape::Hidden;
    shapeKnown_ = true;
  }
  const std::uint64_t scrolls = screen.scrollCount() - scrollsShown_;
  scrollsShown_ = screen.scrollCount();
  if (!known_) {
    paintAll(screen);
  } else if (scrolls > 0 && scrolls < static_cast<std::uint64_t>(kWindowRows) &&
             size_.columns >= kScreenColumns && size_.rows >= kWindowRows) {
    // The terminal scrolls its own rows 1 to 24; the blanks it brings in take
    // the current background, black, as the model's do.
    if (attr_ < 0) setAttribute(kStartColor);
    out_ += "\x1b[1;24r";
    cursorRow_ = 0;  // setting the region homes the cursor
    out_ += "\x1b[";
    if (scrolls != 1) appendNumber(out_, static_cast<int>(scrolls));
    out_ += 'S';
    out_ += "\x1b[r";
    scrollShadow(static_cast<int>(scrolls));
  }
  const int rows = std::min(size_.rows, kScreenRows);
  const int columns = std::min(size_.columns, kScreenColumns);
  for (int r = 1; r <= rows; ++r) {
    const ScreenRow& want = screen.rowCells(r);
    ScreenRow& have = shown_[r - 1];
    for (int c = 1; c <= columns; ++c) {
      const Cell& w = want[c - 1];
      const Cell& h = have[c - 1];
      // Blanks look alike whatever their foreground: the background is
      // always black.
      const bool same = w.ch == h.ch && (w.attr == h.attr || w.ch == ' ');
      if (!same) putCell(r, c, w);
    }
  }
  for (int beeps = screen.takeBeeps(); beeps > 0; --beeps) out_ += '\a';
  updateCursor(screen);
  return std::move(out_);
}

std::string Renderer::park(const Screen& screen) {
  out_.clear();
  const int row = std::min(screen.row(), size_.rows);
  const int column = std::min({screen.column(), kScreenColumns, size_.columns});
  moveTo(row, column);
  return std::move(out_);
}
