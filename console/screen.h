// SPDX-License-Identifier: MIT
// The console's screen model: a plain value holding the 25 x 80 grid of
// cells, the cursor, the current colour and the function-key legend flag.
// It does no I/O. The terminal backend reads it to bring the real terminal up
// to date; the few events a grid cannot show (beeps, scrolls, line ends) are
// counted here for the backend to take. Whoever needs more of what happens
// (the rows that leave the screen, each character written) watches it.
//
// Rows 1 to 24 form the text window, which scrolls; row 25 lies outside it.
// The cursor column runs from 1 to 81: column 81 means a character has just
// filled column 80 and the wrap to the next line is held back until another
// character or a line end follows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
inline constexpr int kWindowRows = 24;
inline constexpr int kPendingWrapColumn = kScreenColumns + 1;
inline constexpr int kStartColor = 7;
inline constexpr int kHighestColor = 31;
// Blinking text shows, then hides, for this long each: the PC's rate, about
// twice a second a whole turn. A backend that blinks cells itself (the page,
// the Windows console) takes it from here.
inline constexpr int kBlinkPhaseMs = 265;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = kStartColor;  // PC text attribute: fg 0-3, bg 4-6, blink 7
  friend constexpr bool operator==(const Cell&, const Cell&) = default;
};

enum class PrintSeparator { Semicolon, Comma, LineEnd };

enum class CursorShape { Hidden, Underline, LowerHalf };

using ScreenRow = std::array<Cell, kScreenColumns>;

class Screen;

// Told, as they happen, of what the grid does not keep: an output that
// writes the rows as they leave the screen, a measure of what is written.
class ScreenWatcher {
 public:
  virtual ~ScreenWatcher() = default;
  // `ch` was written into a cell: by a print, a typed key or the legend.
  virtual void written(std::uint8_t ch) { (void)ch; }
  // Row 1 is about to scroll off the text window.
  virtual void scrollingOff(const Screen& screen) { (void)screen; }
  // Every row is about to be wiped by clearScreen.
  virtual void clearing(const Screen& screen) { (void)screen; }
};

class Screen {
 public:
  Screen();

  // --- what the screen shows
  const Cell& cell(int row, int column) const { return grid_[row - 1][column - 1]; }
  const ScreenRow& rowCells(int row) const { return grid_[row - 1]; }
  int row() const { return row_; }
  int column() const { return column_; }
  int color() const { return color_; }
  std::uint8_t attribute() const { return attributeOf(color_); }
  bool legendShown() const { return legendShown_; }
  CursorShape cursorShape() const { return cursorShape_; }
  // The code-page text of a row, trailing blanks kept.
  std::string rowText(int row) const;
  // The last row that shows anything but blanks; 0 when none does.
  int lastShownRow() const;

  static std::uint8_t attributeOf(int color);

  // --- primitives of line input
  void writeChar(std::uint8_t ch);
  void newLine();
  void writeText(std::string_view text);
  // Places the cursor anywhere, column 81 included; line input uses it to
  // step back onto a cell it has just written.
  void moveCursor(int row, int column);
  void setCursorShape(CursorShape shape) { cursorShape_ = shape; }
  void beep() { ++beeps_; }

  // --- operations of the creation logic; false means a range error, which
  // the caller reports, and leaves the screen untouched
  void printText(std::string_view text, PrintSeparator separator);
  void printNumber(float value, PrintSeparator separator);
  void clearScreen();
  bool setColor(int color);
  bool locate(int row, int column);

  // Ctrl+T: switches the legend on row 25 on or off.
  void toggleLegend();

  // --- events for the backend
  // Beeps sounded since the last call.
  int takeBeeps();
  // How many times the text window has scrolled, ever.
  std::uint64_t scrollCount() const { return scrolls_; }
  // How many line ends were written, ever: every newLine, not the wrap after
  // column 80. Line input writes none while a line is typed.
  std::uint64_t lineEndCount() const { return lineEnds_; }

  // The one watcher of this screen, or none. A copy of the screen is
  // watched by no one.
  void watch(ScreenWatcher* watcher) { watcher_.watcher = watcher; }

 private:
  struct Watcher {
    ScreenWatcher* watcher = nullptr;
    Watcher() = default;
    Watcher(const Watcher&) {}
    Watcher& operator=(const Watcher&) { return *this; }
    ScreenWatcher* operator->() const { return watcher; }
    explicit operator bool() const { return watcher != nullptr; }
  };

  void scrollWindow();
  void advanceLine();
  void applySeparator(PrintSeparator separator);
  void printItem(std::string_view text, bool trailingBlank, PrintSeparator separator);
  void drawLegendRow();

  std::array<ScreenRow, kScreenRows> grid_{};
  int row_ = 1;
  int column_ = 1;
  int color_ = kStartColor;
  bool legendShown_ = false;
  CursorShape cursorShape_ = CursorShape::Hidden;
  int beeps_ = 0;
  std::uint64_t scrolls_ = 0;
  std::uint64_t lineEnds_ = 0;
  Watcher watcher_;
};
