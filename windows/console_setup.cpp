// SPDX-License-Identifier: MIT
#include "windows/console_setup.h"

#include <algorithm>

#include "console/pc_colours.h"
#include "console/screen.h"

// Works out the console's settings as plain values: the palette, a buffer description that carries
// it, the buffer and window sizes, and the input mode. Nothing is applied to the console here; the
// functions take what was found and return what to set.
std::array<COLORREF, 16> pcColourTable() {
  std::array<COLORREF, 16> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::uint32_t rgb = pc_colours::kByAttribute[i];
    // The source holds red in the high byte, COLORREF in the low one: 0xAA5500 becomes 0x0055AA.
    table[i] = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  }
  return table;
}

CONSOLE_SCREEN_BUFFER_INFOEX withColours(const CONSOLE_SCREEN_BUFFER_INFOEX& now,
                                         const std::array<COLORREF, 16>& table, WORD attributes) {
  CONSOLE_SCREEN_BUFFER_INFOEX info = now;
  // The console calls that take this structure check its size field.
  info.cbSize = sizeof info;
  std::copy(table.begin(), table.end(), info.ColorTable);
  info.wAttributes = attributes;
  return info;
}

RunSize runSize(COORD buffer, SMALL_RECT window, COORD largest) {
  RunSize size{};
  size.buffer.X = std::max<SHORT>(buffer.X, kScreenColumns);
  size.buffer.Y = std::max<SHORT>(buffer.Y, kScreenRows);
  size.bufferChanged = size.buffer.X != buffer.X || size.buffer.Y != buffer.Y;

  // The window's corners are inclusive: 0 to 79 is 80 columns.
  const int width = window.Right - window.Left + 1;
  const int height = window.Bottom - window.Top + 1;
  // The window never shrinks; it grows to the screen's size only as far as the largest window
  // allows.
  const int wantWidth = std::max(width, std::min<int>(kScreenColumns, largest.X));
  const int wantHeight = std::max(height, std::min<int>(kScreenRows, largest.Y));
  // The window grows to the right and down, moved back into the buffer
  // where it would leave it.
  const int left = std::max(0, std::min<int>(window.Left, size.buffer.X - wantWidth));
  // With 300 buffer rows, a window at row 290 that needs 25 rows moves up to 275.
  const int top = std::max(0, std::min<int>(window.Top, size.buffer.Y - wantHeight));
  size.window = {static_cast<SHORT>(left), static_cast<SHORT>(top),
                 static_cast<SHORT>(left + wantWidth - 1), static_cast<SHORT>(top + wantHeight - 1)};
  size.windowChanged = size.window.Left != window.Left || size.window.Top != window.Top ||
                       size.window.Right != window.Right || size.window.Bottom != window.Bottom;
  // A window smaller than the screen may sit too near the buffer's edge, so the origin is pulled
  // back until the whole screen fits. The buffer is at least screen-sized, so this never goes
  // negative.
  size.origin = {static_cast<SHORT>(std::min<int>(left, size.buffer.X - kScreenColumns)),
                 static_cast<SHORT>(std::min<int>(top, size.buffer.Y - kScreenRows))};
  return size;
}

DWORD inputModeFor(InputUse use, DWORD found) {
  // Quick edit is given back at the end; extended flags make the console
  // take its absence.
  const DWORD kept = found & ENABLE_INSERT_MODE;
  switch (use) {
    case InputUse::Records:
      // Without processed input Ctrl+C arrives as a key record; window input brings the buffer
      // size records.
      return kept | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS;
    case InputUse::Lines:
      return kept | ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
             ENABLE_EXTENDED_FLAGS;
  }
  return found;
}
