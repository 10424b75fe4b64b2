// SPDX-License-Identifier: MIT
// The console's own colours on a terminal that can set its palette: the 16
// colours the renderer uses (SGR 30-37 and 90-97 on 40) become the PC text
// palette for the run, and the cursor light grey, so that it shows on the
// black background whatever the player's profile. At every end the player's
// colours are given back.
//
// A terminal answers in the order it was asked, so the program asks for the
// colours first, ends its questions with a device-attributes request, then
// sets the PC colours and draws without waiting: the answers, which carry
// the colours from before the change, come while the run goes on (the key
// decoder keeps them apart from the keys). The codes, ESC ] written "OSC",
// BEL, which ends each of them, "ST" (rxvt-unicode prints the backslash of
// ESC \ after OSC 104 and OSC 112):
//
//   OSC 4 ; n ; ? ST         ask for colour n (0-15)
//   OSC 12 ; ? ST            ask for the cursor colour
//   ESC [ c                  the device attributes: every terminal answers,
//                            after the answers to the questions before it
//   OSC 4 ; n ; rgb:rr/gg/bb ST   set colour n
//   OSC 12 ; rgb:aa/aa/aa ST      set the cursor colour
//   OSC 104 ; n ST, OSC 104 ST    reset colour n, all 16 colours
//   OSC 112 ST                    reset the cursor colour
// and for the Linux console (console_codes(4)), which answers no colour
// question and has no cursor colour:
//   ESC ] P n rrggbb         set colour n (one hex digit)
//   ESC ] R                  reset the palette (to the one the player set
//                            with setvtrgb, or the kernel's)
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace palette {

// How a terminal's palette is set, by its family.
enum class Codes : std::uint8_t {
  None,          // it has no palette to set (the VTs)
  Osc,           // OSC 4, 12, 104 and 112
  LinuxConsole,  // ESC ] P and ESC ] R
};

// The PC text palette by terminal colour index (0 black, 1 red ... 7 light
// grey, 8 dark grey ... 15 white), as 0xRRGGBB.
extern const std::array<std::uint32_t, 16> kPcColours;
// The cursor's colour: light grey.
inline constexpr std::uint32_t kCursorColour = 0xAAAAAA;

// The questions, ended by the device-attributes request (Osc only; the
// Linux console is asked nothing).
std::string questions(Codes codes);

// The codes that set the PC palette and the cursor colour.
std::string pcColours(Codes codes);

// The player's colours, as far as the terminal reported them.
class PlayerColours {
 public:
  // One OSC answer without its ESC ] and terminator: "4;1;rgb:aaaa/0000/0000"
  // or "12;rgb:ffff/ffff/ffff". False when it is not a colour report this
  // palette can give back (another answer, a malformed colour).
  bool take(std::string_view answer);

  // What gives the player's colours back: each colour reported set as it
  // was, each other one reset; the cursor the same. With nothing reported,
  // one reset of the whole palette.
  std::string restoreCodes(Codes codes) const;

  bool reported(int index) const { return colours_.at(static_cast<std::size_t>(index)).has_value(); }
  bool cursorReported() const { return cursor_.has_value(); }

 private:
  // The colours as the terminal wrote them ("rgb:aaaa/0000/0000"): given
  // back in its own words.
  std::array<std::optional<std::string>, 16> colours_;
  std::optional<std::string> cursor_;
};

}  // namespace palette
