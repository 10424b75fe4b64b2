// SPDX-License-Identifier: MIT
// The console's own colours on a terminal that can set its palette: the 16
// colours the renderer uses (SGR 30-37 and 90-97 on 40) become the PC text
// palette for the run, and the cursor light grey, so that it shows on the
// black background whatever the player's profile. At every end the player's
// colours are given back.
//
// A terminal answers in the order it was asked, so the program asks for the
// colours first, ends its questions with a device-attributes request, and
// draws without waiting; once the device attributes' answer has come (within
// a second of the questions), it sets the PC colours: only those the
// terminal reported, as no other could be given back (rxvt-unicode reports
// no cursor colour and ignores its reset), and only then, as a terminal
// that answers after taking the whole write (alacritty) would otherwise
// report the PC colours as the player's. Where the terminal cannot be asked
// (the keys come from elsewhere), the 16 colours are set and given back by
// the reset, the cursor colour left alone. The codes, ESC ] written "OSC",
// BEL, which ends each of them, "ST" (rxvt-unicode prints the backslash of
// ESC \ after OSC 104):
//
//   OSC 4 ; n ; ? ST         ask for colour n (0-15)
//   OSC 12 ; ? ST            ask for the cursor colour
//   ESC P $ q SP q ESC \     ask for the cursor's style (DECRQSS), answered
//                            ESC P 1 $ r n SP q ESC \; given back at the end
//                            instead of ESC [ 0 SP q, which is a blinking
//                            block in xterm whatever the player's
//   ESC [ c                  the device attributes: every terminal answers,
//                            after the answers to the questions before it
//   OSC 4 ; n ; rgb:rr/gg/bb ST   set colour n
//   OSC 12 ; rgb:aa/aa/aa ST      set the cursor colour
//   OSC 104 ST                    reset all 16 colours (where nothing
//                                 could be asked; OSC 112, the cursor
//                                 colour's reset, is never needed)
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
  Osc,           // OSC 4, 12 and 104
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

// The player's colours, as far as the terminal reported them.
class PlayerColours {
 public:
  // One OSC answer without its ESC ] and terminator: "4;1;rgb:aaaa/0000/0000"
  // or "12;rgb:ffff/ffff/ffff"; or the cursor style's DCS answer, its P
  // kept: "P1$r2 q". False when it is not a report this palette can give
  // back (another answer, a malformed colour or style).
  bool take(std::string_view answer);

  // What gives the cursor's style back: the one reported (ESC [ n SP q),
  // `otherwise` when none was.
  std::string cursorStyleCodes(std::string_view otherwise) const;

  // The terminal's answers have all come, in time: from now on the PC
  // colours are set for the colours it reported.
  void answered() { answered_ = true; }

  // The codes that set the PC colours and the cursor colour: where the
  // terminal was asked (`asked`), those it reported once it has answered,
  // nothing before; where it could not be asked, the 16 colours (the Linux
  // console's whole palette).
  std::string pcColours(Codes codes, bool asked) const;

  // What gives back what pcColours() set: each colour reported as the
  // terminal wrote it, the cursor the same; where nothing was asked, the
  // reset of the whole palette.
  std::string restoreCodes(Codes codes, bool asked) const;

 private:
  // The colours as the terminal wrote them ("rgb:aaaa/0000/0000"): given
  // back in its own words.
  std::array<std::optional<std::string>, 16> colours_;
  std::optional<std::string> cursor_;
  std::optional<int> cursorStyle_;
  bool answered_ = false;
};

}  // namespace palette
