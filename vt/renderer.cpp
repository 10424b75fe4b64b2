// SPDX-License-Identifier: MIT
#include "vt/renderer.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "console/cp437.h"
#include "vt/cursor_moves.h"
#include "vt/escape_codes.h"

using escape_codes::appendCsi;
using escape_codes::appendNumber;

namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to
// the terminal's (black, red, green, yellow, blue, magenta, cyan, white).
constexpr std::array<int, 8> kAnsiColor = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int kBlinkBit = 0x80;
constexpr int kForegroundBits = 0x0F;

constexpr char kHideCursor[] = "\x1b[?25l";
constexpr char kShowCursor[] = "\x1b[?25h";

constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

int foregroundCode(int pcColor) {
  const int base = kAnsiColor[pcColor & 7];
  return (pcColor & 8) ? 90 + base : 30 + base;
}

// Rows already alike, cell for cell, need no closer look.
bool sameRow(const ScreenRow& a, const ScreenRow& b) {
  static_assert(sizeof(ScreenRow) == kScreenColumns * 2, "cells are two plain bytes");
  return std::memcmp(a.data(), b.data(), sizeof(ScreenRow)) == 0;
}

// The glyphs of each character set, looked up once.
using GlyphTable = std::array<std::string_view, 256>;
GlyphTable glyphTable(cp437::Charset charset) {
  GlyphTable t{};
  for (int i = 0; i < 256; ++i) t[i] = cp437::glyph(static_cast<std::uint8_t>(i), charset);
  return t;
}
const GlyphTable& glyphs(cp437::Charset charset) {
  static const GlyphTable utf8 = glyphTable(cp437::Charset::Utf8);
  static const GlyphTable latin1 = glyphTable(cp437::Charset::Latin1);
  static const GlyphTable latin9 = glyphTable(cp437::Charset::Latin9);
  switch (charset) {
    case cp437::Charset::Latin1: return latin1;
    case cp437::Charset::Latin9: return latin9;
    case cp437::Charset::Utf8: break;
  }
  return utf8;
}

}  // namespace

int Renderer::effective(int attr) const {
  // A family that shows blinking badly gets steady text. Without colours
  // only blinking tells cells apart.
  const int blink = family_.blink ? kBlinkBit : 0;
  return colors_ ? (attr & (blink | kForegroundBits)) : (attr & blink);
}

int Renderer::width() const { return std::min(size_.columns, kScreenColumns); }
int Renderer::height() const { return std::min(size_.rows, kScreenRows); }

bool Renderer::cellsMatch(const Cell& want, const Cell& have) const {
  if (want == have) return true;
  // Blanks look alike whatever their foreground: the background is black.
  if (isBlankGlyph(want.ch)) return isBlankGlyph(have.ch);
  return want.ch == have.ch && effective(want.attr) == effective(have.attr);
}

void Renderer::moveTo(Drawing& p, int row, int column) const {
  View& v = p.view;
  appendCursorMove(p.out, {size_.rows, {v.row, v.column}, v.attr, charset_}, v.cells[row - 1],
                   {row, column});
  v.row = row;
  v.column = column;
}

void Renderer::setAttribute(Drawing& p, int attr) const {
  attr = effective(attr);
  View& v = p.view;
  if (v.attr == attr) return;
  const bool blink = (attr & kBlinkBit) != 0;
  const int fg = attr & kForegroundBits;
  std::string& out = p.out;
  out += "\x1b[";
  // Without SGR 25 blinking ends only with SGR 0, which resets the colour.
  const bool reset = v.attr < 0 || (!family_.blinkOff && !blink && (v.attr & kBlinkBit) != 0);
  if (reset) {
    out += '0';
    if (blink) out += ";5";
    if (colors_) {
      out += ';';
      appendNumber(out, foregroundCode(fg));
      out += ";40";
    }
  } else {
    bool first = true;
    if (blink != ((v.attr & kBlinkBit) != 0)) {
      out += blink ? "5" : "25";
      first = false;
    }
    if (colors_ && fg != (v.attr & kForegroundBits)) {
      if (!first) out += ';';
      appendNumber(out, foregroundCode(fg));
    }
  }
  out += 'm';
  v.attr = attr;
}

void Renderer::putCell(Drawing& p, int row, int column, const Cell& cell) const {
  moveTo(p, row, column);
  View& v = p.view;
  const bool blank = isBlankGlyph(cell.ch);
  // A blank needs only the black background, which any known colour has.
  if (!blank || v.attr < 0) setAttribute(p, blank ? kStartColor : cell.attr);
  p.out += glyphs(charset_)[cell.ch];
  v.cells[row - 1][column - 1] =
      Cell{cell.ch, static_cast<std::uint8_t>(blank ? v.attr : effective(cell.attr))};
  p.rows |= 1u << row;
  if (column >= size_.columns) {
    // After the terminal's last column its cursor is not to be trusted.
    v.row = 0;
    v.column = 0;
  } else {
    ++v.column;
  }
}

