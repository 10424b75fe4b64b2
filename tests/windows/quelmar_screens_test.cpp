// SPDX-License-Identifier: MIT
// quelmar.exe in a wine console shows the golden screens of the tmux tests,
// cell by cell and colour by colour: the blinking title and the first
// question, the purchase total and the race menu, the level lines scrolled
// up the window, both sheets and the farewell left in the window, the three
// roads to a new pass, lines
// asked again, the function-key legend, and the same screens in light grey
// under NO_COLOR.
#include <sstream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "quelmar_play.h"
#include "wine_console.h"

namespace e2e::windows {
namespace {

TEST(QuelmarWindowsScreens, AWholePassFromTheTitleToTheFarewell) {
  WineConsole quelmar({quelmarExe().string()});
  EXPECT_TRUE(quelmar.waitForGolden(Golden::fixture("title_first_prompt.screen")));
  ASSERT_TRUE(play(quelmar, toFinalMenu(kTens, "2", "1")));
  EXPECT_TRUE(quelmar.waitForGolden(Golden::fixture("sheet_human_final_menu.screen")));
  quelmar.typeLine("1");
  EXPECT_EQ(quelmar.waitForExit(), 0u);
  EXPECT_TRUE(lastScreenIs(quelmar, Golden::fixture("sheet_human_farewell.screen")));
  EXPECT_TRUE(quelmar.givenBack());
}

TEST(QuelmarWindowsScreens, SixAnswersGiveTheTotalThenTheRaceMenu) {
  WineConsole quelmar({quelmarExe().string()});
  ASSERT_TRUE(play(quelmar, purchase({"15", "14", "13", "11", "10", "10"})));
  EXPECT_TRUE(quelmar.waitForGolden(Golden::fixture("purchase_total_race_menu.screen")));
}

TEST(QuelmarWindowsScreens, TheLevelLinesScrollTheWindowUpToTheLevelMenu) {
  WineConsole quelmar({quelmarExe().string()});
  ASSERT_TRUE(play(quelmar, toLevelMenu({"12", "18", "3", "7", "16", "9"}, "2", "2")));
  EXPECT_TRUE(quelmar.waitForGolden(Golden::fixture("creation_level_lines_menu.screen")));
}

TEST(QuelmarWindowsScreens, EachRoadToANewPassWritesBelowAndScrollsTheWindow) {
  struct Case {
    const char* what;
    Answers answers;
    const char* fixture;
  };
  const Case cases[] = {
      {"9 at the race menu",
       purchase(kTens) + Answers{{std::string(kRaceQuestion), "9"}},
       "restart_race_menu.screen"},
      {"1 at the level menu",
       toLevelMenu(kTens, "2", "2") + Answers{{std::string(kLevelQuestion), "1"}},
       "restart_level_menu.screen"},
      {"2 at the final menu",
       toFinalMenu(kTens, "2", "1") + Answers{{std::string(kFinalQuestion), "2"}},
       "restart_final_menu.screen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WineConsole quelmar({quelmarExe().string()});
    ASSERT_TRUE(play(quelmar, c.answers));
    EXPECT_TRUE(quelmar.waitForGolden(Golden::fixture(c.fixture)));
  }
}

TEST(QuelmarWindowsScreens, TheSylphelinSheet) {
  WineConsole quelmar({quelmarExe().string()});
  ASSERT_TRUE(play(quelmar, toFinalMenu(kTens, "6", "1")));
  EXPECT_TRUE(quelmar.waitForGolden(Golden::fixture("sheet_sylphelin_final_menu.screen")));
}

// The golden screen without colour: every checked cell light grey (7), or
// light grey blinking (23, N) where the golden blinks.
Golden inGrey(const Golden& golden) {
  std::istringstream in(golden.source());
  std::string text;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("   "))
      for (std::size_t i = 3; i < line.size(); ++i)
        if (line[i] != ' ' && line[i] != '.')
          line[i] = line[i] >= 'G' && line[i] <= 'V' ? 'N' : '7';
    text += line + "\n";
  }
  return Golden::parse(text, golden.name() + " (NO_COLOR)");
}

TEST(QuelmarWindowsScreens, NoColorKeepsTheTextAndTheBlinkingInLightGrey) {
  WineConsole quelmar({quelmarExe().string()}, {.environment = {{"NO_COLOR", "1"}}});
  ASSERT_TRUE(play(quelmar, purchase({"15", "14", "13", "11", "10", "10"})));
  EXPECT_TRUE(quelmar.waitForGolden(inGrey(Golden::fixture("purchase_total_race_menu.screen"))));
}

TEST(QuelmarWindowsScreens, ALineWithoutAUsableNumberIsReportedAndAskedAgain) {
  const std::pair<const char*, const char*> cases[] = {
      {"abc", "rejected_line.screen"},
      {"1E39", "overflow_line.screen"},
  };
  for (const auto& [typed, fixture] : cases) {
    SCOPED_TRACE(typed);
    WineConsole quelmar({quelmarExe().string()});
    ASSERT_TRUE(quelmar.waitForQuestion("Dextérité "));
    quelmar.typeLine(typed);
    EXPECT_TRUE(quelmar.waitForGolden(Golden::fixture(fixture)));
  }
}

TEST(QuelmarWindowsScreens, CtrlTShowsTheLegendOnRow25ThroughTheSheet) {
  WineConsole quelmar({quelmarExe().string()});
  ASSERT_TRUE(quelmar.waitForQuestion("Dextérité "));
  quelmar.type("1");
  quelmar.key("ctrl+t");
  EXPECT_TRUE(quelmar.waitForGolden(Golden::fixture("keys_legend.screen")));
  // The line goes on where it was, and the legend stays to the sheet.
  quelmar.typeLine("0");
  Answers rest = toFinalMenu(kTens, "0", "2");
  rest.erase(rest.begin());
  ASSERT_TRUE(play(quelmar, rest));
  ASSERT_TRUE(quelmar.waitForQuestion(kFinalQuestion));
  EXPECT_TRUE(quelmar.waitForGolden(Golden::fixture("keys_legend_sheet.screen")));
}

}  // namespace
}  // namespace e2e::windows
