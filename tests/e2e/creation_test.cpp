// SPDX-License-Identifier: MIT
// Character creation as the player meets it, in a real terminal: the level
// lines and the level menu of a pass, the character sheet with
// the final menu below it, the roads that start a new pass (9 at the race
// menu, 1 at the level menu, 2 at the final menu) writing below what is on
// screen and scrolling it, a second sheet on a cleared screen, and the menu
// answers that take a menu's default road.
//
// Full screens are compared with golden fixtures (sheet_*, creation_*,
// restart_*); the screens of the restart roads that keep moving as the screen
// scrolls are checked row by row instead.
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scenario.h"
#include "creation/program_flow.h"
#include "pane_snapshot.h"
#include "tmux_session.h"

namespace e2e {
namespace {

// The purchase warning, 83 characters: its first 80 fill a row, "tal" goes on
// at the start of the next.
constexpr std::string_view kWarningRow =
    "!un attribut doit être compris entre 2 et 18 pour être pris en compte dans le to";
constexpr std::string_view kFinalMenuRow = "1 quit 2 debut";

// The colours the program passes to setColor.
constexpr int kMagenta = 5;
constexpr int kLightBlue = 9;
constexpr int kLightGreen = 10;
constexpr int kLightRed = 12;
constexpr int kYellow = 14;
constexpr int kBrightWhite = 15;

// The screen's row numbers and texts, for failure messages.
std::string shown(const PaneSnapshot& screen) { return "\n" + screen.dump(); }

// The text stands at the row and column, every one of its non-blank cells in
// the colour and on black.
::testing::AssertionResult textAt(const PaneSnapshot& screen, int row, int column,
                                  std::string_view text, int color) {
  std::vector<std::string> glyphs = splitGlyphs(text);
  for (std::size_t k = 0; k < glyphs.size(); ++k) {
    int c = column + static_cast<int>(k);
    const PaneCell& cell = screen.cell(row, c);
    if (cell.glyph != glyphs[k])
      return ::testing::AssertionFailure()
             << "row " << row << ", column " << c << ": expected \"" << glyphs[k] << "\" of \""
             << text << "\", found \"" << cell.glyph << "\"" << shown(screen);
    if (glyphs[k] != " " && (cell.colorNumber() != color || cell.bg != 0))
      return ::testing::AssertionFailure()
             << "row " << row << ", column " << c << " (\"" << glyphs[k] << "\" of \"" << text
             << "\"): expected colour " << color << " on black, found " << cell.colorNumber()
             << " on " << cell.bg << shown(screen);
  }
  return ::testing::AssertionSuccess();
}

// The whole row, trailing blanks aside, is the text in one colour.
::testing::AssertionResult rowIs(const PaneSnapshot& screen, int row, std::string_view text,
                                 int color) {
  if (screen.rowTextTrimmed(row) != text)
    return ::testing::AssertionFailure()
           << "row " << row << ": expected \"" << text << "\", found \""
           << screen.rowTextTrimmed(row) << "\"" << shown(screen);
  return textAt(screen, row, 1, text, color);
}

// The row on which a whole row's text stands, if any.
std::optional<int> rowOf(const PaneSnapshot& screen, std::string_view text) {
  for (int row = 1; row <= kRows; ++row)
    if (screen.rowTextTrimmed(row) == text) return row;
  return std::nullopt;
}

// A level line as the print zones place it: the label from
// column 1, the value from 15, "Niveau " from 29, the level from 43.
std::string levelLine(std::string_view label, std::string_view value, std::string_view level) {
  // Pads to the next zone by glyphs: "Dextérité" and "Volonté" hold a
  // two-byte letter.
  auto zone = [](std::string text) {
    text.append(static_cast<std::size_t>(14 - static_cast<int>(splitGlyphs(text).size())), ' ');
    return text;
  };
  return zone(std::string(label)) + zone(" " + std::string(value) + " ") + zone("Niveau ") + " " +
         std::string(level);
}

// ---------------------------------------------------------------------------
// The level lines and the level menu of a pass

TEST(CreationE2EPass, LevelLinesAndLevelMenuFillTheScreenAsScrolled) {
  TmuxSession quelmar({quelmarBinary()});
  ASSERT_TRUE(play(quelmar, toLevelMenu({"12", "18", "3", "7", "16", "9"}, "2", "2")));
  EXPECT_TRUE(quelmar.waitForGolden(Golden::fixture("creation_level_lines_menu.screen")));
}

TEST(CreationE2EPass, TheDexterityLineStandsInItsPrintZones) {
  TmuxSession quelmar({quelmarBinary()});
  ASSERT_TRUE(play(quelmar, toLevelMenu({"12", "18", "3", "7", "16", "9"}, "2", "2")));
  ASSERT_TRUE(waitForQuestion(quelmar, kLevelQuestion));
  const PaneSnapshot& screen = quelmar.lastScreen();
  // Dexterity 12 gives level 5, on row 15 of this screen.
  const int row = 15;
  EXPECT_TRUE(textAt(screen, row, 1, "Dextérité ", kBrightWhite));
  EXPECT_TRUE(textAt(screen, row, 11, "    ", kBrightWhite));
  EXPECT_TRUE(textAt(screen, row, 15, " 12 ", kBrightWhite));
  EXPECT_TRUE(textAt(screen, row, 19, "          ", kBrightWhite));
  EXPECT_TRUE(textAt(screen, row, 29, "Niveau ", kBrightWhite));
  EXPECT_TRUE(textAt(screen, row, 36, "       ", kBrightWhite));
  EXPECT_TRUE(textAt(screen, row, 43, " 5 ", kBrightWhite));
  EXPECT_EQ(splitGlyphs(screen.rowTextTrimmed(row)).size(), 44u)
      << "nothing after the level digit in column 44" << shown(screen);
  // The other five lines, one row each, in the order of the purchase.
  EXPECT_TRUE(rowIs(screen, 16, levelLine("Force ", "18", "7"), kBrightWhite));
  EXPECT_TRUE(rowIs(screen, 17, levelLine("Endurance ", "3", "2"), kBrightWhite));
  EXPECT_TRUE(rowIs(screen, 18, levelLine("Perception ", "7", "4"), kBrightWhite));
  EXPECT_TRUE(rowIs(screen, 19, levelLine("Volonté ", "16", "7"), kBrightWhite));
  EXPECT_TRUE(rowIs(screen, 20, levelLine("Charisme ", "9", "4"), kBrightWhite));
}

TEST(CreationE2EPass, ThePurchaseOf55PointsGoesOnToItsLevelLines) {
  // The purchase 15 14 13 11 10 10 leaves 11 points; then race 0 and answer 2.
  TmuxSession quelmar({quelmarBinary()});
  ASSERT_TRUE(play(quelmar, toLevelMenu({"15", "14", "13", "11", "10", "10"}, "0", "2")));
  ASSERT_TRUE(waitForQuestion(quelmar, kLevelQuestion));
  const PaneSnapshot& screen = quelmar.lastScreen();
  EXPECT_TRUE(rowIs(screen, 1, "Total :        11", kLightRed));
  EXPECT_TRUE(textAt(screen, 1, 15, " 11 ", kLightRed));
  EXPECT_TRUE(rowIs(screen, 13, "choix :0", kLightGreen));
  EXPECT_TRUE(rowIs(screen, 15, levelLine("Dextérité ", "15", "6"), kBrightWhite));
  EXPECT_TRUE(rowIs(screen, 16, levelLine("Force ", "14", "6"), kBrightWhite));
  EXPECT_TRUE(rowIs(screen, 17, levelLine("Endurance ", "13", "6"), kBrightWhite));
  EXPECT_TRUE(rowIs(screen, 18, levelLine("Perception ", "11", "5"), kBrightWhite));
  EXPECT_TRUE(rowIs(screen, 19, levelLine("Volonté ", "10", "5"), kBrightWhite));
  EXPECT_TRUE(rowIs(screen, 20, levelLine("Charisme ", "10", "5"), kBrightWhite));
}

TEST(CreationE2EPass, LevelLinesShowTheAttributesAsTheAdjustmentLeftThem) {
  struct Case {
    const char* race;
    const char* adjust;
    std::vector<std::pair<const char*, const char*>> valueAndLevel;
  };
  const std::vector<std::pair<const char*, const char*>> tens(6, {"10", "5"});
  // Race 4 "obsidien" on six 10s: answer 1 gives 8 16 14 9 10 9. A race
  // answer that names no row is "0 Sans": answer 1 keeps the six 10s.
  const Case cases[] = {
      {"4", "1", {{"8", "4"}, {"16", "7"}, {"14", "6"}, {"9", "4"}, {"10", "5"}, {"9", "4"}}},
      {"4", "2", tens},
      {"10", "1", tens},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("race answer ") + c.race + ", adjustment answer " + c.adjust);
    TmuxSession quelmar({quelmarBinary()});
    ASSERT_TRUE(play(quelmar, toLevelMenu(kTens, c.race, c.adjust)));
    ASSERT_TRUE(waitForQuestion(quelmar, kLevelQuestion));
    const PaneSnapshot& screen = quelmar.lastScreen();
    EXPECT_TRUE(rowIs(screen, 14, std::string(kAdjustQuestion) + c.adjust, kBrightWhite));
    for (int i = 0; i < 6; ++i)
      EXPECT_TRUE(rowIs(screen, 15 + i,
                        levelLine(kAttributePrompts[i], c.valueAndLevel[i].first,
                                  c.valueAndLevel[i].second),
                        kBrightWhite));
  }
}

TEST(CreationE2EPass, TheLevelMenuAnswerIsTypedRightAfterTheColonInYellow) {
  TmuxSession quelmar({quelmarBinary()});
  ASSERT_TRUE(play(quelmar, toLevelMenu(kTens, "2", "2")));
  ASSERT_TRUE(waitForQuestion(quelmar, kLevelQuestion));
  {
    const PaneSnapshot& screen = quelmar.lastScreen();
    EXPECT_TRUE(rowIs(screen, 21, "1 deb", kYellow));
    EXPECT_TRUE(rowIs(screen, 22, "2 suite", kYellow));
    EXPECT_TRUE(rowIs(screen, 23, "3 quit", kYellow));
    EXPECT_TRUE(rowIs(screen, 24, "Choix :", kYellow));
    EXPECT_EQ(screen.cursorRow(), 24);
    EXPECT_EQ(screen.cursorColumn(), 8);
  }
  quelmar.sendText("2");
  ASSERT_TRUE(quelmar.waitForCursor(24, 9));
  EXPECT_TRUE(rowIs(quelmar.lastScreen(), 24, "Choix :2", kYellow));
}

// ---------------------------------------------------------------------------
// The character sheet and the final menu

TEST(CreationE2ESheet, HommeWithSixTensEitherAdjustment) {
  for (const char* adjust : {"1", "2"}) {
    SCOPED_TRACE(std::string("adjustment answer ") + adjust);
    TmuxSession quelmar({quelmarBinary()});
    ASSERT_TRUE(play(quelmar, toFinalMenu(kTens, "2", adjust)));
    EXPECT_TRUE(quelmar.waitForGolden(Golden::fixture("sheet_human_final_menu.screen")));
  }
}

TEST(CreationE2ESheet, SylphelinWithSixTensAndAnswer1) {
  TmuxSession quelmar({quelmarBinary()});
  ASSERT_TRUE(play(quelmar, toFinalMenu(kTens, "6", "1")));
  EXPECT_TRUE(quelmar.waitForGolden(Golden::fixture("sheet_sylphelin_final_menu.screen")));
}

TEST(CreationE2ESheet, TheFinalMenuWaitsOnRow22AfterItsMark) {
  TmuxSession quelmar({quelmarBinary()});
  ASSERT_TRUE(play(quelmar, toFinalMenu(kTens, "2", "1")));
  ASSERT_TRUE(quelmar.waitForGolden(Golden::fixture("sheet_human_final_menu.screen")));
  const PaneSnapshot& screen = quelmar.lastScreen();
  EXPECT_TRUE(textAt(screen, 21, 1, "1", kLightBlue));
  EXPECT_TRUE(textAt(screen, 21, 3, "quit", kMagenta));
  EXPECT_TRUE(textAt(screen, 21, 8, "2", kLightBlue));
  EXPECT_TRUE(textAt(screen, 21, 10, "debut", kMagenta));
  EXPECT_EQ(screen.rowText(21).substr(14), std::string(80 - 14, ' ')) << shown(screen);
  EXPECT_TRUE(textAt(screen, 22, 1, "? ", kLightBlue));
  EXPECT_TRUE(screen.cursorVisible());
  EXPECT_EQ(screen.cursorRow(), 22);
  EXPECT_EQ(screen.cursorColumn(), 3);
  // The answer is typed after the mark, in the colour still in force.
  quelmar.sendText("7");
  ASSERT_TRUE(quelmar.waitForCursor(22, 4));
  EXPECT_TRUE(rowIs(quelmar.lastScreen(), 22, "? 7", kLightBlue));
}

TEST(CreationE2ESheet, TheLevelMenuShowsTheSheetForAnyAnswerBut1And3) {
  for (const char* answer : {"2", "0", "2.5", "1.5", "3.5", "4", "-1", "2.0"}) {
    SCOPED_TRACE(std::string("level menu answer ") + answer);
    TmuxSession quelmar({quelmarBinary()});
    ASSERT_TRUE(play(
        quelmar, toLevelMenu(kTens, "2", "1") + Answers{{std::string(kLevelQuestion), answer}}));
    EXPECT_TRUE(quelmar.waitForGolden(Golden::fixture("sheet_human_final_menu.screen")));
  }
}

TEST(CreationE2ESheet, ASecondSheetStartsOnAClearedScreenAndLooksEverythingUpAgain) {
  struct Case {
    const char* what;
    const char* firstRace;
    const char* secondRace;
    const char* secondFixture;
  };
  // Homme then Sylphelin gains the flight line and the bonus; Sylphelin then
  // Homme loses them and row 20 of the first sheet is blank again.
  const Case cases[] = {
      {"race 2, then race 6", "2", "6", "sheet_sylphelin_final_menu.screen"},
      {"race 6, then race 2", "6", "2", "sheet_human_final_menu.screen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TmuxSession quelmar({quelmarBinary()});
    ASSERT_TRUE(play(quelmar, toFinalMenu(kTens, c.firstRace, "1") +
                                  Answers{{std::string(kFinalQuestion), "2"}} +
                                  toFinalMenu(kTens, c.secondRace, "1")));
    EXPECT_TRUE(quelmar.waitForGolden(Golden::fixture(c.secondFixture)));
  }
}

// ---------------------------------------------------------------------------
// The roads to a new pass

TEST(CreationE2ERestart, NineAtTheRaceMenuStartsTheNextPassRightBelow) {
  TmuxSession quelmar({quelmarBinary()});
  ASSERT_TRUE(play(quelmar, purchase(kTens) + Answers{{std::string(kRaceQuestion), "9"}}));
  ASSERT_TRUE(quelmar.waitForGolden(Golden::fixture("restart_race_menu.screen")));
  const PaneSnapshot& screen = quelmar.lastScreen();
  // The first pass is still there, scrolled up twice: not cleared, and the
  // adjustment question was not asked.
  EXPECT_TRUE(rowIs(screen, 1, kWarningRow, kLightBlue));
  EXPECT_TRUE(rowIs(screen, 2, "tal", kLightBlue));
  EXPECT_TRUE(rowIs(screen, 3, "Dextérité 10", kLightBlue));
  EXPECT_TRUE(rowIs(screen, 9, "Total :        36", kLightRed));
  EXPECT_TRUE(rowIs(screen, 10, "Race", kLightGreen));
  EXPECT_FALSE(screen.contains("(1) avec")) << shown(screen);
  EXPECT_FALSE(screen.contains(kVersionText)) << shown(screen);
  // The new pass is a whole pass: it reaches its sheet.
  ASSERT_TRUE(play(quelmar, toFinalMenu(kTens, "6", "1")));
  EXPECT_TRUE(quelmar.waitForGolden(Golden::fixture("sheet_sylphelin_final_menu.screen")));
}

TEST(CreationE2ERestart, OneAtTheLevelMenuStartsANewPassBelowWithoutClearOrTitle) {
  TmuxSession quelmar({quelmarBinary()});
  ASSERT_TRUE(
      play(quelmar, toLevelMenu(kTens, "2", "2") + Answers{{std::string(kLevelQuestion), "1"}}));
  ASSERT_TRUE(quelmar.waitForGolden(Golden::fixture("restart_level_menu.screen")));
  {
    const PaneSnapshot& screen = quelmar.lastScreen();
    // The pass before stays above, scrolled up twice more.
    EXPECT_TRUE(rowIs(screen, 10, "choix :2", kLightGreen));
    EXPECT_TRUE(rowIs(screen, 11, std::string(kAdjustQuestion) + "2", kBrightWhite));
    for (int i = 0; i < 6; ++i)
      EXPECT_TRUE(
          rowIs(screen, 12 + i, levelLine(kAttributePrompts[i], "10", "5"), kBrightWhite));
  }
  // Through the whole new pass, the title never comes back; its level menu
  // screen is that of any pass.
  for (const Answer& answer : toLevelMenu({"12", "18", "3", "7", "16", "9"}, "2", "2")) {
    ASSERT_TRUE(waitForQuestion(quelmar, answer.first));
    EXPECT_FALSE(quelmar.lastScreen().contains(kVersionText)) << shown(quelmar.lastScreen());
    EXPECT_FALSE(quelmar.lastScreen().contains("Programe de Tobrel"))
        << shown(quelmar.lastScreen());
    quelmar.typeLine(answer.second);
  }
  EXPECT_TRUE(quelmar.waitForGolden(Golden::fixture("creation_level_lines_menu.screen")));
}

TEST(CreationE2ERestart, TwoAtTheFinalMenuWritesBelowAndScrollsTheSheetUp) {
  TmuxSession quelmar({quelmarBinary()});
  ASSERT_TRUE(
      play(quelmar, toFinalMenu(kTens, "2", "1") + Answers{{std::string(kFinalQuestion), "2"}}));
  ASSERT_TRUE(quelmar.waitForGolden(Golden::fixture("restart_final_menu.screen")));

  // The sheet and its final menu climb one row for every line end on row 24:
  // at the k-th purchase question the final menu stands on row 20 - k, with
  // its answer below it and the sheet's last line two rows above it.
  auto menuRowIs = [](const PaneSnapshot& screen, int row) -> ::testing::AssertionResult {
    std::optional<int> found = rowOf(screen, kFinalMenuRow);
    if (found != row)
      return ::testing::AssertionFailure()
             << "final menu expected on row " << row << ", found on "
             << (found ? std::to_string(*found) : std::string("none")) << shown(screen);
    if (row >= 3) {
      ::testing::AssertionResult above =
          rowIs(screen, row - 2, "Cout : 6      Karma de départ : 10        Karma maximum : 40",
                kLightGreen);
      if (!above) return above;
      if (!screen.rowTextTrimmed(row - 1).empty())
        return ::testing::AssertionFailure() << "row " << row - 1 << " not blank" << shown(screen);
    }
    ::testing::AssertionResult below = rowIs(screen, row + 1, "? 2", kLightBlue);
    if (!below) return below;
    return textAt(screen, row + 2, 1, kWarningRow, kLightBlue);
  };
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(std::string("question ") + kAttributePrompts[k]);
    ASSERT_TRUE(waitForQuestion(quelmar, kAttributePrompts[k]));
    const PaneSnapshot& screen = quelmar.lastScreen();
    EXPECT_TRUE(menuRowIs(screen, 20 - k));
    EXPECT_EQ(screen.cursorRow(), 24);
    // The lines of the new pass so far, in order below the warning.
    for (int j = 0; j < k; ++j)
      EXPECT_TRUE(
          rowIs(screen, 24 - k + j, std::string(kAttributePrompts[j]) + "10", kLightBlue));
    quelmar.typeLine("10");
  }
  // Then the total, "Race" and the ten menu lines: 18 line ends in all since
  // the first question, and the menu's answer line stands on row 3.
  ASSERT_TRUE(waitForQuestion(quelmar, kRaceQuestion));
  {
    const PaneSnapshot& screen = quelmar.lastScreen();
    EXPECT_TRUE(menuRowIs(screen, 2));
    EXPECT_TRUE(rowIs(screen, 6, "Dextérité 10", kLightBlue));
    EXPECT_TRUE(rowIs(screen, 12, "Total :        36", kLightRed));
    EXPECT_TRUE(rowIs(screen, 13, "Race", kLightGreen));
    EXPECT_TRUE(rowIs(screen, 23, "9 debut", 11));
    EXPECT_TRUE(rowIs(screen, 24, "choix :", kLightGreen));
  }
  // The second pass ends on its own sheet, on a cleared screen.
  ASSERT_TRUE(play(quelmar, Answers{{std::string(kRaceQuestion), "6"},
                                    {std::string(kAdjustQuestion), "1"},
                                    {std::string(kLevelQuestion), "2"}}));
  EXPECT_TRUE(quelmar.waitForGolden(Golden::fixture("sheet_sylphelin_final_menu.screen")));
}

// ---------------------------------------------------------------------------
// Answers that are not a menu's choices

TEST(CreationE2EMenus, TheFinalMenuEndsTheRunForAnyAnswerBut2) {
  for (const char* answer : {"1", "0", "3", "2.5", "-2"}) {
    SCOPED_TRACE(std::string("final menu answer ") + answer);
    TmuxSession quelmar({quelmarBinary()});
    ASSERT_TRUE(play(
        quelmar, toFinalMenu(kTens, "2", "1") + Answers{{std::string(kFinalQuestion), answer}}));
    EXPECT_TRUE(quelmar.waitForGolden(Golden::fixture("sheet_human_farewell.screen")));
    EXPECT_TRUE(rowIs(quelmar.lastScreen(), 21, std::string("? ") + answer, kLightBlue));
    EXPECT_EQ(quelmar.waitForExit(), 0);
  }
}

}  // namespace
}  // namespace e2e
