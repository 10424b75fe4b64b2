// SPDX-License-Identifier: MIT
#include "console/screen.h"

#include "console/number_format.h"

namespace {
// Print zones are 14 columns wide; a comma never moves the cursor to a zone
// that would not leave a whole zone on the line.
constexpr int kZoneWidth = 14;
// The legend labels the ten function keys every 8 columns.
constexpr int kLegendStep = 8;
// Ten labels at a step of 8 take up exactly the 80 columns of the row, so one more key would write
// past its end.
constexpr int kFunctionKeys = 10;
}  // namespace

Screen::Screen() {
  for (auto& r : grid_) r.fill(Cell{});
}

// Colours 16 to 31 are the first sixteen with the blink bit set: 23 gives foreground 7 and 0x80,
// so 0x87.
std::uint8_t Screen::attributeOf(int color) {
  const int foreground = color % 16;
  const int blink = color >= 16 ? 0x80 : 0;
  return static_cast<std::uint8_t>(foreground | blink);  // background black
}

std::string Screen::rowText(int row) const {
  std::string text;
  text.reserve(kScreenColumns);
  for (const Cell& c : grid_[row - 1]) text += static_cast<char>(c.ch);
  return text;
}

// Row 25 counts too, so a visible legend makes the answer 25. Only characters matter here: a blank
// cell in any colour still counts as blank.
int Screen::lastShownRow() const {
  int last = kScreenRows;
  while (last > 0 && rowText(last).find_first_not_of(' ') == std::string::npos) --last;
  return last;
}

void Screen::writeChar(std::uint8_t ch) {
  // The held-back wrap has to happen before the write, because column 81 would index one past the
  // row's last cell.
  if (column_ == kPendingWrapColumn) advanceLine();
  grid_[row_ - 1][column_ - 1] = Cell{ch, attribute()};
  if (watcher_) watcher_->written(ch);
  ++column_;
}

void Screen::newLine() {
  ++lineEnds_;
  advanceLine();
}

// A cursor on row 25, which locate allows while the legend is off, comes back to row 24 here and
// the window scrolls.
void Screen::advanceLine() {
  column_ = 1;
  if (row_ >= kWindowRows) {
    row_ = kWindowRows;
    scrollWindow();
  } else {
    ++row_;
  }
}

void Screen::writeText(std::string_view text) {
  for (char c : text) writeChar(static_cast<std::uint8_t>(c));
}

void Screen::moveCursor(int row, int column) {
  row_ = row;
  column_ = column;
}

void Screen::scrollWindow() {
  // The watcher is told before any row moves, while row 1 can still be read from the grid.
  if (watcher_) watcher_->scrollingOff(*this);
  for (int r = 0; r + 1 < kWindowRows; ++r) grid_[r] = grid_[r + 1];
  grid_[kWindowRows - 1].fill(Cell{' ', attribute()});
  ++scrolls_;
}

void Screen::printItem(std::string_view text, bool trailingBlank, PrintSeparator separator) {
  const int length = static_cast<int>(text.size()) + (trailingBlank ? 1 : 0);
  const int room = kPendingWrapColumn - column_;
  // An item that does not fit moves whole to the next line. At column 75 there is room for 6: five
  // characters and a trailing blank fit and leave the cursor at 81. In column 1 an overlong text
  // stays and wraps character by character.
  if (length > room && column_ != 1) newLine();
  writeText(text);
  if (trailingBlank) writeChar(' ');
  applySeparator(separator);
}

void Screen::printText(std::string_view text, PrintSeparator separator) {
  printItem(text, false, separator);
}

void Screen::printNumber(float value, PrintSeparator separator) {
  printItem(formatNumber(value), true, separator);
}

void Screen::applySeparator(PrintSeparator separator) {
  switch (separator) {
    case PrintSeparator::Semicolon:
      break;
    case PrintSeparator::LineEnd:
      newLine();
      break;
    case PrintSeparator::Comma: {
      // On a zone start the comma skips a full zone: column 15 gives p = 14, n = 14 and ends at
      // column 29. From column 57 on, p = 56 gives 56 + 14 + 14 = 84, over 80, so the line ends
      // instead.
      const int p = column_ - 1;
      const int n = kZoneWidth - p % kZoneWidth;
      if (p + n + kZoneWidth <= kScreenColumns) {
        for (int i = 0; i < n; ++i) writeChar(' ');
      } else {
        newLine();
      }
      break;
    }
  }
}

void Screen::clearScreen() {
  if (watcher_) watcher_->clearing(*this);
  const Cell blank{' ', attribute()};
  for (auto& r : grid_) r.fill(blank);
  // The fill above also wiped row 25, so a visible legend has to be drawn again.
  if (legendShown_) drawLegendRow();
  row_ = 1;
  column_ = 1;
}

bool Screen::setColor(int color) {
  if (color < 0 || color > kHighestColor) return false;
  color_ = color;
  return true;
}

bool Screen::locate(int row, int column) {
  const int lastRow = legendShown_ ? kWindowRows : kScreenRows;
  if (row < 1 || row > lastRow || column < 1 || column > kScreenColumns) return false;
  row_ = row;
  column_ = column;
  return true;
}

void Screen::toggleLegend() {
  legendShown_ = !legendShown_;
  if (legendShown_) {
    drawLegendRow();
  } else {
    grid_[kScreenRows - 1].fill(Cell{' ', attribute()});
  }
}

// Cells are set directly rather than through writeChar, so the cursor stays where it is and
// nothing wraps or scrolls.
void Screen::drawLegendRow() {
  auto& legend = grid_[kScreenRows - 1];
  legend.fill(Cell{' ', attribute()});
  for (int key = 1; key <= kFunctionKeys; ++key) {
    const std::string label = std::to_string(key);
    const int start = (key - 1) * kLegendStep;
    for (std::size_t i = 0; i < label.size(); ++i) {
      const auto ch = static_cast<std::uint8_t>(label[i]);
      legend[start + i] = Cell{ch, attribute()};
      if (watcher_) watcher_->written(ch);
    }
  }
}

int Screen::takeBeeps() {
  const int n = beeps_;
  beeps_ = 0;
  return n;
}
