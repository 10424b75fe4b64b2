// SPDX-License-Identifier: MIT
#include "windows/screen_cells.h"

#include <cstdint>
#include <string_view>

#include "console/cp437.h"

namespace {

constexpr std::uint8_t kBlinkBit = 0x80;
constexpr std::uint8_t kBackgroundBits = 0x70;
constexpr WORD kLightGrey = 0x07;

bool sameCell(const CHAR_INFO& a, const CHAR_INFO& b) {
  return a.Char.UnicodeChar == b.Char.UnicodeChar && a.Attributes == b.Attributes;
}

// The UTF-16 unit of a code page glyph: every glyph of the code page is in
// the Basic Multilingual Plane, one unit.
wchar_t glyphUnit(std::uint8_t code) {
  const std::string_view utf8 = cp437::glyph(code);
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
  switch (utf8.size()) {
    case 1:
      return static_cast<wchar_t>(byte(0));
    case 2:
      return static_cast<wchar_t>(((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F));
    default:
      return static_cast<wchar_t>(((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) |
                                  (byte(2) & 0x3F));
  }
}

struct Span {
  int left;
  int right;
};

// The spans of a row's changed cells; two changes join when the unchanged
// cells between them are few and `budget`, what the update may still write
// unchanged, has room for them.
std::vector<Span> rowSpans(const ConsoleRow& shown, const ConsoleRow& wanted, int& budget) {
  std::vector<Span> spans;
  int column = 0;
  while (column < kScreenColumns) {
    if (sameCell(shown[column], wanted[column])) {
      ++column;
      continue;
    }
    int last = column;
    for (int next = column + 1; next < kScreenColumns; ++next) {
      if (sameCell(shown[next], wanted[next])) continue;
      const int gap = next - last - 1;
      if (gap > kGapCells || gap > budget) break;
      budget -= gap;
      last = next;
    }
    spans.push_back({column, last});
    column = last + 1;
  }
  return spans;
}

}  // namespace

CHAR_INFO consoleCell(const Cell& cell, CellLook look) {
  std::uint8_t attr = look.colours ? cell.attr : (cell.attr & kBlinkBit) | kLightGrey;
  CHAR_INFO info{};
  info.Char.UnicodeChar = glyphUnit(cell.ch);
  if ((attr & kBlinkBit) != 0 && !look.blinkShown) {
    // A blank in the background's colour.
    info.Char.UnicodeChar = L' ';
    attr = static_cast<std::uint8_t>((attr & kBackgroundBits) | ((attr & kBackgroundBits) >> 4));
  }
  info.Attributes = static_cast<WORD>(attr & ~kBlinkBit);
  return info;
}

ConsoleGrid consoleGrid(const Screen& screen, CellLook look) {
  ConsoleGrid grid{};
  for (int row = 1; row <= kScreenRows; ++row) {
    const ScreenRow& cells = screen.rowCells(row);
    for (int column = 0; column < kScreenColumns; ++column)
      grid[row - 1][column] = consoleCell(cells[column], look);
  }
  return grid;
}

bool hasBlinking(const Screen& screen) {
  for (int row = 1; row <= kScreenRows; ++row)
    for (const Cell& cell : screen.rowCells(row))
      if ((cell.attr & kBlinkBit) != 0) return true;
  return false;
}

std::vector<CellRect> changedRects(const ConsoleGrid& shown, const ConsoleGrid& wanted) {
  std::vector<CellRect> rects;
  // The rectangles that reach the row above, which a span of the same
  // columns extends.
  std::vector<std::size_t> open;
  int budget = kUnchangedCellsPerUpdate;
  for (int row = 0; row < kScreenRows; ++row) {
    std::vector<std::size_t> reaching;
    for (const Span& span : rowSpans(shown[row], wanted[row], budget)) {
      bool extended = false;
      for (std::size_t index : open) {
        CellRect& rect = rects[index];
        if (rect.left == span.left && rect.right == span.right) {
          rect.bottom = row;
          reaching.push_back(index);
          extended = true;
          break;
        }
      }
      if (!extended) {
        rects.push_back({row, span.left, row, span.right});
        reaching.push_back(rects.size() - 1);
      }
    }
    open = std::move(reaching);
  }
  return rects;
}

int cellsIn(const std::vector<CellRect>& rects) {
  int cells = 0;
  for (const CellRect& r : rects) cells += (r.bottom - r.top + 1) * (r.right - r.left + 1);
  return cells;
}
