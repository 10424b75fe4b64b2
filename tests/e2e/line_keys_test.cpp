// SPDX-License-Identifier: MIT
// The editing keys of a typed line, the break key, the function-key legend
// and a standard input read from a file, in a real terminal.
//
// Most cases are typed at the first question, "Dextérité " on row 5, where
// the first typed character lands in column 11. Whether the line gave the
// number it should is read off the purchase total: the other five attributes
// are answered 5, which costs nothing, so "Total :" shows 66 less the cost of
// the first answer (12 leaves 58, 15 leaves 50, 18 leaves 43; a number the
// point-buy table does not know costs nothing and leaves 66).
#include <chrono>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "scenario.h"
#include "pane_snapshot.h"
#include "tmux_session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kFirstPrompt = "Dextérité ";
constexpr int kPromptRow = 5;
constexpr int kOrigin = 11;  // the column of the first answer's first character
constexpr std::string_view kRetry = "Recommencer depuis le début";
constexpr std::string_view kPressAKey = "Appuyez sur une touche pour retourner au système";
constexpr std::string_view kLegend =
    "1       2       3       4       5       6       7       8       9       10";

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string repeated(char c, int count) { return std::string(static_cast<std::size_t>(count), c); }

// Waits until a row shows exactly this text (trailing blanks trimmed) and the
// cursor stands, shown, at this place: a line waiting for its next key.
::testing::AssertionResult waitForLine(TmuxSession& quelmar, int row, const std::string& text,
                                       int cursorRow, int cursorColumn) {
  const std::string want = trimmed(text);
  return quelmar.waitFor(
      [&](const PaneSnapshot& screen) {
        return screen.rowTextTrimmed(row) == want && screen.cursorVisible() &&
               screen.cursorRow() == cursorRow && screen.cursorColumn() == cursorColumn;
      },
      "row " + std::to_string(row) + " \"" + want + "\" with the cursor shown at " +
          std::to_string(cursorRow) + "," + std::to_string(cursorColumn));
}

// Waits until some row reads "Total :" and the points left in the next zone.
::testing::AssertionResult waitForPointsLeft(TmuxSession& quelmar, int pointsLeft) {
  const std::string want = "Total :        " + std::to_string(pointsLeft);
  return quelmar.waitFor(
      [&](const PaneSnapshot& screen) {
        for (int row = 1; row <= kRows; ++row)
          if (screen.rowTextTrimmed(row) == want) return true;
        return false;
      },
      "\"" + want + "\"");
}

// Answers the five attributes after the first with 5 and waits for the total.
::testing::AssertionResult finishPurchase(TmuxSession& quelmar, int pointsLeft) {
  for (int i = 1; i < 6; ++i) {
    ::testing::AssertionResult asked = waitForQuestion(quelmar, kAttributePrompts[i]);
    if (!asked) return asked;
    quelmar.typeLine("5");
  }
  return waitForPointsLeft(quelmar, pointsLeft);
}

// One thing the player does at the keyboard: a text typed as it is, or a key
// pressed by its tmux name.
struct Input {
  bool isKey;
  std::string value;
};
Input T(std::string text) { return {false, std::move(text)}; }
Input K(std::string name) { return {true, std::move(name)}; }

void press(TmuxSession& quelmar, const std::vector<Input>& inputs) {
  for (const Input& input : inputs) {
    if (input.isKey)
      quelmar.sendKey(input.value);
    else
      quelmar.sendText(input.value);
  }
}

