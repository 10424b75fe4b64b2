#include "console/renderer.h"

#include <algorithm>
#include <cstdlib>

#include "console/cp437.h"

namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to
// the terminal's (black, red, green, yellow, blue, magenta, cyan, white).
constexpr std::array<int, 8> kAnsiColor = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int kBlinkBit = 0x80;
constexpr int kForegroundBits = 0x0F;

int foregroundCode(int pcColor) {
  const int base = kAnsiColor[pcColor & 7];
  return (pcColor & 8) ? 90 + base : 30 + base;
}

// Code 0 draws nothing, like the blank.
bool isBlank(std::uint8_t ch) { return ch == ' ' || ch == 0; }

void appendNumber(std::string& out, int n) { out += std::to_string(n); }

// ESC [ n X, with n left out when it is 1.
std::string csi(int n, char final) {
  std::string s = "\x1b[";
  if (n != 1) appendNumber(s, n);
  s += final;
  return s;
}

std::string absolute(int row, int column) {
  std::string s = "\x1b[";
  if (row != 1 || column != 1) appendNumber(s, row);
  if (column != 1) {
    s += ';';
    appendNumber(s, column);
  }
  s += 'H';
  return s;
}

// What a move costs the terminal: a LF may reach it as CR LF.
std::size_t costOf(const std::string& s) {
  return s.size() + static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
}

constexpr char kHideCursor[] = "\x1b[?25l";
constexpr char kShowCursor[] = "\x1b[?25h";

}  // namespace

int Renderer::effective(int attr) const {
  // Without colours only blinking tells cells apart.
  return colors_ ? (attr & (kBlinkBit | kForegroundBits)) : (attr & kBlinkBit);
}

int Renderer::width() const { return std::min(size_.columns, kScreenColumns); }
int Renderer::height() const { return std::min(size_.rows, kScreenRows); }

void Renderer::setSize(TerminalSize size) {
  if (size.rows != size_.rows || size.columns != size_.columns) {
    size_ = size;
    known_ = false;
  }
}

bool Renderer::cellsMatch(const Cell& want, const Cell& have) const {
  // Blanks look alike whatever their foreground: the background is black.
  if (isBlank(want.ch)) return isBlank(have.ch);
  return want.ch == have.ch && effective(want.attr) == effective(have.attr);
}

void Renderer::moveTo(Pass& p, int row, int column) const {
  View& v = p.view;
  if (v.row == row && v.column == column) return;
  std::string best = absolute(row, column);
  if (v.row != 0) {
    const ScreenRow& cells = v.cells[row - 1];
    // Writing again the cells between two columns of the target row moves
    // the cursor as well, when they show their glyph in the colour in force
    // (a blank in any colour). Only cells left of the target are written, so
    // never the terminal's last column.
    auto rewrite = [&](int from, std::string& text) {
      if (v.attr < 0) return false;
      for (int c = from; c < column; ++c) {
        const Cell& cell = cells[c - 1];
        if (!isBlank(cell.ch) && effective(cell.attr) != v.attr) return false;
        text += cp437::glyph(cell.ch);
        if (text.size() >= best.size()) return false;
      }
      return true;
    };
    auto consider = [&](const std::string& text) {
      if (costOf(text) < costOf(best)) best = text;
    };
    // Vertical step first (or none), then along the row.
    struct Step {
      std::string text;
      int column;
    };
    Step steps[2];
    int count = 0;
    if (row == v.row) {
      steps[count++] = {"", v.column};
    } else {
      const int d = row - v.row;
      steps[count++] = {csi(std::abs(d), d > 0 ? 'B' : 'A'), v.column};
      // LF on the terminal's last row would scroll it.
      if (d == 1 && v.row < size_.rows) steps[count++] = {"\r\n", 1};
    }
    for (int i = 0; i < count; ++i) {
      const Step& s = steps[i];
      if (s.column == column) {
        consider(s.text);
        continue;
      }
      if (column == 1) {
        consider(s.text + "\r");
        continue;
      }
      const int d = column - s.column;
      consider(s.text + csi(std::abs(d), d > 0 ? 'C' : 'D'));
      consider(s.text + "\r" + csi(column - 1, 'C'));
      std::string text = s.text;
      if (d > 0 && rewrite(s.column, text)) consider(text);
      text = s.text + "\r";
      if (rewrite(1, text)) consider(text);
    }
  }
  p.out += best;
  p.lineFeeds += static_cast<int>(std::count(best.begin(), best.end(), '\n'));
  v.row = row;
  v.column = column;
}

