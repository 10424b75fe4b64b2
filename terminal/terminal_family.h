// What each kind of terminal is sent, by the family its TERM names. Each
// family's codes are those its own documentation lists:
//
//   xterm   (the default; also screen, tmux, VTE, rxvt, st, kitty ...):
//           everything the renderer writes, among them ESC [ n S to scroll
//           and ESC [ n SP q for the cursor's shape.
//   linux   the Linux console (console_codes(4)): no scroll-up code, so the
//           text window scrolls by line feeds on its bottom row inside the
//           rows 1-24 region; no ESC [ n SP q (there ESC [ n q sets the
//           keyboard LEDs): the cursor's shape is the console's own cursor
//           size, ESC [ ? n c (2 underline, 4 lower half, 0 the default),
//           as its terminfo entry and the kernel's soft cursor notes give.
//           Colours 30-37 and 90-97, blink 5 and 25 as in xterm.
//   vt220   DEC VT220 and later VTs: no colour, the text and blinking only
//           (SGR 0, 5, 25); the cursor hidden and shown with ESC [ ? 25 l/h
//           but no shape; scrolling by line feeds in the region.
//   vt100   DEC VT100: as vt220, but its SGR has no 25 (blinking ends with
//           SGR 0) and it cannot hide the cursor.
#pragma once

#include <string_view>

struct TerminalFamily {
  enum class CursorShapes { Decscusr, LinuxCursorSize, None };

  std::string_view name;
  bool colors;         // SGR 30-37 and 90-97 foregrounds, 40 background
  bool blinkOff;       // SGR 25; otherwise SGR 0 ends blinking
  bool scrollUp;       // ESC [ n S; otherwise line feeds on the region's last row
  bool hideCursor;     // ESC [ ? 25 l / h
  CursorShapes shapes;
  // What puts the terminal's own modes back at the end of the run: the
  // colours, automatic wrap, the cursor's shape and its display.
  std::string_view undo;
};

// The family of a TERM value (nothing or empty: the default).
const TerminalFamily& terminalFamily(std::string_view term);

// The default family, xterm's.
const TerminalFamily& xtermFamily();