// The bells the pane rings, counted by tmux's alert-bell hook. The hook runs
// once for all the bells tmux has seen since it last looked, so the count
// tells whether a key rang, not how many times.
class Bells {
 public:
  explicit Bells(TmuxSession& quelmar) : quelmar_(quelmar) {
    quelmar_.tmux({"set-option", "-g", "@bells", "0", ";", "set-hook", "-g", "alert-bell",
                   "set-option -g -F @bells \"#{e|+:#{@bells},1}\""});
  }
  int count() const {
    return std::stoi(quelmar_.tmux({"display-message", "-p", "#{@bells}"}));
  }
  // Polls until the count goes past `before`.
  bool waitPast(int before) const {
    const auto deadline = Clock::now() + 5s;
    while (Clock::now() < deadline) {
      if (count() > before) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  // The count stays at `before` for a while: a bell, had there been one,
  // would have been counted well within it.
  bool staysAt(int before) const {
    const auto until = Clock::now() + 250ms;
    while (Clock::now() < until) {
      if (count() != before) return false;
      std::this_thread::sleep_for(20ms);
    }
    return count() == before;
  }

 private:
  TmuxSession& quelmar_;
};

// --- editing a line -------------------------------------------------------

struct EditCase {
  const char* name;
  std::vector<Input> keys;  // pressed at the first question
  std::string shown;        // the line on screen after them
  int cursorColumn;         // on row 5
  std::string thenTyped;    // typed once that shows, before Enter
  std::optional<int> pointsLeft;  // the total the number read leaves; nothing: rejected
};

// Failures name the case rather than dump its bytes.
void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

class LineKeysE2EEditing : public ::testing::TestWithParam<EditCase> {};

TEST_P(LineKeysE2EEditing, KeysGiveTheLineAndTheNumber) {
  const EditCase& c = GetParam();
  TmuxSession quelmar({quelmarBinary()});
  ASSERT_TRUE(waitForQuestion(quelmar, kFirstPrompt));
  press(quelmar, c.keys);
  ASSERT_TRUE(waitForLine(quelmar, kPromptRow, std::string(kFirstPrompt) + c.shown, kPromptRow,
                          c.cursorColumn));
  quelmar.sendText(c.thenTyped);
  quelmar.sendKey("Enter");
  if (c.pointsLeft) {
    ASSERT_TRUE(waitForQuestion(quelmar, "Force "));
    EXPECT_EQ(quelmar.lastScreen().cursorRow(), kPromptRow + 1);
    EXPECT_TRUE(finishPurchase(quelmar, *c.pointsLeft));
  } else {
    EXPECT_TRUE(quelmar.waitForRow(kPromptRow + 2, kRetry));
    EXPECT_TRUE(waitForQuestion(quelmar, kFirstPrompt));
    EXPECT_EQ(quelmar.lastScreen().cursorRow(), kPromptRow + 3);
  }
}

// What only a real terminal shows: the bytes tmux sends for each kind of
// key (a lone Esc after its pause, the cursor and editing keys, Ctrl and
// Alt with them, UTF-8 letters, control letters a terminal could take for
// itself) reach the line as those keys, and the line's glyphs show. What
// each key does to the line is the unit key table's
// (tests/unit/line_editor_test.cpp).
const EditCase kEditCases[] = {
    {"Typed", {T("12")}, "12", 13, "", 58},
    {"InsThenTypingInserts", {T("8"), K("Home"), K("IC"), T("1")}, "18", 12, "", 43},
    // No cell of the old text is left, the cursor back at the start.
    {"EscBlanksTheLine", {T("123456"), K("Escape")}, "", kOrigin, "7", 64},
    {"HomeThenEnd", {T("1"), K("Home"), K("End"), T("2")}, "12", 13, "", 58},
    {"BackspaceRemovesTheCharacterBeforeTheCursor", {T("1x5"), K("Left"), K("BSpace")}, "15", 12,
     "", 50},
    {"DelRemovesTheCharacterAtTheCursor", {T("1x5"), K("Left"), K("Left"), K("DC")}, "15", 12, "",
     50},
    {"CtrlEndCutsToTheEnd", {T("12345"), K("Home"), K("Right"), K("Right"), K("C-End")}, "12", 13,
     "", 58},
    {"CtrlLeftGoesToTheStartOfTheWord", {T("15 ab"), K("C-Left"), K("C-e")}, "15", 14, "", 50},
    {"CtrlRightGoesToTheNextWord", {T("1 5"), K("Home"), K("C-Right"), K("BSpace")}, "15", 12, "",
     50},
    {"AnAccentedLetterPartsWords", {T("1é5"), K("Home"), K("C-Right"), K("BSpace")}, "15", 12, "",
     50},
    // Control letters typed into the line show as their glyphs (Ctrl+Q,
    // Ctrl+S and Ctrl+V too: the terminal takes none of them), and no number
    // reads them.
    {"CtrlLettersAreTypedAsGlyphs",
     {T("1"), K("C-a"), K("C-d"), K("C-o"), K("C-p"), K("C-q"), K("C-s"), K("C-v"), K("C-w"),
      K("C-x"), K("C-y"), K("C-z")},
     "1☺♦☼►◄‼▬↨↑↓→", 23, "", std::nullopt},
    // Keys that beep or do nothing leave the line, its cursor and the
    // insert mode as they were; the character 253 is not taken.
    {"BeepsAndDeadKeysChangeNothing",
     {T("2"), K("Home"), K("IC"), K("Up"), K("Down"), K("PPage"), K("NPage"), K("C-Home"),
      K("C-PPage"), K("C-NPage"), K("BTab"), K("M-a"), K("M-5"), K("M-="), K("C-g"), K("C-l"),
      K("C-^"), K("C-_"), K("C-@"), K("F1"), K("F12"), K("C-F5"), T("²")},
     "2", kOrigin, "1", 58},
};

INSTANTIATE_TEST_SUITE_P(, LineKeysE2EEditing, ::testing::ValuesIn(kEditCases),
                         [](const ::testing::TestParamInfo<EditCase>& info) {
                           return std::string(info.param.name);
                         });

// --- beeps ----------------------------------------------------------------

TEST(LineKeysE2EBell, KeysThatBeepRingTheBellAndLeaveTheLine) {
  TmuxSession quelmar({quelmarBinary()});
  ASSERT_TRUE(waitForQuestion(quelmar, kFirstPrompt));
  Bells bells(quelmar);
  quelmar.sendText("12");
  quelmar.sendKey("Left");
  ASSERT_TRUE(waitForLine(quelmar, kPromptRow, "Dextérité 12", kPromptRow, 12));
  ASSERT_TRUE(bells.staysAt(0)) << "typing and moving rang the bell";
  for (const char* key : {"Up", "Down", "PPage", "NPage", "C-Home", "C-PPage", "C-NPage", "BTab",
                          "M-a", "M-5", "M-=", "S-F2", "C-F5", "C-g", "C-l", "C-^", "C-_",
                          "C-@"}) {
    SCOPED_TRACE(key);
    const int before = bells.count();
    quelmar.sendKey(key);
    EXPECT_TRUE(bells.waitPast(before)) << "no bell";
    EXPECT_TRUE(waitForLine(quelmar, kPromptRow, "Dextérité 12", kPromptRow, 12));
  }
}

// Alt with P, ], X, ^ or _ starts no terminal string the program did not ask
// for: the digits and the Enter sent right after them, in one burst, are
// typed as usual.
TEST(LineKeysE2EBell, AltWithAStringStartKeepsTheBurstAfterIt) {
  TmuxSession quelmar({quelmarBinary()});
  ASSERT_TRUE(waitForQuestion(quelmar, kFirstPrompt));
  quelmar.sendKeys({"M-P", "1", "2", "Enter"});
  ASSERT_TRUE(waitForQuestion(quelmar, "Force "));
  quelmar.sendKeys({"M-]", "M-X", "M-^", "M-_", "5", "Enter"});
  ASSERT_TRUE(waitForQuestion(quelmar, "Endurance "));
  for (int i = 2; i < 6; ++i) {
    ASSERT_TRUE(waitForQuestion(quelmar, kAttributePrompts[i]));
    quelmar.typeLine("5");
  }
  EXPECT_TRUE(waitForPointsLeft(quelmar, 58));
}

// Function keys have no text, and keys outside the key table are ignored.
TEST(LineKeysE2EBell, FunctionKeysAndUnlistedKeysAreSilent) {
  TmuxSession quelmar({quelmarBinary()});
  ASSERT_TRUE(waitForQuestion(quelmar, kFirstPrompt));
  Bells bells(quelmar);
  quelmar.sendText("12");
  ASSERT_TRUE(waitForLine(quelmar, kPromptRow, "Dextérité 12", kPromptRow, 13));
  bool legendShown = false;
  for (const char* key : {"F1", "F5", "F12", "C-Up", "S-Left", "M-,"}) {
    SCOPED_TRACE(key);
    const int before = bells.count();
    // Ctrl+T after the key shows on row 25 when the key has been handled.
    quelmar.sendKeys({key, "C-t"});
    legendShown = !legendShown;
    ASSERT_TRUE(quelmar.waitForRow(25, legendShown ? kLegend : ""));
    EXPECT_TRUE(bells.staysAt(before)) << "the bell rang";
    EXPECT_TRUE(waitForLine(quelmar, kPromptRow, "Dextérité 12", kPromptRow, 13));
  }
}

// --- the cursor -----------------------------------------------------------

TEST(LineKeysE2ECursor, ShownAtTheLinesCursorWhileALineWaits) {
  TmuxSession quelmar({quelmarBinary()});
  ASSERT_TRUE(waitForQuestion(quelmar, kFirstPrompt));
  EXPECT_TRUE(waitForLine(quelmar, kPromptRow, "Dextérité", kPromptRow, kOrigin));
  // Overwrite mode, then insert mode: tmux does not tell the cursor's shape,
  // only whether it is shown and where.
  const std::pair<std::vector<Input>, int> steps[] = {
      {{T("1234")}, 15},
      {{K("Left"), K("Left")}, 13},
      {{K("IC")}, 13},
      {{T("9")}, 14},
      {{K("Home")}, kOrigin},
  };
  const char* const lines[] = {"1234", "1234", "1234", "12934", "12934"};
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    press(quelmar, steps[i].first);
    EXPECT_TRUE(waitForLine(quelmar, kPromptRow, std::string("Dextérité ") + lines[i], kPromptRow,
                            steps[i].second));
  }
  // Enter takes 12934; the next question shows the cursor right after its
  // prompt.
  quelmar.sendKey("Enter");
  ASSERT_TRUE(waitForQuestion(quelmar, "Force "));
  EXPECT_EQ(quelmar.lastScreen().cursorRow(), kPromptRow + 1);
  EXPECT_EQ(quelmar.lastScreen().cursorColumn(), 7);
}

// --- lines longer than the row ---------------------------------------------

TEST(LineKeysE2ELongLine, EightyFiveCharactersWrapOntoTheNextRow) {
  TmuxSession quelmar({quelmarBinary()});
  ASSERT_TRUE(waitForQuestion(quelmar, kFirstPrompt));
  // 70 characters fill row 5 from column 11; the last 15 go on at column 1.
  const std::string line = repeated('0', 83) + "12";
  quelmar.sendText(line);
  ASSERT_TRUE(waitForLine(quelmar, 6, repeated('0', 13) + "12", 6, 16));
  EXPECT_EQ(quelmar.lastScreen().rowText(5), "Dextérité " + repeated('0', 70));
  quelmar.sendKey("Home");
  EXPECT_TRUE(quelmar.waitForCursor(5, kOrigin));
  quelmar.sendKey("End");
  EXPECT_TRUE(quelmar.waitForCursor(6, 16));
  for (int i = 0; i < 15; ++i) quelmar.sendKey("Left");
  EXPECT_TRUE(quelmar.waitForCursor(6, 1));
  quelmar.sendKey("Left");
  EXPECT_TRUE(quelmar.waitForCursor(5, 80)) << "Left from column 1 goes to the row above";
  // Enter takes the whole line, but the line end is made where the cursor
  // stands: the next question is written over the line's second row.
  quelmar.sendKey("Enter");
  ASSERT_TRUE(waitForQuestion(quelmar, "Force "));
  EXPECT_EQ(quelmar.lastScreen().cursorRow(), 6);
  EXPECT_EQ(quelmar.lastScreen().rowTextTrimmed(6), "Force " + repeated('0', 7) + "12");
  EXPECT_TRUE(finishPurchase(quelmar, 58));
}

TEST(LineKeysE2ELongLine, EnterAtTheEndOfAWrappedLineAsksOnTheRowBelowIt) {
  TmuxSession quelmar({quelmarBinary()});
  ASSERT_TRUE(waitForQuestion(quelmar, kFirstPrompt));
  quelmar.sendText(repeated('0', 83) + "15");
  ASSERT_TRUE(waitForLine(quelmar, 6, repeated('0', 13) + "15", 6, 16));
  quelmar.sendKey("Enter");
  ASSERT_TRUE(waitForQuestion(quelmar, "Force "));
  EXPECT_EQ(quelmar.lastScreen().cursorRow(), 7);
  EXPECT_EQ(quelmar.lastScreen().rowTextTrimmed(6), repeated('0', 13) + "15");
  EXPECT_TRUE(finishPurchase(quelmar, 50));
}

TEST(LineKeysE2ELongLine, ALineEndingInColumn80PutsTheCursorOnTheNextRow) {
  TmuxSession quelmar({quelmarBinary()});
  ASSERT_TRUE(waitForQuestion(quelmar, kFirstPrompt));
  const std::string line = repeated('0', 68) + "12";  // columns 11 to 80
  quelmar.sendText(line);
  ASSERT_TRUE(waitForLine(quelmar, 5, "Dextérité " + line, 6, 1));
  EXPECT_EQ(quelmar.lastScreen().rowTextTrimmed(6), "");
  quelmar.sendKey("Left");
  ASSERT_TRUE(waitForLine(quelmar, 5, "Dextérité " + line, 5, 80));
  quelmar.sendText("5");
  ASSERT_TRUE(waitForLine(quelmar, 5, "Dextérité " + repeated('0', 68) + "15", 6, 1));
  // Enter at column 1 of row 6 ends the line there: row 6 stays empty.
  quelmar.sendKey("Enter");
  ASSERT_TRUE(waitForQuestion(quelmar, "Force "));
  EXPECT_EQ(quelmar.lastScreen().cursorRow(), 7);
  EXPECT_EQ(quelmar.lastScreen().rowTextTrimmed(6), "");
  EXPECT_TRUE(finishPurchase(quelmar, 50));
}

TEST(LineKeysE2ELongLine, AFullLineRefusesOneMoreCharacterButTakesOverwriting) {
  TmuxSession quelmar({quelmarBinary()});
  ASSERT_TRUE(waitForQuestion(quelmar, kFirstPrompt));
  Bells bells(quelmar);
  // 255 characters: 70 on row 5, 80 on rows 6 and 7, 25 on row 8.
  quelmar.sendText(repeated('0', 253) + "12");
  ASSERT_TRUE(waitForLine(quelmar, 8, repeated('0', 23) + "12", 8, 26));
  const int before = bells.count();
  quelmar.sendText("9");
  EXPECT_TRUE(bells.waitPast(before)) << "no bell for the 256th character";
  EXPECT_TRUE(waitForLine(quelmar, 8, repeated('0', 23) + "12", 8, 26));
  quelmar.sendKey("Left");
  quelmar.sendText("5");
  EXPECT_TRUE(waitForLine(quelmar, 8, repeated('0', 23) + "15", 8, 26));
  quelmar.sendKey("Enter");
  ASSERT_TRUE(waitForQuestion(quelmar, "Force "));
  EXPECT_EQ(quelmar.lastScreen().cursorRow(), 9);
  EXPECT_TRUE(finishPurchase(quelmar, 50));
}

TEST(LineKeysE2ELongLine, ALineFillingRow24ScrollsTheWindowUnderIt) {
  TmuxSession quelmar({quelmarBinary()});
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(waitForQuestion(quelmar, kAttributePrompts[i]));
    quelmar.typeLine("10");
  }
  ASSERT_TRUE(waitForQuestion(quelmar, "choix :"));
  ASSERT_EQ(quelmar.lastScreen().cursorRow(), 23);
  // 73 characters fill row 23 from column 8, 80 more fill row 24: the cursor
  // cannot stay past column 80, so the window scrolls and the line moves up.
  const std::string line = repeated('0', 153);
  quelmar.sendText(line);
  ASSERT_TRUE(waitForLine(quelmar, 22, "choix :" + repeated('0', 73), 24, 1));
  EXPECT_EQ(quelmar.lastScreen().rowText(23), repeated('0', 80));
  EXPECT_EQ(quelmar.lastScreen().rowTextTrimmed(21), "9 debut");
  EXPECT_EQ(quelmar.lastScreen().rowTextTrimmed(24), "");
  quelmar.sendKey("Left");
  EXPECT_TRUE(quelmar.waitForCursor(23, 80));
  quelmar.sendKey("Home");
  EXPECT_TRUE(quelmar.waitForCursor(22, 8));
  quelmar.sendKey("End");
  EXPECT_TRUE(quelmar.waitForCursor(24, 1));
  // The line reads 0: no race; the next question comes on the bottom row.
  quelmar.sendKey("Enter");
  ASSERT_TRUE(waitForQuestion(quelmar, "(1) avec modification des attribut  (2) sans "));
  EXPECT_EQ(quelmar.lastScreen().cursorRow(), 24);
  EXPECT_EQ(quelmar.lastScreen().rowTextTrimmed(22), repeated('0', 80));
}