void Renderer::setAttribute(Pass& p, int attr) const {
  attr = effective(attr);
  View& v = p.view;
  if (v.attr == attr) return;
  const bool blink = (attr & kBlinkBit) != 0;
  const int fg = attr & kForegroundBits;
  std::string codes;
  if (v.attr < 0) {
    codes = "0";
    if (blink) codes += ";5";
    if (colors_) codes += ";" + std::to_string(foregroundCode(fg)) + ";40";
  } else {
    if (blink != ((v.attr & kBlinkBit) != 0)) codes += blink ? "5" : "25";
    if (colors_ && fg != (v.attr & kForegroundBits)) {
      if (!codes.empty()) codes += ';';
      appendNumber(codes, foregroundCode(fg));
    }
  }
  p.out += "\x1b[" + codes + "m";
  v.attr = attr;
}

void Renderer::putCell(Pass& p, int row, int column, const Cell& cell) const {
  moveTo(p, row, column);
  View& v = p.view;
  const bool blank = isBlank(cell.ch);
  // A blank needs only the black background, which any known colour has.
  if (!blank || v.attr < 0) setAttribute(p, blank ? kStartColor : cell.attr);
  p.out += cp437::glyph(cell.ch);
  v.cells[row - 1][column - 1] = Cell{cell.ch, static_cast<std::uint8_t>(blank ? v.attr : effective(cell.attr))};
  p.rows |= 1u << row;
  if (column >= size_.columns) {
    // After the terminal's last column its cursor is not to be trusted.
    v.row = 0;
    v.column = 0;
  } else {
    ++v.column;
  }
}

void Renderer::eraseRight(Pass& p, int row, int column) const {
  moveTo(p, row, column);
  if (p.view.attr < 0) setAttribute(p, kStartColor);
  p.out += "\x1b[K";
  ScreenRow& have = p.view.cells[row - 1];
  for (int c = column; c <= width(); ++c) {
    have[c - 1] = Cell{' ', static_cast<std::uint8_t>(p.view.attr)};
  }
  p.rows |= 1u << row;
}

void Renderer::paintRowFrom(Pass& p, const ScreenRow& want, int row, int first,
                            int eraseAt) const {
  ScreenRow& have = p.view.cells[row - 1];
  for (int c = first; c <= width(); ++c) {
    if (c == eraseAt) eraseRight(p, row, c);
    if (!cellsMatch(want[c - 1], have[c - 1])) putCell(p, row, c, want[c - 1]);
  }
}

// A row is written cell by cell, or blanked to its end first where that is
// shorter: from its first changed cell, or from where its text ends.
void Renderer::paintRow(Pass& p, const ScreenRow& want, int row) const {
  const int w = width();
  const ScreenRow& have = p.view.cells[row - 1];
  int first = 0;
  for (int c = 1; c <= w; ++c) {
    if (!cellsMatch(want[c - 1], have[c - 1])) {
      first = c;
      break;
    }
  }
  if (first == 0) return;
  int tail = 1;  // first column of the blank end of the wanted row
  for (int c = w; c >= 1; --c) {
    if (!isBlank(want[c - 1].ch)) {
      tail = c + 1;
      break;
    }
  }
  auto inkFrom = [&](int from) {
    for (int c = from; c <= w; ++c) {
      if (!isBlank(have[c - 1].ch)) return true;
    }
    return false;
  };
  int choices[3] = {0, 0, 0};
  int count = 1;
  if (inkFrom(first)) choices[count++] = first;
  if (tail > first && tail <= w && inkFrom(tail)) choices[count++] = tail;
  if (count == 1) {
    paintRowFrom(p, want, row, first, 0);
    return;
  }

  struct Saved {
    ScreenRow cells;
    int row, column, attr, lineFeeds;
    std::uint32_t rows;
    std::size_t outSize;
  };
  auto save = [&] {
    return Saved{p.view.cells[row - 1], p.view.row, p.view.column, p.view.attr,
                 p.lineFeeds,          p.rows,     p.out.size()};
  };
  const Saved start = save();
  std::string bestText;
  Saved best{};
  std::size_t bestCost = 0;
  for (int i = 0; i < count; ++i) {
    paintRowFrom(p, want, row, first, choices[i]);
    const std::size_t cost = p.out.size() - start.outSize +
                             static_cast<std::size_t>(p.lineFeeds - start.lineFeeds);
    if (i == 0 || cost < bestCost) {
      bestCost = cost;
      best = save();
      bestText = p.out.substr(start.outSize);
    }
    p.view.cells[row - 1] = start.cells;
    p.view.row = start.row;
    p.view.column = start.column;
    p.view.attr = start.attr;
    p.lineFeeds = start.lineFeeds;
    p.rows = start.rows;
    p.out.resize(start.outSize);
  }
  p.view.cells[row - 1] = best.cells;
  p.view.row = best.row;
  p.view.column = best.column;
  p.view.attr = best.attr;
  p.lineFeeds = best.lineFeeds;
  p.rows = best.rows;
  p.out += bestText;
}

void Renderer::paintDiff(Pass& p, const Screen& screen) const {
  for (int r = 1; r <= height(); ++r) paintRow(p, screen.rowCells(r), r);
}

