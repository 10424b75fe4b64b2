// SPDX-License-Identifier: MIT
// The Windows harness checked on its own: the reading of a dump and the
// merge that tells blinking cells (no wine needed), then the stand-in
// program (console_standin.cpp) in a real wine console: its known picture
// read back against the same golden screen as the tmux harness's self-test,
// the key records that xdotool's keys become, and the console as the
// stand-in found it once it has ended.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console_state.h"
#include "quelmar_play.h"
#include "wine_console.h"

namespace e2e::windows {
namespace {

// What a crash leaves as the exit code of a Windows process.
constexpr unsigned long kAccessViolation = 0xC0000005;

// A dump of a 3 x 2 window whose cells are given, cursor at row 2, column 3.
std::string dumpText(const std::vector<std::string>& rows, const std::string& cursorInfo = "25 1") {
  std::string text =
      "input-mode 80\noutput-mode 3\ninput-cp 437\noutput-cp 437\nattribute 7\n"
      "cursor 11 2\ncursor-info " + cursorInfo + "\nbuffer 80 300\nwindow 0 10 2 11\n"
      "colours 000000 0000aa 00aa00 00aaaa aa0000 aa00aa aa5500 aaaaaa 555555 5555ff 55ff55 "
      "55ffff ff5555 ff55ff ffff55 ffffff\ntitle Quelmar\nrows 2\n";
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

TEST(WindowsHarnessDump, ReadsTheFactsTheCellsAndTheCursorInTheWindow) {
  const ConsoleDump dump =
      ConsoleDump::parse(dumpText({"0051:0b 00e9:1e 0020:07", "2591:04 0020:07 0020:07"}));
  EXPECT_EQ(dump.rows(), 2);
  EXPECT_EQ(dump.columns(), 3);
  EXPECT_EQ(dump.cursorRow(), 2);
  EXPECT_EQ(dump.cursorColumn(), 3);
  EXPECT_TRUE(dump.cursorVisible());
  EXPECT_EQ(dump.colourTable().size(), 16u);
  EXPECT_EQ(dump.colourTable()[6], "aa5500");
  const PaneSnapshot screen = dump.snapshot();
  EXPECT_EQ(screen.rowTextTrimmed(1), "Qé");
  EXPECT_EQ(screen.rowTextTrimmed(2), "░");
  EXPECT_EQ(screen.cell(1, 1).fg, 11);
  EXPECT_EQ(screen.cell(1, 2).fg, 14);
  EXPECT_EQ(screen.cell(1, 2).bg, 1);
  EXPECT_EQ(screen.cell(2, 1).fg, 4);
  EXPECT_FALSE(ConsoleDump::parse(dumpText({"0020:07", "0020:07"}, "10 0")).cursorVisible());
  EXPECT_EQ(dump.givenBack(),
            "input-mode 80\noutput-mode 3\ninput-cp 437\noutput-cp 437\nattribute 7\n"
            "cursor-info 25 1\nbuffer 80 300\nwindow-size 3 2\n"
            "colours 000000 0000aa 00aa00 00aaaa aa0000 aa00aa aa5500 aaaaaa 555555 5555ff "
            "55ff55 55ffff ff5555 ff55ff ffff55 ffffff\ntitle Quelmar\n");
}

TEST(WindowsHarnessDump, RefusesWhatIsNotAWholeDump) {
  const std::string cases[] = {
      "",
      "error AttachConsole (6)\n",
      dumpText({"0020:07 0020:07 0020:07"}),                     // a row missing
      dumpText({"0020:07 0020:07 0020:07", "0020:07 0020:07"}),  // rows of two widths
      dumpText({"0020:07 0020:07 0020:07", "0020-07 0020:07 0020:07"}),
      dumpText({"0020:07 0020:07 0020:07", "0020:07 0020:07 zz20:07"}),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_THROW(ConsoleDump::parse(text), std::runtime_error);
  }
}

TEST(WindowsHarnessDump, ACellThatGoesBetweenDrawnAndHiddenIsBlinking) {
  struct Case {
    const char* what;
    std::vector<std::string> phases;  // the first cell of each dump
    int colorNumber;                  // of the merged first cell
    std::string glyph;
    bool steady;
  };
  const Case cases[] = {
      {"steady", {"0051:03", "0051:03"}, 3, "Q", true},
      {"hidden as a blank", {"0051:03", "0020:03", "0051:03"}, 19, "Q", true},
      {"hidden as its background", {"0051:00", "0051:03"}, 19, "Q", true},
      {"a blank hidden as its background", {"0020:03", "0020:00"}, 19, " ", true},
      {"redrawn in another colour", {"0051:03", "0051:04"}, 4, "Q", false},
      {"another character", {"0051:03", "0052:03"}, 3, "R", false},
      {"three forms", {"0051:03", "0020:03", "0052:03"}, 3, "R", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ConsoleDump> samples;
    for (const std::string& phase : c.phases)
      samples.push_back(ConsoleDump::parse(dumpText({phase + " 0020:07 0020:07",
                                                     "0020:07 0020:07 0020:07"})));
    bool steady = false;
    const PaneSnapshot screen = mergedSnapshot(samples, &steady);
    EXPECT_EQ(screen.cell(1, 1).colorNumber(), c.colorNumber);
    EXPECT_EQ(screen.cell(1, 1).glyph, c.glyph);
    EXPECT_EQ(steady, c.steady);
    EXPECT_EQ(screen.cell(1, 2).colorNumber(), 7);
  }
}

TEST(WindowsHarnessDump, AfterTheEndABlinkingCellOfAGoldenIsReadSteady) {
  const Golden golden = Golden::parse("cursor 2 3 on\n01 Qé\n   JV\n02<x\n   G\n", "blinking");
  const Golden steady = steadyAfterTheEnd(golden);
  const PaneSnapshot screen =
      ConsoleDump::parse(dumpText({"0051:03 00e9:0f 0020:07", "0078:00 0020:07 0020:07"}))
          .snapshot();
  EXPECT_FALSE(steady.firstDifference(screen)) << *steady.firstDifference(screen);
  EXPECT_TRUE(golden.firstDifference(screen)) << "the golden wants blinking cells";
  // Every other check stays: a wrong colour still differs.
  const PaneSnapshot wrong =
      ConsoleDump::parse(dumpText({"0051:0b 00e9:0f 0020:07", "0078:00 0020:07 0020:07"}))
          .snapshot();
  EXPECT_TRUE(steady.firstDifference(wrong));
}

// --- the stand-in in a wine console

TEST(WindowsHarnessStandIn, ItsPictureReadsAsTheGoldenScreen) {
  WineConsole console({standinExe().string()});
  EXPECT_TRUE(console.waitForGolden(Golden::fixture("selftest_colours.screen")));
  console.key("Escape");
  EXPECT_EQ(console.waitForExit(), 0u);
}

TEST(WindowsHarnessStandIn, TypedKeysArriveAsTheirKeyRecords) {
  struct Case {
    const char* key;
    const char* record;  // as the stand-in names it on row 10
  };
  // Ctrl+Break comes as a key, VK_CANCEL with no character, under wine.
  const Case cases[] = {
      {"a", "VK=41 CH=0061 CTRL=0000"},
      {"shift+a", "VK=41 CH=0041 CTRL=0010"},
      {"ctrl+c", "VK=43 CH=0003 CTRL=0008"},
      {"Return", "VK=0D CH=000D CTRL=0000"},
      {"BackSpace", "VK=08 CH=0008 CTRL=0000"},
      {"Left", "VK=25 CH=0000 CTRL=0100"},
      {"ctrl+Right", "VK=27 CH=0000 CTRL=0108"},
      {"Home", "VK=24 CH=0000 CTRL=0100"},
      {"Delete", "VK=2E CH=0000 CTRL=0100"},
      {"KP_End", "VK=23 CH=0000 CTRL=0000"},
      {"F1", "VK=70 CH=0000 CTRL=0000"},
      {"alt+x", "VK=58 CH=0078 CTRL=0002"},
      {"ctrl+Break", "VK=03 CH=0000 CTRL=0008"},
  };
  WineConsole console({standinExe().string()});
  ASSERT_TRUE(console.waitForDump([](const ConsoleDump& d) { return d.cursorRow() == 7; },
                                  "the stand-in's picture"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    console.key(c.key);
    EXPECT_TRUE(console.waitForRow(10, c.record));
  }
  console.key("Escape");
  EXPECT_EQ(console.waitForExit(), 0u);
}

TEST(WindowsHarnessStandIn, TheHostRecordsTheConsoleBeforeAndAfter) {
  WineConsole console({standinExe().string()});
  ASSERT_TRUE(console.waitForDump([](const ConsoleDump& d) { return d.cursorRow() == 7; },
                                  "the stand-in's picture"));
  // While it runs, processed input is off: the console's modes differ.
  const std::optional<ConsoleDump> before = console.before();
  ASSERT_TRUE(before);
  EXPECT_NE(console.lastDump().fact("input-mode"), before->fact("input-mode"));
  console.key("Escape");
  EXPECT_TRUE(console.givenBack());
  // The last picture stays in the window.
  const std::optional<ConsoleDump> after = console.after();
  ASSERT_TRUE(after);
  EXPECT_EQ(after->snapshot().rowTextTrimmed(4), "Dextérité");
}

TEST(WindowsHarnessStandIn, ACrashEndsTheProgramInsteadOfOpeningTheDebugger) {
  WineConsole console({standinExe().string()});
  ASSERT_TRUE(console.waitForDump([](const ConsoleDump& d) { return d.cursorRow() == 7; },
                                  "the stand-in's picture"));
  console.key("F12");
  EXPECT_EQ(console.waitForExit(), static_cast<unsigned long>(kAccessViolation));
}

}  // namespace
}  // namespace e2e::windows
