// SPDX-License-Identifier: MIT
// The palette codes: the questions and the PC colours sent at the start, the
// terminal's answers read back, and the codes that give the player's colours
// back at the end.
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
  want += osc("12;?") + "\x1b[c";
  EXPECT_EQ(palette::questions(Codes::Osc), want);
  // The Linux console answers no colour question; the VTs have no palette.
  EXPECT_EQ(palette::questions(Codes::LinuxConsole), "");
  EXPECT_EQ(palette::questions(Codes::None), "");
}

TEST(Palette, PcColoursInEachFamilysCodes) {
  const std::string oscCodes = palette::pcColours(Codes::Osc);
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

  const std::string linux = palette::pcColours(Codes::LinuxConsole);
  EXPECT_EQ(linux.size(), 16u * 10);
  EXPECT_EQ(linux.substr(0, 10), "\x1b]P0000000");
  EXPECT_EQ(linux.substr(30, 10), "\x1b]P3aa5500");
  EXPECT_EQ(linux.substr(150, 10), "\x1b]Pfffffff");
  EXPECT_EQ(palette::pcColours(Codes::None), "");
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
  };
  for (const Case& c : cases) {
    PlayerColours colours;
    EXPECT_EQ(colours.take(c.answer), c.taken) << c.answer;
  }
}

TEST(Palette, RestoreGivesBackWhatWasReportedAndResetsTheRest) {
  PlayerColours none;
  EXPECT_EQ(none.restoreCodes(Codes::Osc), osc("104") + osc("112"));

  PlayerColours all;
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(all.take("4;" + std::to_string(i) + ";rgb:12/34/56"));
  ASSERT_TRUE(all.take("12;rgb:ffff/0000/ffff"));
  std::string want;
  for (int i = 0; i < 16; ++i) want += osc("4;" + std::to_string(i) + ";rgb:12/34/56");
  EXPECT_EQ(all.restoreCodes(Codes::Osc), want + osc("12;rgb:ffff/0000/ffff"));

  // Some came: those set as reported, in the terminal's own words, the
  // others reset one by one. A later report of a colour replaces the first.
  PlayerColours some;
  ASSERT_TRUE(some.take("4;2;rgb:0000/aaaa/0000"));
  ASSERT_TRUE(some.take("4;9;rgb:1111/2222/3333"));
  ASSERT_TRUE(some.take("4;9;rgb:ffff/5555/5555"));
  const std::string codes = some.restoreCodes(Codes::Osc);
  EXPECT_NE(codes.find(osc("4;2;rgb:0000/aaaa/0000")), std::string::npos);
  EXPECT_NE(codes.find(osc("4;9;rgb:ffff/5555/5555")), std::string::npos);
  EXPECT_EQ(codes.find("1111"), std::string::npos);
  EXPECT_NE(codes.find(osc("104;0")), std::string::npos);
  EXPECT_NE(codes.find(osc("104;15")), std::string::npos);
  EXPECT_EQ(codes.find(osc("104;2")), std::string::npos);
  EXPECT_EQ(codes.find(osc("104")), std::string::npos) << "no reset of the whole palette";
  EXPECT_EQ(codes.substr(codes.size() - osc("112").size()), osc("112"));

  // The Linux console is reset to its own palette; the VTs get nothing.
  EXPECT_EQ(all.restoreCodes(Codes::LinuxConsole), "\x1b]R");
  EXPECT_EQ(none.restoreCodes(Codes::LinuxConsole), "\x1b]R");
  EXPECT_EQ(all.restoreCodes(Codes::None), "");
}

}  // namespace
