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

#include "screen_snapshot.h"
#include "tmux_session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Waits until the program waits at a question: the cursor shown right after
// the prompt.
::testing::AssertionResult waitForQuestion(TmuxSession& quelmar, std::string_view prompt) {
  std::vector<std::string> glyphs = splitGlyphs(prompt);
  return quelmar.waitFor(
      [glyphs](const Screen& screen) {
        int start = screen.cursorColumn() - static_cast<int>(glyphs.size());
        if (!screen.cursorVisible() || start < 1 || screen.cursorColumn() > kColumns) return false;
        for (std::size_t k = 0; k < glyphs.size(); ++k)
          if (screen.cell(screen.cursorRow(), start + static_cast<int>(k)).glyph != glyphs[k])
            return false;
        return true;
      },
      "the question \"" + std::string(prompt) + "\"");
}

// A question and the line typed to answer it.
using Answer = std::pair<std::string, std::string>;

::testing::AssertionResult play(TmuxSession& quelmar, const std::vector<Answer>& answers) {
  for (const auto& [prompt, line] : answers) {
    ::testing::AssertionResult asked = waitForQuestion(quelmar, prompt);
    if (!asked) return asked;
    quelmar.typeLine(line);
  }
  return ::testing::AssertionSuccess();
}

std::vector<Answer> purchase(const std::vector<std::string>& values) {
  static const char* const kPrompts[] = {"Dextérité ",  "Force ",   "Endurance ",
                                         "Perception ", "Volonté ", "Charisme "};
  std::vector<Answer> answers;
  for (std::size_t i = 0; i < values.size(); ++i) answers.emplace_back(kPrompts[i], values[i]);
  return answers;
}

std::vector<Answer> operator+(std::vector<Answer> first, const std::vector<Answer>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

const std::vector<std::string> kTens(6, "10");

TEST(ProgramFrame, StartsWithTheBlinkingTitleAndTheFirstQuestion) {
  TmuxSession quelmar({quelmarBinary()});
  EXPECT_TRUE(quelmar.waitForGolden(Golden::fixture("title_first_prompt.screen")));
}

TEST(ProgramFrame, ALineWithoutAUsableNumberIsReportedAndAskedAgain) {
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
  const std::vector<Answer> toLevelMenu =
      purchase(kTens) + std::vector<Answer>{{"choix :", "0"},
                                            {"(1) avec modification des attribut  (2) sans ", "2"}};
  const std::pair<const char*, std::vector<Answer>> cases[] = {
      {"3 at the level menu", toLevelMenu + std::vector<Answer>{{"Choix :", "3"}}},
      {"the sheet, then 1 at the final menu",
       toLevelMenu + std::vector<Answer>{{"Choix :", "2"}, {"? ", "1"}}},
  };
  for (const auto& [what, answers] : cases) {
    SCOPED_TRACE(what);
    TmuxSession quelmar({quelmarBinary()});
    ASSERT_TRUE(play(quelmar, answers));
    EXPECT_TRUE(quelmar.waitForGolden(Golden::fixture("farewell.screen")));
    EXPECT_EQ(quelmar.waitForExit(), 0);
    ASSERT_TRUE(quelmar.sttyBefore());
    EXPECT_EQ(quelmar.sttyAfter(), quelmar.sttyBefore()) << "terminal modes not restored";
  }
}

TEST(ProgramFrame, TheBreakKeyEndsTheRunAfterAKeyPress) {
  TmuxSession quelmar({quelmarBinary()});
  ASSERT_TRUE(waitForQuestion(quelmar, "Dextérité "));
  quelmar.sendText("12");
  ASSERT_TRUE(quelmar.waitForRow(5, "Dextérité 12"));
  quelmar.sendKey("C-c");
  EXPECT_TRUE(quelmar.waitForRow(5, "Dextérité 12*Rupture*"));
  EXPECT_TRUE(quelmar.waitForRow(6, "Appuyez sur une touche pour retourner au système"));
  EXPECT_EQ(quelmar.waitForExit(300ms), std::nullopt) << "ended without waiting for a key";
  quelmar.sendText("x");
  EXPECT_EQ(quelmar.waitForExit(), 0);
  EXPECT_TRUE(quelmar.screen().cursorVisible());
  ASSERT_TRUE(quelmar.sttyBefore());
  EXPECT_EQ(quelmar.sttyAfter(), quelmar.sttyBefore()) << "terminal modes not restored";
}

TEST(ProgramFrame, RedirectedInputAnswersTheQuestions) {
  // Carriage returns end the lines, as the Enter key does.
  TmuxSession quelmar = TmuxSession::shell(
      shellQuote(quelmarBinary()) + " < answers.txt",
      {.files = {{"answers.txt", "10\r10\r10\r10\r10\r10\r0\r2\r3\r"}}});
  EXPECT_TRUE(quelmar.waitForGolden(Golden::fixture("farewell.screen")));
  EXPECT_EQ(quelmar.waitForExit(), 0);
  EXPECT_EQ(quelmar.sttyAfter(), quelmar.sttyBefore());
}

TEST(ProgramFrame, RedirectedInputThatEndsMidQuestionIsAFatalErrorWithoutAKeyWait) {
  TmuxSession quelmar = TmuxSession::shell(shellQuote(quelmarBinary()) + " < answers.txt",
                                           {.files = {{"answers.txt", "10\r"}}});
  EXPECT_EQ(quelmar.waitForExit(), 0) << "still running: did it wait for a key?";
  Screen screen = quelmar.screen();
  EXPECT_EQ(screen.rowTextTrimmed(5), "Dextérité 10");
  EXPECT_EQ(screen.rowTextTrimmed(6), "Force");
  const std::regex report(
      "Entrée hors des limites du fichier dans module .{8} à l'adresse "
      "[0-9A-F]{4}:[0-9A-F]{4}");
  EXPECT_TRUE(std::regex_match(screen.rowTextTrimmed(7), report)) << screen.dump();
  EXPECT_FALSE(screen.contains("Appuyez sur une touche")) << screen.dump();
}

}  // namespace
}  // namespace e2e