// The terminal scrolls its own rows 1 to 24 as the model scrolled its text
// window; the rows it brings in are blanked in the background in force,
// black. The region's setting and reset both move the cursor.
void Renderer::scrollWindow(Pass& p, int count) const {
  if (p.view.attr < 0) setAttribute(p, kStartColor);
  p.out += "\x1b[1;24r";
  p.out += csi(count, 'S');
  p.out += "\x1b[r";
  p.view.row = 0;
  p.view.column = 0;
  auto& cells = p.view.cells;
  std::rotate(cells.begin(), cells.begin() + count, cells.begin() + kWindowRows);
  for (int r = kWindowRows - count; r < kWindowRows; ++r) {
    cells[r].fill(Cell{' ', static_cast<std::uint8_t>(p.view.attr)});
  }
  p.wholesale = true;
}

// Blanks the whole terminal in black; the cursor stays where it is.
void Renderer::clearAll(Pass& p) const {
  if (p.view.attr < 0) setAttribute(p, kStartColor);
  p.out += "\x1b[2J";
  for (auto& r : p.view.cells) r.fill(Cell{' ', static_cast<std::uint8_t>(p.view.attr)});
  p.wholesale = true;
}

std::string Renderer::render(Screen& screen) {
  const std::uint64_t scrolls = screen.scrollCount() - scrollsShown_;
  scrollsShown_ = screen.scrollCount();

  Pass best{view_, {}, 0, 0, false};
  if (!known_) {
    // Nothing of what the terminal shows is known: its scroll region is
    // reset (which moves the cursor), then it is cleared.
    best.out += "\x1b[r";
    best.view.row = 0;
    best.view.column = 0;
    best.view.attr = -1;
    clearAll(best);
    paintDiff(best, screen);
    shapeKnown_ = false;
    cursorStyle_ = -1;
    known_ = true;
  } else {
    paintDiff(best, screen);
    if (scrolls > 0 && scrolls < static_cast<std::uint64_t>(kWindowRows) &&
        size_.columns >= kScreenColumns && size_.rows >= kWindowRows) {
      Pass scrolled{view_, {}, 0, 0, false};
      scrollWindow(scrolled, static_cast<int>(scrolls));
      paintDiff(scrolled, screen);
      if (scrolled.cost() < best.cost()) best = std::move(scrolled);
    }
    // Clearing first costs at least the clear and the glyphs left to show.
    std::size_t least = 4;
    for (int r = 1; r <= height() && least < best.cost(); ++r) {
      for (int c = 1; c <= width(); ++c) {
        const std::uint8_t ch = screen.cell(r, c).ch;
        if (!isBlank(ch)) least += cp437::glyph(ch).size();
      }
    }
    if (least < best.cost()) {
      Pass cleared{view_, {}, 0, 0, false};
      clearAll(cleared);
      paintDiff(cleared, screen);
      if (cleared.cost() < best.cost()) best = std::move(cleared);
    }
  }

  for (int beeps = screen.takeBeeps(); beeps > 0; --beeps) best.out += '\a';

  // The cursor.
  const CursorShape shape = screen.cursorShape();
  const int row = screen.row();
  const int column = std::min(screen.column(), kScreenColumns);
  const bool visible =
      shape != CursorShape::Hidden && row <= size_.rows && column <= size_.columns;
  const bool wasShown = shapeKnown_ && shape_ != CursorShape::Hidden;
  // No cursor is shown while the program prints. Only the edit of a typed
  // line, on the row the cursor leaves or reaches, is written with it left
  // on, as a terminal echoes typing: the cursor then crosses no other cell.
  bool hide = !shapeKnown_ || (wasShown && !visible);
  if (wasShown && visible && !hide && !best.out.empty()) {
    const std::uint32_t cursorRows = (view_.row > 0 ? 1u << view_.row : 0u) | (1u << row);
    hide = view_.row == 0 || best.wholesale || (best.rows & ~cursorRows) != 0;
  }
  if (visible) {
    moveTo(best, row, column);
    const int style = shape == CursorShape::Underline ? 3 : 1;
    if (style != cursorStyle_) {
      best.out += "\x1b[" + std::to_string(style) + " q";
      cursorStyle_ = style;
    }
    if (hide || !wasShown) best.out += kShowCursor;
  }
  std::string out = hide ? kHideCursor : "";
  out += best.out;
  shape_ = visible ? shape : CursorShape::Hidden;
  shapeKnown_ = true;
  view_ = std::move(best.view);
  return out;
}

std::string Renderer::park(const Screen& screen) {
  Pass p{view_, {}, 0, 0, false};
  const int row = std::min(screen.row(), size_.rows);
  const int column = std::min({screen.column(), kScreenColumns, size_.columns});
  moveTo(p, row, column);
  view_ = std::move(p.view);
  return std::move(p.out);
}
