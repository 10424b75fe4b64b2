// SPDX-License-Identifier: MIT
// The keys of the Windows console reach the line editor as the keys they
// are: every editing key typed into the wine console window (the grey keys,
// the keypad's with Num Lock off, Ctrl with the cursor keys and with
// letters, an accented letter), the cursor's two shapes for overwrite and
// insert, and the break key, Ctrl+C and Ctrl+Break, with the golden screens
// of the tmux tests and the console given back after it.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "quelmar_play.h"
#include "wine_console.h"

namespace e2e::windows {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kFirstPrompt = "Dextérité ";
constexpr int kPromptRow = 5;
constexpr int kOrigin = 11;  // the column of the first answer's first character

// Text typed as it is, or a key pressed by its X name.
struct Input {
  bool isKey;
  std::string value;
};
Input T(std::string text) { return {false, std::move(text)}; }
Input K(std::string name) { return {true, std::move(name)}; }

struct EditCase {
  const char* name;
  std::vector<Input> inputs;  // at the first question, its line empty, overwriting
  std::string shown;          // the line after them
  int cursorColumn;           // on row 5
  bool insert;                // the line is left in insert mode
};

int cursorSize(const ConsoleDump& dump) { return std::stoi(dump.fact("cursor-info")); }

TEST(QuelmarWindowsKeys, EveryEditingKeyOfTheConsoleEditsTheLine) {
  const EditCase cases[] = {
      {"typed digits", {T("12")}, "12", 13, false},
      {"Home", {T("15"), K("Home")}, "15", kOrigin, false},
      {"End", {T("1"), K("Home"), K("End"), T("2")}, "12", 13, false},
      {"Right inside the line", {T("13"), K("Home"), K("Right"), T("5")}, "15", 13, false},
      {"Left", {T("19"), K("Left"), T("5")}, "15", 13, false},
      {"Ins inserts", {T("8"), K("Home"), K("Insert"), T("1")}, "18", 12, true},
      {"a second Ins overwrites", {T("22"), K("Home"), K("Insert"), K("Insert"), T("1")}, "12",
       12, false},
      {"Ctrl+R is Ins", {T("4"), K("Home"), K("ctrl+r"), T("1")}, "14", 12, true},
      {"Backspace", {T("1x5"), K("Left"), K("BackSpace")}, "15", 12, false},
      {"Del", {T("1x5"), K("Left"), K("Left"), K("Delete")}, "15", 12, false},
      {"Ctrl+Left", {T("15 ab"), K("ctrl+Left"), K("ctrl+e")}, "15", 14, false},
      {"Ctrl+Right", {T("1 5"), K("Home"), K("ctrl+Right"), K("BackSpace")}, "15", 12, false},
      {"Ctrl+End", {T("12345"), K("Home"), K("Right"), K("Right"), K("ctrl+End")}, "12", 13,
       false},
      {"Esc blanks the line", {T("123456"), K("Escape")}, "", kOrigin, false},
      {"Tab", {T("1"), K("Tab"), T("2")}, "1       2", 20, false},
      // The keypad with Num Lock off: the same keys as the grey ones.
      {"keypad Home and Right", {T("13"), K("KP_Home"), K("KP_Right"), T("5")}, "15", 13, false},
      {"keypad End", {T("1"), K("KP_Home"), K("KP_End"), T("2")}, "12", 13, false},
      {"keypad Left and Del", {T("1x5"), K("KP_Left"), K("KP_Left"), K("KP_Delete")}, "15", 12,
       false},
      {"keypad Ins", {T("8"), K("KP_Home"), K("KP_Insert"), T("1")}, "18", 12, true},
      {"an accented letter", {T("1é5")}, "1é5", 14, false},
      {"a control letter shows as its glyph", {T("1"), K("ctrl+a")}, "1☺", 13, false},
      // Keys without an edit leave the line as it was.
      {"Up, Page Down, F1, Alt+A, Alt+5, Ctrl+Enter",
       {T("2"), K("Up"), K("Next"), K("F1"), K("alt+a"), K("alt+5"), K("ctrl+Return")}, "2", 12,
       false},
  };
  WineConsole quelmar({quelmarExe().string()});
  ASSERT_TRUE(quelmar.waitForQuestion(kFirstPrompt));
  const int overwriteSize = cursorSize(quelmar.lastDump());
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Input& input : c.inputs) {
      if (input.isKey)
        quelmar.key(input.value);
      else
        quelmar.type(input.value);
    }
    std::string want = std::string(kFirstPrompt) + c.shown;
    want.erase(want.find_last_not_of(' ') + 1);
    EXPECT_TRUE(quelmar.waitForDump(
        [&](const ConsoleDump& now) {
          const PaneSnapshot screen = now.snapshot();
          return screen.rowTextTrimmed(kPromptRow) == want && screen.cursorVisible() &&
                 screen.cursorRow() == kPromptRow && screen.cursorColumn() == c.cursorColumn &&
                 (cursorSize(now) != overwriteSize) == c.insert;
        },
        "\"" + want + "\" with the cursor at column " + std::to_string(c.cursorColumn) +
            (c.insert ? ", insert's" : ", overwrite's")));
    // Esc blanks the line and ends insert mode.
    quelmar.key("Escape");
    ASSERT_TRUE(quelmar.waitForDump(
        [&](const ConsoleDump& now) {
          return now.snapshot().rowTextTrimmed(kPromptRow) == "Dextérité" &&
                 now.cursorColumn() == kOrigin && cursorSize(now) == overwriteSize;
        },
        "the line blanked"));
  }
  // The line's number is read: the next question comes.
  quelmar.typeLine("12");
  EXPECT_TRUE(quelmar.waitForQuestion("Force "));
}

TEST(QuelmarWindowsKeys, TheBreakKeyEndsTheRunAfterAKeyAndGivesTheConsoleBack) {
  for (const char* breakKey : {"ctrl+c", "ctrl+Break"}) {
    SCOPED_TRACE(breakKey);
    WineConsole quelmar({quelmarExe().string()});
    ASSERT_TRUE(quelmar.waitForQuestion(kFirstPrompt));
    quelmar.type("12");
    quelmar.key("Home");
    ASSERT_TRUE(quelmar.waitForDump(
        [](const ConsoleDump& now) { return now.cursorColumn() == kOrigin; }, "the cursor home"));
    quelmar.key(breakKey);
    ASSERT_TRUE(quelmar.waitForGolden(Golden::fixture("keys_break_wait.screen")));
    EXPECT_FALSE(quelmar.lastDump().cursorVisible()) << "a cursor shown outside line input";
    EXPECT_EQ(quelmar.waitForExit(500ms), std::nullopt) << "ended without waiting for a key";
    // Keys in the pause after the message are dropped: press until the end.
    std::optional<unsigned long> code;
    for (int i = 0; i < 20 && !code; ++i) {
      quelmar.type("x");
      code = quelmar.waitForExit(500ms);
    }
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(lastScreenIs(quelmar, Golden::fixture("keys_break_end.screen")));
    EXPECT_TRUE(quelmar.givenBack());
  }
}

}  // namespace
}  // namespace e2e::windows
