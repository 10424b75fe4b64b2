// The program in the terminals players use, each as it really behaves: the
// keys st sends with its keypad mode off, a window smaller than the console.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "scenario.h"
#include "pane_snapshot.h"
#include "tmux_session.h"

namespace e2e {
namespace {

constexpr std::string_view kFirstPrompt = "Dextérité ";
constexpr int kPromptRow = 5;

// The first question's row shows this answer, the cursor shown at `column`.
::testing::AssertionResult waitForAnswer(TmuxSession& quelmar, const std::string& answer,
                                         int column) {
  const std::string want = std::string(kFirstPrompt) + answer;
  return quelmar.waitFor(
      [&](const PaneSnapshot& screen) {
        return screen.rowTextTrimmed(kPromptRow) == want && screen.cursorVisible() &&
               screen.cursorRow() == kPromptRow && screen.cursorColumn() == column;
      },
      "\"" + want + "\" with the cursor at column " + std::to_string(column));
}

// The text shows on one row with the cursor shown just after it.
::testing::AssertionResult waitForTyped(TmuxSession& quelmar, const std::string& text) {
  return quelmar.waitFor(
      [&](const PaneSnapshot& screen) {
        const auto at = screen.find(text);
        return at && screen.cursorVisible() && screen.cursorRow() == at->first &&
               screen.cursorColumn() == at->second + static_cast<int>(splitGlyphs(text).size());
      },
      "\"" + text + "\" with the cursor after it");
}

// st's Del and Ins without keypad mode are its own editing commands, ESC [ P
// and ESC [ 4 h; typed at a question they delete and switch to insert mode.
TEST(TerminalsE2E, StDeleteAndInsertCommandsEditTheLine) {
  TmuxSession quelmar({quelmarBinary()});
  ASSERT_TRUE(waitForQuestion(quelmar, kFirstPrompt));
  quelmar.sendText("x8");
  quelmar.sendKey("Home");
  ASSERT_TRUE(waitForAnswer(quelmar, "x8", 11));
  quelmar.sendText("\x1b[P");
  ASSERT_TRUE(waitForAnswer(quelmar, "8", 11));
  quelmar.sendText("\x1b[4h");
  quelmar.sendText("1");
  ASSERT_TRUE(waitForAnswer(quelmar, "18", 12));  // inserted, not written over the 8
  quelmar.sendKey("Enter");
  ASSERT_TRUE(waitForQuestion(quelmar, "Force "));
  EXPECT_TRUE(quelmar.lastScreen().contains("Dextérité 18"));
}

// In a window of 20 rows the level menu's question lies below the top 20
// rows of the console: the view moves down to it, and the typed digit shows.
TEST(TerminalsE2E, SmallWindowShowsTheQuestionAndTheTypedDigit) {
  TmuxSession quelmar({quelmarBinary()});
  quelmar.resizeWindow(80, 20);
  ASSERT_TRUE(play(quelmar, toLevelMenu(kTens, "1", "2")));
  ASSERT_TRUE(waitForQuestion(quelmar, kLevelQuestion));
  quelmar.sendText("2");
  ASSERT_TRUE(waitForTyped(quelmar, "Choix :2"));
  EXPECT_LE(quelmar.lastScreen().cursorRow(), 20);
  EXPECT_TRUE(quelmar.lastScreen().contains("2 suite"));
  quelmar.sendKey("Enter");
  // The sheet that follows starts at the top of a cleared console: the
  // view is back at the top-left.
  ASSERT_TRUE(waitForQuestion(quelmar, ""));
}

}  // namespace
}  // namespace e2e