// --- the function-key legend -----------------------------------------------

TEST(LineKeysE2ELegend, CtrlTShowsItOnRow25UntilPressedAgain) {
  TmuxSession quelmar({quelmarBinary()});
  ASSERT_TRUE(waitForQuestion(quelmar, kFirstPrompt));
  quelmar.sendText("1");
  quelmar.sendKey("C-t");
  ASSERT_TRUE(quelmar.waitForGolden(Golden::fixture("keys_legend.screen")));
  // The line goes on where it was.
  quelmar.typeLine("0");
  ASSERT_TRUE(waitForQuestion(quelmar, "Force "));
  EXPECT_EQ(quelmar.lastScreen().rowTextTrimmed(5), "Dextérité 10");
  EXPECT_EQ(quelmar.lastScreen().rowText(25), std::string(kLegend) + "      ");
  // It stays through the later questions and the scrolling of the window...
  quelmar.typeLine("10");
  for (int i = 2; i < 6; ++i) {
    ASSERT_TRUE(waitForQuestion(quelmar, kAttributePrompts[i]));
    quelmar.typeLine("10");
  }
  ASSERT_TRUE(waitForQuestion(quelmar, "choix :"));
  EXPECT_EQ(quelmar.lastScreen().rowTextTrimmed(25), kLegend);
  // Switched off and on again at the race menu, it takes the colour of that
  // question, light green.
  quelmar.sendKey("C-t");
  ASSERT_TRUE(quelmar.waitForRow(25, ""));
  quelmar.sendKey("C-t");
  ASSERT_TRUE(quelmar.waitForRow(25, kLegend));
  std::string green(kLegend);
  for (char& c : green)
    if (c != ' ') c = 'A';
  EXPECT_EQ(trimmed(quelmar.lastScreen().rowColors(25)), green);
  quelmar.typeLine("0");
  ASSERT_TRUE(waitForQuestion(quelmar, "(1) avec modification des attribut  (2) sans "));
  quelmar.typeLine("2");
  ASSERT_TRUE(waitForQuestion(quelmar, "Choix :"));
  EXPECT_EQ(quelmar.lastScreen().rowTextTrimmed(25), kLegend);
  EXPECT_EQ(quelmar.lastScreen().cursorRow(), 24);
  // ... and the clear screen of the character sheet.
  quelmar.typeLine("2");
  ASSERT_TRUE(waitForQuestion(quelmar, "? "));
  EXPECT_TRUE(matchesGolden(quelmar.lastScreen(), Golden::fixture("keys_legend_sheet.screen")));
  // A second Ctrl+T blanks the row; the final menu's line is not touched.
  quelmar.sendText("1");
  quelmar.sendKey("C-t");
  EXPECT_TRUE(quelmar.waitForRow(25, ""));
  EXPECT_TRUE(waitForLine(quelmar, 22, "? 1", 22, 4));
  quelmar.sendKey("Enter");
  EXPECT_EQ(quelmar.waitForExit(), 0);
}

