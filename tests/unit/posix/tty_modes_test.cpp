// SPDX-License-Identifier: MIT
// The terminal modes each change of a run's mode sets, and what erases the
// echo of a typed break key.
#include "posix/tty_modes.h"

#include <gtest/gtest.h>

#include <string_view>
#include <termios.h>

namespace {

using Change = RunMode::ModesChange;

// What each change does to the modes found, and what it leaves as it was.
TEST(TtyModesTest, EachChangeSetsItsTerminalModes) {
  termios cooked{};
  cooked.c_iflag = BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON | IUTF8;
  cooked.c_oflag = OPOST | ONLCR;
  cooked.c_cflag = CREAD;
  cooked.c_lflag = ECHO | ECHONL | ICANON | ISIG | IEXTEN | ECHOE;
  cooked.c_cc[VMIN] = 0;
  cooked.c_cc[VTIME] = 5;
  cooked.c_cc[VINTR] = 3;

  const termios kept = changedModes(cooked, Change::Keep);
  EXPECT_EQ(kept.c_iflag, cooked.c_iflag);
  EXPECT_EQ(kept.c_lflag, cooked.c_lflag);

  const termios raw = changedModes(cooked, Change::Raw);
  EXPECT_EQ(raw.c_iflag, tcflag_t{IUTF8});
  EXPECT_EQ(raw.c_lflag, tcflag_t{ECHONL | ECHOE});
  EXPECT_EQ(raw.c_cflag & CSIZE, tcflag_t{CS8});
  EXPECT_EQ(raw.c_oflag, cooked.c_oflag) << "the output is still processed";
  EXPECT_EQ(raw.c_cc[VMIN], 1);
  EXPECT_EQ(raw.c_cc[VTIME], 0);

  // A terminal found in raw mode is read a line at a time, with its echo
  // as it was found.
  // A control key is echoed as "^X" there: an Esc echoed as itself would
  // act on the terminal.
  termios bare{};
  bare.c_iflag = INLCR | IGNCR;
  bare.c_lflag = ECHO;
  const termios lines = changedModes(bare, Change::Lines);
  EXPECT_EQ(lines.c_iflag, tcflag_t{ICRNL});
  EXPECT_EQ(lines.c_lflag, tcflag_t{ECHO | ECHOCTL | ICANON | ISIG});
  EXPECT_EQ(changedModes(cooked, Change::Lines).c_lflag, cooked.c_lflag | ECHOCTL);

  // The terminal's own erase follows the locale's character set: UTF-8 as
  // the terminal had it, a byte a letter in Latin-1 and Latin-9.
  struct CharsetCase {
    cp437::Charset charset;
    tcflag_t utf8;
  };
  for (const CharsetCase& c : {CharsetCase{cp437::Charset::Utf8, IUTF8},
                               CharsetCase{cp437::Charset::Latin1, 0},
                               CharsetCase{cp437::Charset::Latin9, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.charset));
    EXPECT_EQ(changedModes(cooked, Change::Lines, c.charset).c_iflag & IUTF8, c.utf8);
    EXPECT_EQ(changedModes(cooked, Change::Raw, c.charset).c_iflag & IUTF8, tcflag_t{IUTF8})
        << "a key read alone is not erased by the terminal";
  }
  EXPECT_EQ(changedModes(bare, Change::Lines, cp437::Charset::Latin1).c_iflag, tcflag_t{ICRNL});

  // One key alone in the line mode: as it is pressed, not shown, Ctrl+C
  // still a signal; the rest of the line mode kept.
  const termios cookedLines = changedModes(cooked, Change::Lines);
  const termios oneKey = oneKeyModes(cookedLines);
  EXPECT_EQ(oneKey.c_lflag, tcflag_t{ISIG | IEXTEN | ECHOE | ECHOCTL});
  EXPECT_EQ(oneKey.c_iflag, cookedLines.c_iflag);
  EXPECT_EQ(oneKey.c_cc[VMIN], 1);
  EXPECT_EQ(oneKey.c_cc[VTIME], 0);
  EXPECT_EQ(oneKey.c_cc[VINTR], 3);

  const termios quiet = changedModes(cooked, Change::NoEcho);
  EXPECT_EQ(quiet.c_lflag, tcflag_t{ICANON | ISIG | IEXTEN | ECHOE});
  EXPECT_EQ(quiet.c_iflag, cooked.c_iflag);
  EXPECT_EQ(quiet.c_cc[VINTR], 3);
}

// What erases the terminal's echo of the break key typed, for the modes
// the keyboard is in then.
TEST(TtyModesTest, TheBreakKeysEchoIsErasedWhereItShows) {
  struct Case {
    const char* name;
    tcflag_t localModes;
    cc_t interruptKey;
    std::string_view erase;
  };
  const Case cases[] = {
      {"the line mode: ^C", ECHO | ECHOCTL | ICANON | ISIG, 3, "\b\b  \b\b"},
      {"Del as the key: ^?", ECHO | ECHOCTL | ICANON | ISIG, 0x7f, "\b\b  \b\b"},
      {"a control key echoed as itself", ECHO | ICANON | ISIG, 3, ""},
      {"a letter as the key", ECHO | ECHOCTL | ICANON | ISIG, 'q', "\b \b"},
      {"no echo (one key alone, answers from elsewhere)", ECHOCTL | ISIG, 3, ""},
      {"no signal (raw mode)", ECHO | ECHOCTL, 3, ""},
      {"no key for it", ECHO | ECHOCTL | ICANON | ISIG, _POSIX_VDISABLE, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    termios modes{};
    modes.c_lflag = c.localModes;
    modes.c_cc[VINTR] = c.interruptKey;
    EXPECT_EQ(breakKeyEchoErase(modes), c.erase);
  }
  termios cooked{};
  cooked.c_lflag = ECHO | ICANON | ISIG;
  cooked.c_cc[VINTR] = 3;
  EXPECT_EQ(breakKeyEchoErase(changedModes(cooked, Change::Lines)), "\b\b  \b\b");
  EXPECT_EQ(breakKeyEchoErase(oneKeyModes(changedModes(cooked, Change::Lines))), "");
}

}  // namespace