void Renderer::eraseRight(Drawing& p, int row, int column) const {
  moveTo(p, row, column);
  if (p.view.attr < 0) setAttribute(p, kStartColor);
  p.out += "\x1b[K";
  ScreenRow& have = p.view.cells[row - 1];
  for (int c = column; c <= width(); ++c) {
    have[c - 1] = Cell{' ', static_cast<std::uint8_t>(p.view.attr)};
  }
  p.rows |= 1u << row;
}

// Writes the row from `first` on, blanking it to its end at `eraseAt` (0:
// never). False when the bytes written pass `limit`.
bool Renderer::paintRowFrom(Drawing& p, const ScreenRow& want, int row, int first, int eraseAt,
                            std::size_t limit) const {
  ScreenRow& have = p.view.cells[row - 1];
  for (int c = first; c <= width(); ++c) {
    if (c == eraseAt) eraseRight(p, row, c);
    if (!cellsMatch(want[c - 1], have[c - 1])) {
      putCell(p, row, c, want[c - 1]);
      if (p.out.size() > limit) return false;
    }
  }
  return p.out.size() <= limit;
}

int Renderer::firstChange(const ScreenRow& want, const ScreenRow& have) const {
  for (int c = 1; c <= width(); ++c) {
    if (!cellsMatch(want[c - 1], have[c - 1])) return c;
  }
  return 0;
}

// Where the row may be blanked to its end: never (0) first; from where its
// wanted text ends; and from its first change, which can pay too where old
// text lies under the new. Only where the terminal shows text there.
Renderer::EraseChoices Renderer::eraseChoices(const ScreenRow& want, const ScreenRow& have,
                                              int first) const {
  const int w = width();
  int tail = 1;  // first column of the blank end of the wanted row
  for (int c = w; c >= 1; --c) {
    if (!isBlankGlyph(want[c - 1].ch)) {
      tail = c + 1;
      break;
    }
  }
  auto inkFrom = [&](int from) {
    for (int c = from; c <= w; ++c) {
      if (!isBlankGlyph(have[c - 1].ch)) return true;
    }
    return false;
  };
  EraseChoices choices;
  const int blankEnd = std::max(first, tail);
  if (blankEnd <= w && inkFrom(blankEnd)) choices.at[choices.count++] = blankEnd;
  if (first < tail && inkFrom(first)) choices.at[choices.count++] = first;
  return choices;
}

// Paints the row from `first` each of the ways and keeps the shortest.
bool Renderer::paintRowShortest(Drawing& p, const ScreenRow& want, int row, int first,
                                const EraseChoices& choices, std::size_t limit) const {
  struct Saved {
    ScreenRow cells;
    int row, column, attr;
    std::uint32_t rows;
    std::size_t outSize;
  };
  auto save = [&] {
    return Saved{p.view.cells[row - 1], p.view.row, p.view.column, p.view.attr, p.rows,
                 p.out.size()};
  };
  auto restore = [&](const Saved& s) {
    p.view.cells[row - 1] = s.cells;
    p.view.row = s.row;
    p.view.column = s.column;
    p.view.attr = s.attr;
    p.rows = s.rows;
  };
  const Saved start = save();
  std::string bestText;
  Saved best{};
  bool found = false;
  std::size_t bound = limit;
  for (int i = 0; i < choices.count; ++i) {
    if (paintRowFrom(p, want, row, first, choices.at[i], bound)) {
      bound = p.out.size() - 1;  // the next way must be shorter
      best = save();
      bestText.assign(p.out, start.outSize, std::string::npos);
      found = true;
    }
    restore(start);
    p.out.resize(start.outSize);
  }
  if (!found) return false;
  restore(best);
  p.out += bestText;
  return true;
}

// A row is written cell by cell, or blanked to its end first where that is
// shorter: from its first changed cell, or from where its text ends.
bool Renderer::paintRow(Drawing& p, const ScreenRow& want, int row, std::size_t limit) const {
  const ScreenRow& have = p.view.cells[row - 1];
  if (sameRow(want, have)) return true;
  const int first = firstChange(want, have);
  if (first == 0) return true;
  const EraseChoices choices = eraseChoices(want, have, first);
  if (choices.count == 1) return paintRowFrom(p, want, row, first, 0, limit);
  return paintRowShortest(p, want, row, first, choices, limit);
}