// --- the break key ---------------------------------------------------------

// Presses a key until the run ends. The closing message is followed by a
// pause in which keys are dropped, so one key may not be enough; nothing
// says how long the pause lasts.
std::optional<int> pressKeysUntilExit(TmuxSession& quelmar, std::string_view key) {
  const auto deadline = Clock::now() + 10s;
  while (Clock::now() < deadline) {
    quelmar.sendText(key);
    if (std::optional<int> status = quelmar.waitForExit(200ms)) return status;
  }
  return quelmar.exitStatus();
}

TEST(LineKeysE2EBreak, RuptureAfterTheTypedTextThenAKeyEndsTheRun) {
  TmuxSession quelmar({quelmarBinary()});
  ASSERT_TRUE(waitForQuestion(quelmar, kFirstPrompt));
  quelmar.sendText("12");
  // The cursor at the start of the line: the break is still written after
  // the last typed character.
  quelmar.sendKey("Home");
  ASSERT_TRUE(waitForLine(quelmar, kPromptRow, "Dextérité 12", kPromptRow, kOrigin));
  quelmar.sendKey("C-c");
  ASSERT_TRUE(quelmar.waitForGolden(Golden::fixture("keys_break_wait.screen")));
  // The program waits for a key, however long.
  EXPECT_EQ(quelmar.waitForExit(500ms), std::nullopt) << "ended without waiting for a key";
  EXPECT_FALSE(quelmar.screen().cursorVisible()) << "a cursor shown outside line input";
  EXPECT_EQ(pressKeysUntilExit(quelmar, "x"), 0);
  // The key is not shown; the cursor ends at the start of the next row.
  EXPECT_TRUE(matchesGolden(quelmar.screen(), Golden::fixture("keys_break_end.screen")));
  ASSERT_TRUE(quelmar.sttyBefore());
  EXPECT_EQ(quelmar.sttyAfter(), quelmar.sttyBefore()) << "terminal modes not restored";
}

