// SPDX-License-Identifier: MIT
// Every mode the program changes on a terminal it draws on, each written
// once with what gives it back and the families that take it. At the start
// the modes are set in the table's reverse order, and at the end given back
// in its order: the last set is the first given back. After a stop, the
// modes the stop gave back are set again (`again`). Rows whose start is
// empty are set by the renderer as it draws (the colours, the cursor's
// shape and its display); their undo is sent at the end all the same.
//
// Every code sent around the run (the renderer's are in renderer.h), ESC
// written ESC, SP a space; a test checks each row's codes against this
// list:
//
//   the PC palette and the cursor colour   (xterm, rxvt, linux)
//       set: the questions at the start, the PC colours once the answers
//       have come (palette.h); again: the PC colours; given back: the
//       player's colours as reported (palette.h)
//   xterm's Alt keys                       (xterm, with a raw keyboard)
//       set: ESC [ ? 1036 s, ESC [ ? 1036 h; again: ESC [ ? 1036 h (the
//       player's setting is saved once a run); given back: ESC [ ? 1036 r
//   the colours of the text                (every family)
//       given back: ESC [ 0 m
//   automatic wrap off                     (every family)
//       set and again: ESC [ ? 7 l; given back: ESC [ ? 7 h
//   the cursor's shape                     (xterm, rxvt)
//       given back: the style the terminal reported (asked with the
//       colours, palette.h), ESC [ n SP q, or else ESC [ 0 SP q
//   the cursor's size                      (linux)
//       given back: ESC [ ? 0 c
//   the cursor hidden                      (xterm, rxvt, linux, vt220)
//       given back: ESC [ ? 25 h
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "vt/palette.h"
#include "vt/run_mode.h"
#include "vt/terminal_family.h"

// When a run sets a row's mode, beyond its family taking it.
enum class ModeWhen : std::uint8_t {
  Always,   // whenever the renderer draws
  AltKeys,  // the run asks for xterm's Alt keys (RunMode::altSendsEscape)
  Palette,  // the run sets the PC palette (RunMode::palette); its codes are
            // made by palette.h from what the terminal reported
};

struct TerminalMode {
  std::string_view what;
  unsigned families;  // TerminalFamily::bit of each family that takes it
  ModeWhen when;
  std::string_view start;  // sent at the start of the run
  std::string_view again;  // sent again after a stop
  std::string_view undo;   // what gives it back
  // Given back as the terminal reported it when it did (the cursor's
  // style, palette.h), `undo` otherwise.
  bool asReported = false;
};

inline constexpr unsigned kEveryFamily = kXtermBit | kRxvtBit | kLinuxBit | kVt220Bit | kVt100Bit;

inline constexpr TerminalMode kTerminalModes[] = {
    {"the PC palette and the cursor colour", kXtermBit | kRxvtBit | kLinuxBit, ModeWhen::Palette,
     "", "", ""},
    {"xterm's Alt keys", kXtermBit, ModeWhen::AltKeys, "\x1b[?1036s\x1b[?1036h", "\x1b[?1036h",
     "\x1b[?1036r"},
    {"the colours of the text", kEveryFamily, ModeWhen::Always, "", "", "\x1b[0m"},
    {"automatic wrap off", kEveryFamily, ModeWhen::Always, "\x1b[?7l", "\x1b[?7l", "\x1b[?7h"},
    {"the cursor's shape", kXtermBit | kRxvtBit, ModeWhen::Always, "", "", "\x1b[0 q", true},
    {"the cursor's size", kLinuxBit, ModeWhen::Always, "", "", "\x1b[?0c"},
    {"the cursor hidden", kXtermBit | kRxvtBit | kLinuxBit | kVt220Bit, ModeWhen::Always, "", "",
     "\x1b[?25h"},
};

// The codes of the program's own modes on a terminal it draws on: sent at
// the start (`start`, the questions about the player's colours among them)
// and again after a stop (`again`), and those that undo them at the end,
// with the player's colours as far as the terminal reported them; the PC
// colours among them as far as `player` has them set (palette.h). Empty
// where the screen output is not the renderer.
struct ModeCodes {
  std::string start;
  std::string again;
};
ModeCodes modeCodes(const RunMode& mode, const palette::PlayerColours& player = {});
std::string undoCodes(const RunMode& mode, const palette::PlayerColours& player);

// The modes the drawing itself needs on a family, without the palette and
// the Alt keys: what the web page's backend sends to xterm.js, and what an
// end puts back before the run's own codes are known.
ModeCodes drawingModes(const TerminalFamily& family);
std::string drawingUndo(const TerminalFamily& family);

// The same a code at a time, in the order sent, without allocating (for
// the codes an end uses before the run's own are known, set up before
// anything else runs): `add(start, again)` for each mode set, then
// `giveBack(undo)` for each.
template <typename Add, typename GiveBack>
void eachDrawingCode(const TerminalFamily& family, Add add, GiveBack giveBack) {
  constexpr std::size_t rows = std::size(kTerminalModes);
  for (std::size_t i = rows; i-- > 0;) {
    const TerminalMode& row = kTerminalModes[i];
    if (row.when == ModeWhen::Always && (row.families & family.bit) != 0) add(row.start, row.again);
  }
  for (const TerminalMode& row : kTerminalModes) {
    if (row.when == ModeWhen::Always && (row.families & family.bit) != 0) giveBack(row.undo);
  }
}
