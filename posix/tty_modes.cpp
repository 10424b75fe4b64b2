// SPDX-License-Identifier: MIT
#include "posix/tty_modes.h"

#include <unistd.h>

termios changedModes(const termios& found, RunMode::ModesChange change, cp437::Charset charset) {
  termios modes = found;
  switch (change) {
    case RunMode::ModesChange::Keep:
      break;
    case RunMode::ModesChange::Raw:
      modes.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON);
      modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
      modes.c_cflag |= CS8;
      modes.c_cc[VMIN] = 1;
      modes.c_cc[VTIME] = 0;
      break;
    case RunMode::ModesChange::Lines:
      // Enter ends the line and Ctrl+C is still the break key, by its signal.
      modes.c_iflag |= ICRNL;
      modes.c_iflag &= ~static_cast<tcflag_t>(INLCR | IGNCR);
      modes.c_lflag |= ICANON | ISIG;
#ifdef ECHOCTL
      // A control key is echoed as "^X": echoed as itself, the Esc of a
      // cursor key or of Alt+c would move the terminal's cursor over the
      // rows written, or reset the terminal. The "^C" of the break key is
      // erased (breakKeyEchoErase).
      modes.c_lflag |= ECHOCTL;
#endif
#ifdef IUTF8
      // With IUTF8 an erase takes the bytes 0x80 to 0xBF (°, «, ») with the
      // letter before them, as if they went on a UTF-8 character.
      if (charset != cp437::Charset::Utf8) modes.c_iflag &= ~static_cast<tcflag_t>(IUTF8);
#endif
      break;
    case RunMode::ModesChange::NoEcho:
      // Answers come from elsewhere; Ctrl+C still interrupts, and acts as
      // the break key.
      modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
      break;
  }
  return modes;
}

std::string_view breakKeyEchoErase(const termios& modes) {
  const tcflag_t echoing = ECHO | ISIG;
  if ((modes.c_lflag & echoing) != echoing) return {};
  const unsigned char key = modes.c_cc[VINTR];
  if (key == _POSIX_VDISABLE) return {};
#ifdef ECHOCTL
  // "^C" (or "^?" for Del): two columns.
  if ((modes.c_lflag & ECHOCTL) != 0 && (key < 0x20 || key == 0x7f)) return "\b\b  \b\b";
#endif
  // Echoed as itself: a control key shows nothing; any other, one column.
  if (key < 0x20 || key == 0x7f) return {};
  return "\b \b";
}

termios oneKeyModes(const termios& lines) {
  termios modes = lines;
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}