std::size_t Renderer::glyphBytesToShow(const View& view, const Frame& frame) const {
  std::size_t bytes = 0;
  for (int r = 1; r <= height(); ++r) {
    const ScreenRow& want = frame[r - 1];
    const ScreenRow& have = view.cells[r - 1];
    if (sameRow(want, have)) continue;
    for (int c = 1; c <= width(); ++c) {
      if (!isBlankGlyph(want[c - 1].ch) && !cellsMatch(want[c - 1], have[c - 1])) {
        bytes += glyphs(charset_)[want[c - 1].ch].size();
      }
    }
  }
  return bytes;
}

bool Renderer::paintDiff(Drawing& p, const Frame& frame, std::size_t limit) const {
  for (int r = 1; r <= height(); ++r) {
    if (!paintRow(p, frame[r - 1], r, limit)) return false;
  }
  return true;
}

// The terminal scrolls as the model scrolled its text window: its rows 1 to
// 24 alone, in a scroll region; or, shorter, the whole terminal, which moves
// row 25 and the blank rows below it up too (what that spoils on row 25 or
// above is painted after, at its cost). The rows brought in are blanked in
// the background in force, black. Setting and resetting the region moves
// the cursor home.
void Renderer::scrollWindow(Drawing& p, int count, bool region) const {
  if (p.view.attr < 0) setAttribute(p, kStartColor);
  if (region) {
    p.out += "\x1b[1;";
    appendNumber(p.out, kWindowRows);
    p.out += 'r';
    if (family_.scrollUp) {
      appendCsi(p.out, count, 'S');
    } else {
      // A line feed on the region's last row scrolls the region.
      p.out += "\x1b[";
      appendNumber(p.out, kWindowRows);
      p.out += 'H';
      p.out.append(static_cast<std::size_t>(count), '\n');
    }
    p.out += "\x1b[r";
    p.view.row = 1;
    p.view.column = 1;
  } else {
    appendCsi(p.out, count, 'S');
  }
  auto& cells = p.view.cells;
  const int moved = region ? kWindowRows : height();
  std::rotate(cells.begin(), cells.begin() + count, cells.begin() + moved);
  for (int r = moved - count; r < moved; ++r) {
    cells[r].fill(Cell{' ', static_cast<std::uint8_t>(p.view.attr)});
  }
  p.wholesale = true;
}

// Blanks the whole terminal in black; the cursor stays where it is.
void Renderer::clearAll(Drawing& p) const {
  if (p.view.attr < 0) setAttribute(p, kStartColor);
  p.out += "\x1b[2J";
  for (auto& r : p.view.cells) r.fill(Cell{' ', static_cast<std::uint8_t>(p.view.attr)});
  p.wholesale = true;
}

Renderer::Origin Renderer::originFor(const Screen& screen) const {
  const int column = std::min(screen.column(), kScreenColumns);
  // A typed line that runs on past row 25 puts the cursor below the grid,
  // where it is not shown: the view stops at row 25.
  const int row = std::min(screen.row(), kScreenRows);
  return {std::max(0, row - height()), std::max(0, column - width())};
}

Renderer::Frame Renderer::frameOf(const Screen& screen, Origin origin) {
  Frame frame;
  for (int r = 1; r <= kScreenRows; ++r) {
    ScreenRow& row = frame[r - 1];
    if (r + origin.top > kScreenRows) {
      row.fill(Cell{});
      continue;
    }
    const ScreenRow& from = screen.rowCells(r + origin.top);
    std::copy(from.begin() + origin.left, from.end(), row.begin());
    std::fill(row.end() - origin.left, row.end(), Cell{});
  }
  return frame;
}

int Renderer::firstGlyphColor(const Frame& frame) const {
  for (int r = 1; r <= height(); ++r) {
    for (int c = 1; c <= width(); ++c) {
      if (!isBlankGlyph(frame[r - 1][c - 1].ch)) return frame[r - 1][c - 1].attr;
    }
  }
  return kStartColor;
}

// Nothing of what the terminal shows is known: its scroll region is reset
// (which moves the cursor home), then it is cleared in the colour of the
// first glyph to show, and painted.
Renderer::Drawing Renderer::repaint(const Frame& frame) {
  Drawing p{view_, {}, 0, false};
  p.out += "\x1b[r";
  p.view.row = 1;
  p.view.column = 1;
  p.view.attr = -1;
  setAttribute(p, firstGlyphColor(frame));
  clearAll(p);
  paintDiff(p, frame, kNoLimit);
  shapeKnown_ = false;
  shapeSent_ = CursorShape::Hidden;
  known_ = true;
  return p;
}

