// SPDX-License-Identifier: MIT
// The palette codes: the questions sent at the start, the terminal's answers
// read back, the PC colours set for what it reported once it has answered
// (or all of them where it could not be asked), and the codes that give the
// player's colours back at the end: only what was set.
#include "vt/palette.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using palette::Codes;
using palette::PlayerColours;

std::string osc(std::string_view body) { return "\x1b]" + std::string(body) + "\a"; }

TEST(Palette, QuestionsAskEachColourAndTheCursorThenTheDeviceAttributes) {
  std::string want;
  for (int i = 0; i < 16; ++i) want += osc("4;" + std::to_string(i) + ";?");
  want += osc("12;?") + "\x1bP$q q\x1b\\" + "\x1b[c";
  EXPECT_EQ(palette::questions(Codes::Osc), want);
  // The Linux console answers no colour question; the VTs have no palette.
  EXPECT_EQ(palette::questions(Codes::LinuxConsole), "");
  EXPECT_EQ(palette::questions(Codes::None), "");
}

PlayerColours everyColourReported() {
  PlayerColours all;
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(all.take("4;" + std::to_string(i) + ";rgb:12/34/56"));
  EXPECT_TRUE(all.take("12;rgb:ffff/0000/ffff"));
  return all;
}

TEST(Palette, PcColoursInEachFamilysCodes) {
  PlayerColours reported = everyColourReported();
  reported.answered();
  const std::string oscCodes = reported.pcColours(Codes::Osc, true);
  const std::string first = osc("4;0;rgb:00/00/00");
  EXPECT_EQ(oscCodes.substr(0, first.size()), first);
  // Terminal colour 3 is the PC's brown, 8 its dark grey, 12 its light blue.
  for (const std::string_view c : {"4;1;rgb:aa/00/00", "4;3;rgb:aa/55/00", "4;8;rgb:55/55/55",
                                   "4;12;rgb:55/55/ff", "4;15;rgb:ff/ff/ff"}) {
    EXPECT_NE(oscCodes.find(osc(c)), std::string::npos) << c;
  }
  const std::string cursor = osc("12;rgb:aa/aa/aa");
  EXPECT_EQ(oscCodes.substr(oscCodes.size() - cursor.size()), cursor);
  EXPECT_EQ(oscCodes.find('?'), std::string::npos);

  // Not asked: the 16 colours alone, the cursor colour left as it is.
  const PlayerColours unasked;
  EXPECT_EQ(unasked.pcColours(Codes::Osc, false), oscCodes.substr(0, oscCodes.size() - cursor.size()));

  const std::string linux = unasked.pcColours(Codes::LinuxConsole, false);
  EXPECT_EQ(linux.size(), 16u * 10);
  EXPECT_EQ(linux.substr(0, 10), "\x1b]P0000000");
  EXPECT_EQ(linux.substr(30, 10), "\x1b]P3aa5500");
  EXPECT_EQ(linux.substr(150, 10), "\x1b]Pfffffff");
  EXPECT_EQ(unasked.pcColours(Codes::None, false), "");
}

// Asked, only what the terminal reported is set, and only once it has
// answered: a colour not reported could not be given back.
TEST(Palette, OnlyTheColoursReportedAreSet) {
  PlayerColours some;
  ASSERT_TRUE(some.take("4;2;rgb:0000/aaaa/0000"));
  ASSERT_TRUE(some.take("4;9;rgb:ffff/5555/5555"));
  EXPECT_EQ(some.pcColours(Codes::Osc, true), "") << "set before the answers came";
  EXPECT_EQ(some.restoreCodes(Codes::Osc, true), "");
  some.answered();
  EXPECT_EQ(some.pcColours(Codes::Osc, true), osc("4;2;rgb:00/aa/00") + osc("4;9;rgb:ff/55/55"));
  PlayerColours none;
  none.answered();
  EXPECT_EQ(none.pcColours(Codes::Osc, true), "");
  EXPECT_EQ(none.restoreCodes(Codes::Osc, true), "");
}