TEST(LineKeysE2EBreak, KeysTypedWithTheBreakAreDropped) {
  TmuxSession quelmar({quelmarBinary()});
  ASSERT_TRUE(waitForQuestion(quelmar, kFirstPrompt));
  quelmar.sendText("12");
  ASSERT_TRUE(waitForLine(quelmar, kPromptRow, "Dextérité 12", kPromptRow, 13));
  // Everything after the break in one burst: none of it is the key awaited.
  quelmar.sendKeys({"C-c", "x", "Enter", "y"});
  ASSERT_TRUE(quelmar.waitForRow(6, kPressAKey));
  EXPECT_EQ(quelmar.lastScreen().rowTextTrimmed(5), "Dextérité 12*Rupture*");
  EXPECT_EQ(quelmar.waitForExit(500ms), std::nullopt) << "a key typed with the break ended it";
  EXPECT_EQ(pressKeysUntilExit(quelmar, "\r"), 0);
}

TEST(LineKeysE2EBreak, OnAWrappedLineItFollowsTheLastCharacter) {
  TmuxSession quelmar({quelmarBinary()});
  ASSERT_TRUE(waitForQuestion(quelmar, kFirstPrompt));
  quelmar.sendText(repeated('7', 75));
  quelmar.sendKey("Home");
  ASSERT_TRUE(waitForLine(quelmar, 6, repeated('7', 5), kPromptRow, kOrigin));
  quelmar.sendKey("C-c");
  ASSERT_TRUE(quelmar.waitForRow(7, kPressAKey));
  EXPECT_EQ(quelmar.lastScreen().rowTextTrimmed(5), "Dextérité " + repeated('7', 70));
  EXPECT_EQ(quelmar.lastScreen().rowTextTrimmed(6), repeated('7', 5) + "*Rupture*");
  EXPECT_EQ(pressKeysUntilExit(quelmar, " "), 0);
  EXPECT_TRUE(quelmar.waitForCursor(8, 1));
  EXPECT_TRUE(quelmar.lastScreen().cursorVisible());
}

