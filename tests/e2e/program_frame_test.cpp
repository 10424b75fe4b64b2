// SPDX-License-Identifier: MIT
// The program as the player meets it, in a real terminal: the title and the
// first question, lines that are asked again, the purchase total and the race
// menu, and every way a run ends (farewell, break key, redirected input),
// each with exit status 0 and the terminal's modes as they were.
#include <chrono>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "scenario.h"
#include "pane_snapshot.h"
#include "tmux_session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Nothing is typed here, so the screen compared is the one the program puts up by itself.
TEST(ProgramFrame, StartsWithTheBlinkingTitleAndTheFirstQuestion) {
  TmuxSession quelmar({quelmarBinary()});
  EXPECT_TRUE(quelmar.waitForGolden(Golden::fixture("title_first_prompt.screen")));
}

TEST(ProgramFrame, ALineWithoutAUsableNumberIsReportedAndAskedAgain) {
  // One line that is no number, and one whose value lies above the largest single-precision
  // number, about 3.4E38. Each case gets a fresh session, so neither screen shows the other's
  // lines.
  const std::pair<const char*, const char*> cases[] = {
      {"abc", "rejected_line.screen"},
      {"1E39", "overflow_line.screen"},
  };
  for (const auto& [typed, fixture] : cases) {
    SCOPED_TRACE(typed);
    TmuxSession quelmar({quelmarBinary()});
    ASSERT_TRUE(waitForQuestion(quelmar, "Dextérité "));
    quelmar.typeLine(typed);
    EXPECT_TRUE(quelmar.waitForGolden(Golden::fixture(fixture)));
  }
}

TEST(ProgramFrame, SixAnswersGiveTheTotalThenTheRaceMenu) {
  TmuxSession quelmar({quelmarBinary()});
  ASSERT_TRUE(play(quelmar, purchase({"15", "14", "13", "11", "10", "10"})));
  EXPECT_TRUE(quelmar.waitForGolden(Golden::fixture("purchase_total_race_menu.screen")));
}

TEST(ProgramFrame, TheFarewellEndsTheRunWithStatusZero) {
  // Both cases share the answers up to the level menu and part there, yet must end on the same
  // farewell screen.
  const Answers levelMenu = toLevelMenu(kTens, "0", "2");
  const std::pair<const char*, Answers> cases[] = {
      {"3 at the level menu", levelMenu + Answers{{std::string(kLevelQuestion), "3"}}},
      {"the sheet, then 1 at the final menu",
       levelMenu + Answers{{std::string(kLevelQuestion), "2"}, {std::string(kFinalQuestion), "1"}}},
  };
  for (const auto& [what, answers] : cases) {
    SCOPED_TRACE(what);
    TmuxSession quelmar({quelmarBinary()});
    ASSERT_TRUE(play(quelmar, answers));
    EXPECT_TRUE(quelmar.waitForGolden(Golden::fixture("farewell.screen")));
    EXPECT_EQ(quelmar.waitForExit(), 0);
    // Without this check, two missing readings would compare equal and the test would pass without
    // having compared any modes.
    ASSERT_TRUE(quelmar.sttyBefore());
    EXPECT_EQ(quelmar.sttyAfter(), quelmar.sttyBefore()) << "terminal modes not restored";
  }
}

TEST(ProgramFrame, TheBreakKeyEndsTheRunAfterAKeyPress) {
  TmuxSession quelmar({quelmarBinary()});
  ASSERT_TRUE(waitForQuestion(quelmar, "Dextérité "));
  quelmar.sendText("12");
  // Seeing the digits on the screen shows that the program has taken them before the break key is
  // sent.
  ASSERT_TRUE(quelmar.waitForRow(5, "Dextérité 12"));
  quelmar.sendKey("C-c");
  EXPECT_TRUE(quelmar.waitForRow(5, "Dextérité 12*Rupture*"));
  EXPECT_TRUE(quelmar.waitForRow(6, "Appuyez sur une touche pour retourner au système"));
  // No status within 300 ms is the expected result here: the program must still be running until
  // the key below is sent.
  EXPECT_EQ(quelmar.waitForExit(300ms), std::nullopt) << "ended without waiting for a key";
  quelmar.sendText("x");
  EXPECT_EQ(quelmar.waitForExit(), 0);
  EXPECT_TRUE(quelmar.screen().cursorVisible());
  ASSERT_TRUE(quelmar.sttyBefore());
  EXPECT_EQ(quelmar.sttyAfter(), quelmar.sttyBefore()) << "terminal modes not restored";
}

// Six scores of 10, then 0, 2 and 3 for the menus, all from the file; the run has to reach the
// same farewell screen as the typed ones.
TEST(ProgramFrame, RedirectedInputAnswersTheQuestions) {
  // Carriage returns end the lines, as the Enter key does.
  TmuxSession quelmar = fromFile("10\r10\r10\r10\r10\r10\r0\r2\r3\r");
  EXPECT_TRUE(quelmar.waitForGolden(Golden::fixture("farewell.screen")));
  EXPECT_EQ(quelmar.waitForExit(), 0);
  EXPECT_EQ(quelmar.sttyAfter(), quelmar.sttyBefore());
}

// The file answers only the first question, so the input runs out at the second, "Force". Even
// this error must end with status 0.
TEST(ProgramFrame, RedirectedInputThatEndsMidQuestionIsAFatalErrorWithoutAKeyWait) {
  TmuxSession quelmar = fromFile("10\r");
  // Waiting for the exit first means that the rows checked below are the final ones.
  EXPECT_EQ(quelmar.waitForExit(), 0) << "still running: did it wait for a key?";
  PaneSnapshot screen = quelmar.screen();
  EXPECT_EQ(screen.rowTextTrimmed(5), "Dextérité 10");
  EXPECT_EQ(screen.rowTextTrimmed(6), "Force");
  EXPECT_TRUE(std::regex_match(screen.rowTextTrimmed(7), pastEndReport())) << screen.dump();
  // Unlike after the break key, no key is asked for, since redirected input at its end could not
  // supply one.
  EXPECT_FALSE(screen.contains("Appuyez sur une touche")) << screen.dump();
}

}  // namespace
}  // namespace e2e
