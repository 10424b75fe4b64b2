// SPDX-License-Identifier: MIT
// What each kind of terminal is sent, by the family its TERM names. Each
// family's codes are those its own documentation lists:
//
//   xterm   (the default; also screen, tmux, VTE, st, kitty, alacritty,
//           foot, mlterm, konsole ...): everything the renderer writes, among
//           them ESC [ n S to scroll and ESC [ n SP q for the cursor's shape;
//           the palette and the cursor colour set with OSC 4 and OSC 12
//           (palette.h); xterm itself is asked to send ESC before a key
//           pressed with Alt (ESC [ ? 1036 h, the player's setting saved
//           with ESC [ ? 1036 s and put back with ESC [ ? 1036 r), which its
//           kin ignore.
//   rxvt    rxvt and rxvt-unicode: as xterm, but no blink code: rxvt shows
//           SGR 5 as a bright background, not as blinking, and the dark
//           grey blinking text on it is unreadable; steady text is. Alt
//           already sends ESC there.
//   linux   the Linux console (console_codes(4)): no scroll-up code, so the
//           text window scrolls by line feeds on its bottom row inside the
//           rows 1-24 region; no ESC [ n SP q (there ESC [ n q sets the
//           keyboard LEDs): the cursor's shape is the console's own cursor
//           size, ESC [ ? n c (2 underline, 4 lower half, 0 the default),
//           as its terminfo entry and the kernel's soft cursor notes give.
//           Colours 30-37 and 90-97, blink 5 and 25 as in xterm; the palette
//           set with ESC ] P and reset with ESC ] R; no cursor colour.
//   vt220   DEC VT220 and later VTs: no colour (so no palette), the text
//           and blinking only
//           (SGR 0, 5, 25); the cursor hidden and shown with ESC [ ? 25 l/h
//           but no shape; scrolling by line feeds in the region.
//   vt100   DEC VT100: as vt220, but its SGR has no 25 (blinking ends with
//           SGR 0) and it cannot hide the cursor.
#pragma once

#include <string_view>

#include "vt/palette.h"

inline constexpr unsigned kXtermBit = 1;
inline constexpr unsigned kRxvtBit = 2;
inline constexpr unsigned kLinuxBit = 4;
inline constexpr unsigned kVt220Bit = 8;
inline constexpr unsigned kVt100Bit = 16;

struct TerminalFamily {
  // The codes that give the cursor its shape: an underline in overwrite
  // mode, a block or the lower half in insert mode; empty where the family
  // has none.
  struct CursorShapes {
    std::string_view underline;
    std::string_view insert;
  };

  std::string_view name;
  bool colors;         // SGR 30-37 and 90-97 foregrounds, 40 background
  bool blinkOff;       // SGR 25; otherwise SGR 0 ends blinking
  bool scrollUp;       // ESC [ n S; otherwise line feeds on the region's last row
  bool hideCursor;     // ESC [ ? 25 l / h
  CursorShapes shapes;
  bool blink;          // SGR 5 shows as blinking (or at least readably)
  palette::Codes palette;
  bool altSendsEscape;  // ESC [ ? 1036 s / h / r
  // The family's bit, by which the modes the program sets name the
  // families that take them (terminal_modes.h).
  unsigned bit;
};

// The family of a TERM value (nothing or empty: the default).
const TerminalFamily& terminalFamily(std::string_view term);

// The default family, xterm's.
const TerminalFamily& xtermFamily();