TEST(LineKeysE2EBreak, TypedAheadItActsAtTheNextQuestion) {
  TmuxSession quelmar({quelmarBinary()});
  ASSERT_TRUE(waitForQuestion(quelmar, kFirstPrompt));
  // The break waits among the keys while the first answer is handled.
  quelmar.sendText("10\r12\x03");
  ASSERT_TRUE(quelmar.waitForRow(7, kPressAKey));
  EXPECT_EQ(quelmar.lastScreen().rowTextTrimmed(5), "Dextérité 10");
  EXPECT_EQ(quelmar.lastScreen().rowTextTrimmed(6), "Force 12*Rupture*");
  EXPECT_EQ(pressKeysUntilExit(quelmar, "q"), 0);
}

// --- keys typed ahead ------------------------------------------------------

// A whole run: a rejected line, a long one, blanks inside a number, then the
// sheet and the farewell.
const std::pair<const char*, std::string> kRun[] = {
    {"Dextérité ", "abc"},
    {"Dextérité ", repeated('0', 88) + "15"},
    {"Force ", "14"},
    {"Endurance ", "1 3"},
    {"Perception ", "11"},
    {"Volonté ", "10"},
    {"Charisme ", "10"},
    {"choix :", "0"},
    {"(1) avec modification des attribut  (2) sans ", "2"},
    {"Choix :", "2"},
    {"? ", "1"},
};