TEST(Palette, AnswersTakenAndRefused) {
  struct Case {
    std::string_view answer;
    bool taken;
  };
  const Case cases[] = {
      {"4;1;rgb:aaaa/0000/0000", true},
      {"4;15;rgb:f/f/f", true},
      {"4;0;rgb:1d1d/1f1f/2121", true},
      {"12;rgb:ffff/ffff/ffff", true},
      {"4;16;rgb:0000/0000/0000", false},  // not one of the 16
      {"4;1;?", false},                    // the question echoed
      {"4;1;rgb:aaaa/0000", false},
      {"4;1;rgb:aaaaa/0000/0000", false},
      {"4;1;rgb:aaaa/0000/0000\x1b[2J", false},  // nothing but the colour is given back
      {"4;1;#aa0000", false},
      {"4;;rgb:0/0/0", false},
      {"11;rgb:0000/0000/0000", false},  // the background, never asked
      {"10;rgb:ffff/ffff/ffff", false},
      {"0;title", false},
      {"", false},
      // The cursor's style (DECRQSS): 0 to 6 only, nothing else after.
      {"P1$r2 q", true},
      {"P1$r0 q", true},
      {"P1$r6 q", true},
      {"P0$r", false},  // the question not understood
      {"P1$r7 q", false},
      {"P1$r22 q", false},
      {"P1$r2 q\x1b[2J", false},
      {"P1$r0m", false},
  };
  for (const Case& c : cases) {
    PlayerColours colours;
    EXPECT_EQ(colours.take(c.answer), c.taken) << c.answer;
  }
}

TEST(Palette, TheCursorStyleReportedIsGivenBack) {
  PlayerColours player;
  EXPECT_EQ(player.cursorStyleCodes("\x1b[0 q"), "\x1b[0 q");
  ASSERT_TRUE(player.take("P1$r2 q"));
  EXPECT_EQ(player.cursorStyleCodes("\x1b[0 q"), "\x1b[2 q");
  EXPECT_FALSE(player.take("P1$r9 q"));
  EXPECT_EQ(player.cursorStyleCodes("\x1b[0 q"), "\x1b[2 q");
}

TEST(Palette, RestoreGivesBackWhatWasSet) {
  // Not asked: the reset of the whole palette, which every terminal that
  // takes OSC 4 honours; the cursor colour was not set.
  const PlayerColours unasked;
  EXPECT_EQ(unasked.restoreCodes(Codes::Osc, false), osc("104"));

  PlayerColours all = everyColourReported();
  all.answered();
  std::string want;
  for (int i = 0; i < 16; ++i) want += osc("4;" + std::to_string(i) + ";rgb:12/34/56");
  EXPECT_EQ(all.restoreCodes(Codes::Osc, true), want + osc("12;rgb:ffff/0000/ffff"));

  // Some came (no cursor colour: rxvt-unicode): those given back as
  // reported, in the terminal's own words; nothing reset. A later report of
  // a colour replaces the first.
  PlayerColours some;
  ASSERT_TRUE(some.take("4;2;rgb:0000/aaaa/0000"));
  ASSERT_TRUE(some.take("4;9;rgb:1111/2222/3333"));
  ASSERT_TRUE(some.take("4;9;rgb:ffff/5555/5555"));
  some.answered();
  EXPECT_EQ(some.restoreCodes(Codes::Osc, true),
            osc("4;2;rgb:0000/aaaa/0000") + osc("4;9;rgb:ffff/5555/5555"));

  // The Linux console is reset to its own palette; the VTs get nothing.
  EXPECT_EQ(all.restoreCodes(Codes::LinuxConsole, false), "\x1b]R");
  EXPECT_EQ(unasked.restoreCodes(Codes::LinuxConsole, false), "\x1b]R");
  EXPECT_EQ(all.restoreCodes(Codes::None, true), "");
}

}  // namespace
