// SPDX-License-Identifier: MIT
#include "vt/terminal_family.h"

namespace {

using Shapes = TerminalFamily::CursorShapes;

using palette::Codes;

// DECSCUSR: 3 a blinking underline, 1 a blinking block.
constexpr Shapes kDecscusr{"\x1b[3 q", "\x1b[1 q"};
// The Linux console's cursor size: 2 an underline, 4 the lower half.
constexpr Shapes kLinuxCursorSize{"\x1b[?2c", "\x1b[?4c"};
// Both views are empty, so a family without shape codes has nothing to send for them.
constexpr Shapes kNoShapes{};

// The values go by position, in the order of TerminalFamily's fields. A field added or moved there
// must be matched in all five families: two neighbouring bools exchanged would still compile.
constexpr TerminalFamily kXterm{"xterm", true, true, true, true, kDecscusr, true,
                                Codes::Osc, true, kXtermBit};
constexpr TerminalFamily kRxvt{"rxvt", true, true, true, true, kDecscusr, false,
                               Codes::Osc, false, kRxvtBit};
constexpr TerminalFamily kLinux{"linux", true, true, false, true, kLinuxCursorSize, true,
                                Codes::LinuxConsole, false, kLinuxBit};
constexpr TerminalFamily kVt220{"vt220", false, true, false, true, kNoShapes, true,
                                Codes::None, false, kVt220Bit};
constexpr TerminalFamily kVt100{"vt100", false, false, false, false, kNoShapes, true,
                                Codes::None, false, kVt100Bit};

// substr stops at the end of a shorter `s`, which then compares unequal; no length check is
// needed.
bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

const TerminalFamily& xtermFamily() { return kXterm; }

// The reference is to a constant that lasts as long as the program, so its address may be kept.
const TerminalFamily& terminalFamily(std::string_view term) {
  if (startsWith(term, "linux")) return kLinux;
  if (startsWith(term, "rxvt")) return kRxvt;
  if (startsWith(term, "vt100") || startsWith(term, "vt102")) return kVt100;
  // vt220, vt320, vt420, vt510, vt520 ...: the VT220's codes hold for all.
  if (term.size() >= 5 && startsWith(term, "vt") && term[2] >= '2' && term[2] <= '5' &&
      term[3] >= '0' && term[3] <= '9' && term[4] >= '0' && term[4] <= '9') {
    // Anything may follow the three digits. vt52 is too short for the test and gets the default.
    return kVt220;
  }
  return kXterm;
}