// The ways: as the terminal stands; after scrolling it as the model
// scrolled its window (rows 1 to 24 in a region, or the whole terminal);
// after clearing it. The likeliest is painted first; another is tried only
// if its opening bytes and the glyphs it has yet to show cost less than the
// best so far, and stops as soon as it costs more.
Renderer::Drawing Renderer::cheapestUpdate(const Frame& frame, std::uint64_t scrolls,
                                        bool moved) const {
  const bool scrolled = scrolls > 0 && scrolls < static_cast<std::uint64_t>(kWindowRows) &&
                        size_.columns >= kScreenColumns && size_.rows >= kWindowRows && !moved;
  Drawing best{view_, {}, 0, false};
  if (scrolled) scrollWindow(best, static_cast<int>(scrolls), true);
  paintDiff(best, frame, kNoLimit);
  auto tryWay = [&](Drawing& way) {
    if (way.out.size() >= best.out.size()) return;
    const std::size_t limit = best.out.size() - 1;
    if (way.out.size() + glyphBytesToShow(way.view, frame) > limit) return;
    if (paintDiff(way, frame, limit)) best = std::move(way);
  };
  if (scrolled && family_.scrollUp) {
    Drawing whole{view_, {}, 0, false};
    scrollWindow(whole, static_cast<int>(scrolls), false);
    tryWay(whole);
    Drawing plain{view_, {}, 0, false};
    tryWay(plain);
  }
  Drawing cleared{view_, {}, 0, false};
  clearAll(cleared);
  tryWay(cleared);
  return best;
}

// No cursor is shown while the program prints. Only the edit of a typed
// line, on the row the cursor leaves or reaches, is written with it left
// on, as a terminal echoes typing: the cursor then crosses no other cell.
bool Renderer::hidesCursorWhileWriting(const Drawing& p, bool visible, int row) const {
  if (!shapeKnown_) return true;
  if (shape_ == CursorShape::Hidden) return false;  // hidden already
  if (!visible) return true;
  if (p.out.empty()) return false;
  const std::uint32_t cursorRows = (view_.row > 0 ? 1u << view_.row : 0u) | (1u << row);
  return view_.row == 0 || p.wholesale || (p.rows & ~cursorRows) != 0;
}

void Renderer::sendCursorShape(Drawing& p, CursorShape shape) {
  const std::string_view code =
      shape == CursorShape::Underline ? family_.shapes.underline : family_.shapes.insert;
  if (code.empty() || shape == shapeSent_) return;
  p.out += code;
  shapeSent_ = shape;
}

// The cursor to its place and shape, hidden around the update where it
// must be; the pass's view becomes what the terminal shows.
std::string Renderer::withCursor(Drawing p, CursorShape shape, int row, int column) {
  const bool visible =
      shape != CursorShape::Hidden && row <= size_.rows && column <= size_.columns;
  const bool wasShown = shapeKnown_ && shape_ != CursorShape::Hidden;
  const bool hide = hidesCursorWhileWriting(p, visible, row);
  if (visible) {
    moveTo(p, row, column);
    sendCursorShape(p, shape);
    if ((hide || !wasShown) && family_.hideCursor) p.out += kShowCursor;
  }
  shape_ = visible ? shape : CursorShape::Hidden;
  shapeKnown_ = true;
  view_ = std::move(p.view);
  if (!hide || !family_.hideCursor) return std::move(p.out);
  return kHideCursor + p.out;
}

std::string Renderer::render(Screen& screen) {
  const std::uint64_t scrolls = screen.scrollCount() - scrollsShown_;
  scrollsShown_ = screen.scrollCount();
  // What the terminal is to show: the console's top-left part, moved just
  // far enough down and right to hold the cursor on a small terminal.
  const Origin origin = originFor(screen);
  const bool moved = origin.top != 0 || origin.left != 0 || origin_.top != 0 || origin_.left != 0;
  origin_ = origin;
  const Frame frame = frameOf(screen, origin);
  Drawing update = known_ ? cheapestUpdate(frame, scrolls, moved) : repaint(frame);
  for (int beeps = screen.takeBeeps(); beeps > 0; --beeps) update.out += '\a';
  return withCursor(std::move(update), screen.cursorShape(), screen.row() - origin.top,
                    std::min(screen.column(), kScreenColumns) - origin.left);
}

std::string Renderer::finish(Screen& screen) {
  std::string last = render(screen);
  last += park(screen);
  return last;
}

bool Renderer::forget(TerminalSize size) {
  size_ = size;
  known_ = false;
  return true;
}

std::string Renderer::park(const Screen& screen) {
  Drawing p{view_, {}, 0, false};
  const int row = std::clamp(screen.row() - origin_.top, 1, height());
  const int column =
      std::clamp(std::min(screen.column(), kScreenColumns) - origin_.left, 1, width());
  moveTo(p, row, column);
  view_ = std::move(p.view);
  return std::move(p.out);
}