TEST(LineKeysE2ETypeAhead, AWholeRunTypedAtOnceEndsAsWhenTypedLineByLine) {
  PaneSnapshot slow;
  {
    TmuxSession quelmar({quelmarBinary()});
    for (const auto& [prompt, line] : kRun) {
      ASSERT_TRUE(waitForQuestion(quelmar, prompt));
      quelmar.typeLine(line);
      // The same prompt comes again after the rejected line: wait for the
      // report before looking for it.
      if (line == "abc") {
        ASSERT_TRUE(quelmar.waitForRow(kPromptRow + 2, kRetry));
      }
    }
    ASSERT_EQ(quelmar.waitForExit(), 0);
    slow = quelmar.screen();
  }
  // Every answer typed the moment the first question shows, while the
  // program still has all of the run to print.
  TmuxSession quelmar({quelmarBinary()});
  ASSERT_TRUE(waitForQuestion(quelmar, kFirstPrompt));
  std::string burst;
  for (const auto& [prompt, line] : kRun) burst += line + "\r";
  quelmar.sendText(burst);
  ASSERT_EQ(quelmar.waitForExit(), 0) << quelmar.screen().dump();
  PaneSnapshot fast = quelmar.screen();
  EXPECT_EQ(fast.dump(), slow.dump());
  EXPECT_TRUE(matchesGolden(fast, Golden::fixture("farewell.screen")));
}

// --- a standard input read from a file -------------------------------------

std::string joined(const std::vector<std::string>& lines, std::string_view end) {
  std::string out;
  for (const std::string& line : lines) out += line + std::string(end);
  return out;
}

const std::vector<std::string> kSheetRun = {"10", "10", "10", "10", "10", "10",
                                            "0",  "2",  "2",  "1"};

TEST(LineKeysE2ERedirect, LinesEndedByCrLfOrCrLfAllAnswerTheRun) {
  // The same answers typed at the keyboard give the screen to match.
  PaneSnapshot typed;
  {
    TmuxSession quelmar({quelmarBinary()});
    const char* const prompts[] = {"Dextérité ", "Force ", "Endurance ", "Perception ",
                                   "Volonté ",   "Charisme ", "choix :",
                                   "(1) avec modification des attribut  (2) sans ", "Choix :",
                                   "? "};
    for (std::size_t i = 0; i < kSheetRun.size(); ++i) {
      ASSERT_TRUE(waitForQuestion(quelmar, prompts[i]));
      quelmar.typeLine(kSheetRun[i]);
    }
    ASSERT_EQ(quelmar.waitForExit(), 0);
    typed = quelmar.screen();
  }
  for (std::string_view end : {"\r", "\n", "\r\n"}) {
    SCOPED_TRACE(end == "\r" ? "CR" : end == "\n" ? "LF" : "CRLF");
    TmuxSession quelmar = fromFile(joined(kSheetRun, end));
    EXPECT_EQ(quelmar.waitForExit(), 0) << "still running";
    PaneSnapshot screen = quelmar.screen();
    EXPECT_TRUE(matchesGolden(screen, Golden::fixture("farewell.screen")));
    EXPECT_EQ(screen.dump(), typed.dump());
    EXPECT_EQ(quelmar.sttyAfter(), quelmar.sttyBefore());
  }
}

struct EarlyEnd {
  const char* what;
  std::string contents;
  std::vector<std::pair<int, std::string>> rows;  // the rows above the report
  int reportRow;
};

// Runs the program on the case's file and checks what every early end gives:
// the run over at once with status 0, the rows above the report, the
// terminal's modes as they were. Returns the last screen.
PaneSnapshot endEarly(const EarlyEnd& c) {
  TmuxSession quelmar = fromFile(c.contents);
  EXPECT_EQ(quelmar.waitForExit(), 0) << "still running: did it wait for a key?";
  PaneSnapshot screen = quelmar.screen();
  for (const auto& [row, text] : c.rows) EXPECT_EQ(screen.rowTextTrimmed(row), text);
  EXPECT_EQ(quelmar.sttyAfter(), quelmar.sttyBefore());
  return screen;
}

TEST(LineKeysE2ERedirect, AFileEndingInsideAQuestionIsAFatalErrorWithoutAKeyWait) {
  const EarlyEnd cases[] = {
      {"an empty file", "", {{5, "Dextérité"}}, 6},
      {"in the middle of the third answer",
       "10\r10\r1",
       {{5, "Dextérité 10"}, {6, "Force 10"}, {7, "Endurance 1"}},
       8},
      // Ctrl+K puts the cursor back at the start of the line: the rest of the
      // line is gone over before the report, which comes below all of it.
      {"with the cursor at the start of a wrapped line",
       repeated('0', 75) + "\x0b",
       {{5, "Dextérité " + repeated('0', 70)}, {6, repeated('0', 5)}},
       7},
  };
  for (const EarlyEnd& c : cases) {
    SCOPED_TRACE(c.what);
    const PaneSnapshot screen = endEarly(c);
    EXPECT_TRUE(std::regex_match(screen.rowTextTrimmed(c.reportRow), pastEndReport()))
        << screen.dump();
    EXPECT_EQ(screen.rowTextTrimmed(c.reportRow + 1), "") << screen.dump();
    EXPECT_FALSE(screen.contains("Appuyez")) << screen.dump();
  }
}

TEST(LineKeysE2ERedirect, AByte3IsTheBreakWithoutAKeyWait) {
  const EarlyEnd cases[] = {
      {"in the second answer", "10\r12\x03" "34\r10\r", {{5, "Dextérité 10"}, {6, "Force 12*Rupture*"}},
       7},
      {"with the cursor at the start of a wrapped line",
       repeated('0', 75) + "\x0b\x03",
       {{5, "Dextérité " + repeated('0', 70)}, {6, repeated('0', 5) + "*Rupture*"}},
       7},
  };
  for (const EarlyEnd& c : cases) {
    SCOPED_TRACE(c.what);
    const PaneSnapshot screen = endEarly(c);
    for (int row = c.reportRow; row <= kRows; ++row)
      EXPECT_EQ(screen.rowTextTrimmed(row), "") << screen.dump();
  }
}

struct FileBytes {
  const char* what;
  std::string line;  // the first answer's bytes, its line end included
  std::string shown;
  std::optional<int> pointsLeft;  // nothing: rejected
};

TEST(LineKeysE2ERedirect, ControlBytesHaveTheMeaningsOfTheirKeys) {
  const FileBytes cases[] = {
      {"tab", "1\t2\r", "1       2", 58},
      {"backspace", "19\b5\r", "15", 50},
      {"escape", "99\x1b" "15\r", "15", 50},
      {"a line feed after a carriage return", "15\r\n", "15", 50},
      {"a zero byte types a square", std::string("1\0" "2\r", 4), "1■2", std::nullopt},
      {"253 typed from a file", "1\xfd" "2\r", "1²2", std::nullopt},
      {"a code page letter", "1\x82\r", "1é", std::nullopt},
  };
  for (const FileBytes& c : cases) {
    SCOPED_TRACE(c.what);
    // The other attributes 5; then the file ends at the race menu.
    TmuxSession quelmar = fromFile(c.line + "5\r5\r5\r5\r5\r");
    EXPECT_EQ(quelmar.waitForExit(), 0);
    PaneSnapshot screen = quelmar.screen();
    const std::string shown = trimmed("Dextérité " + c.shown);
    if (c.pointsLeft) {
      EXPECT_TRUE(screen.contains(shown)) << screen.dump();
      EXPECT_TRUE(screen.contains("Total :        " + std::to_string(*c.pointsLeft)))
          << screen.dump();
    } else {
      EXPECT_EQ(screen.rowTextTrimmed(5), shown) << screen.dump();
      EXPECT_EQ(screen.rowTextTrimmed(7), kRetry) << screen.dump();
      EXPECT_EQ(screen.rowTextTrimmed(8), "Dextérité 5") << screen.dump();
    }
  }
}

TEST(LineKeysE2ERedirect, AByte20SwitchesTheLegend) {
  TmuxSession quelmar = fromFile("1\x14" "2\r");
  EXPECT_EQ(quelmar.waitForExit(), 0);
  PaneSnapshot screen = quelmar.screen();
  EXPECT_EQ(screen.rowTextTrimmed(5), "Dextérité 12");
  EXPECT_EQ(screen.rowTextTrimmed(25), kLegend) << screen.dump();
}

}  // namespace
}  // namespace e2e
