// SPDX-License-Identifier: MIT
// What the run changes in the console and what gives it back, as values:
// the colour table, the size, the input mode; and the run's choice.
#include "windows/console_setup.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string_view>

#include "console/pc_colours.h"
#include "windows/run_choice.h"

namespace {

// Checks the console's colours, size, input mode and choice of run as plain values, computed from
// structures filled in by hand, so no real console is touched. The colour table from pcColourTable
// goes into a copy of the player's console state through withColours, and the same function later
// puts the saved table and attribute back. runSize and inputModeFor derive the run's settings from
// those found, and consoleRun turns what the start sees into the kind of screen, keys and colours.
TEST(ConsoleColours, ThePcTableIsInTheConsolesOwnOrderAndForm) {
  const std::array<COLORREF, 16> table = pcColourTable();
  // COLORREF is 0x00BBGGRR; the console numbers its colours as the PC does.
  EXPECT_EQ(table[0], 0x000000u);
  EXPECT_EQ(table[1], 0xAA0000u);  // blue #0000AA, not Windows 10's #0037DA
  EXPECT_EQ(table[4], 0x0000AAu);  // red
  EXPECT_EQ(table[6], 0x0055AAu);  // brown #AA5500
  EXPECT_EQ(table[9], 0xFF5555u);  // light blue #5555FF
  EXPECT_EQ(table[15], 0xFFFFFFu);
  // Ties all 16 entries to the shared table, which holds 0xRRGGBB, so red and blue trade places:
  // brown 0xAA5500 has red 0xAA in its top byte there and in its lowest byte here.
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::uint32_t rgb = pc_colours::kByAttribute[i];
    EXPECT_EQ(GetRValue(table[i]), (rgb >> 16) & 0xFF) << i;
    EXPECT_EQ(GetGValue(table[i]), (rgb >> 8) & 0xFF) << i;
    EXPECT_EQ(GetBValue(table[i]), rgb & 0xFF) << i;
  }
}

// A console scrolled down, with values unlike the run's, so that a field lost or overwritten
// shows. The window's edges are inclusive: rows 40 to 69 are 30 rows of a 9001-row buffer, and the
// cursor at column 2, row 55 lies inside them.
CONSOLE_SCREEN_BUFFER_INFOEX playersConsole() {
  CONSOLE_SCREEN_BUFFER_INFOEX info{};
  info.cbSize = sizeof info;
  info.dwSize = {120, 9001};
  info.srWindow = {0, 40, 119, 69};
  info.dwCursorPosition = {2, 55};
  info.wAttributes = 0x1F;
  info.wPopupAttributes = 0xF5;
  // Windows 10's "Campbell" scheme, in part.
  info.ColorTable[0] = 0x0C0C0C;
  info.ColorTable[1] = 0xDA3700;
  return info;
}

// Goes there and back: the player's state, the run's colours over it, then the player's colours
// again. Only the table and the text attribute may differ on the way.
TEST(ConsoleColours, SetAndGivenBackTheRestStaysAsItWas) {
  const CONSOLE_SCREEN_BUFFER_INFOEX player = playersConsole();
  const CONSOLE_SCREEN_BUFFER_INFOEX run = withColours(player, pcColourTable(), player.wAttributes);
  EXPECT_EQ(run.cbSize, sizeof run);
  EXPECT_EQ(run.ColorTable[1], 0xAA0000u);
  EXPECT_EQ(run.wAttributes, player.wAttributes);
  EXPECT_EQ(run.wPopupAttributes, player.wPopupAttributes);
  EXPECT_EQ(run.dwSize.Y, player.dwSize.Y);
  EXPECT_EQ(run.srWindow.Bottom, player.srWindow.Bottom);
  EXPECT_EQ(run.dwCursorPosition.Y, player.dwCursorPosition.Y);

  // The player's table is copied before the run's is laid over it, as the way back has no other
  // source for it.
  std::array<COLORREF, 16> found{};
  std::copy(std::begin(player.ColorTable), std::end(player.ColorTable), found.begin());
  CONSOLE_SCREEN_BUFFER_INFOEX later = run;
  // Stands for text colours changed during the run. The way back must give 0x1F from the player's
  // state, not keep this 0x07.
  later.wAttributes = 0x07;
  const CONSOLE_SCREEN_BUFFER_INFOEX back = withColours(later, found, player.wAttributes);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(back.ColorTable[i], player.ColorTable[i]) << i;
  EXPECT_EQ(back.wAttributes, 0x1F);
}

// Buffer and largest are sizes, while the windows are inclusive edges, so a right edge of 79 means
// 80 columns. The origin is the buffer cell where the screen's top left corner is drawn.
struct SizeCase {
  const char* name;
  COORD buffer;
  SMALL_RECT window;
  COORD largest;
  COORD wantBuffer;
  SMALL_RECT wantWindow;
  COORD wantOrigin;
};

TEST(ConsoleSize, TheScreenFitsAndALargerConsoleIsKept) {
  // The window at the buffer's end shows 10 rows, 290 to 299. The screen needs 25 and the buffer
  // has none below 299, so the top moves up to 299 - 24 = 275 and the buffer keeps its size. Where
  // the display allows 20 rows, the window stays at 0 to 19 instead of growing.
  const SizeCase cases[] = {
      {"wine's: 80 x 150, a window of 80 x 25", {80, 150}, {0, 0, 79, 24}, {80, 46},
       {80, 150}, {0, 0, 79, 24}, {0, 0}},
      {"Windows 10's, scrolled down: drawn at the window's top", {120, 9001}, {0, 40, 119, 69},
       {200, 60}, {120, 9001}, {0, 40, 119, 69}, {0, 40}},
      {"the window at the buffer's end: the screen still fits", {120, 300}, {0, 290, 119, 299},
       {200, 60}, {120, 300}, {0, 275, 119, 299}, {0, 275}},
      {"a small window grows", {80, 300}, {0, 0, 79, 19}, {80, 46}, {80, 300}, {0, 0, 79, 24},
       {0, 0}},
      {"a narrow buffer grows", {60, 25}, {0, 0, 59, 24}, {100, 40}, {80, 25}, {0, 0, 79, 24},
       {0, 0}},
      {"a display too small for 80 x 25", {80, 300}, {0, 0, 79, 19}, {80, 20}, {80, 300},
       {0, 0, 79, 19}, {0, 0}},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RunSize size = runSize(c.buffer, c.window, c.largest);
    EXPECT_EQ(size.buffer.X, c.wantBuffer.X);
    EXPECT_EQ(size.buffer.Y, c.wantBuffer.Y);
    // The flag has to agree with the sizes: set when either dimension differs from the one found,
    // clear when both are kept.
    EXPECT_EQ(size.bufferChanged, c.buffer.X != c.wantBuffer.X || c.buffer.Y != c.wantBuffer.Y);
    EXPECT_EQ(size.window.Left, c.wantWindow.Left);
    EXPECT_EQ(size.window.Top, c.wantWindow.Top);
    EXPECT_EQ(size.window.Right, c.wantWindow.Right);
    EXPECT_EQ(size.window.Bottom, c.wantWindow.Bottom);
    EXPECT_EQ(size.windowChanged, c.window.Top != c.wantWindow.Top ||
                                      c.window.Bottom != c.wantWindow.Bottom ||
                                      c.window.Right != c.wantWindow.Right);
    EXPECT_EQ(size.origin.X, c.wantOrigin.X);
    EXPECT_EQ(size.origin.Y, c.wantOrigin.Y);
  }
}

TEST(ConsoleInputMode, KeysComeOneByOneAndCtrlCIsAKey) {
  // Starts with the bits the run must clear already set, so that their absence afterwards proves
  // something. Insert mode is there to show that the player's own setting is kept.
  const DWORD found = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                      ENABLE_MOUSE_INPUT | ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE |
                      ENABLE_EXTENDED_FLAGS;
  const DWORD records = inputModeFor(InputUse::Records, found);
  // Without processed input Ctrl+C arrives as a key record instead of a signal, and without line
  // input keys come before Enter is pressed.
  EXPECT_EQ(records & (ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT), 0u);
  EXPECT_EQ(records & (ENABLE_MOUSE_INPUT | ENABLE_QUICK_EDIT_MODE), 0u);
  EXPECT_NE(records & ENABLE_WINDOW_INPUT, 0u);
  EXPECT_NE(records & ENABLE_EXTENDED_FLAGS, 0u);  // so that quick edit's absence holds
  EXPECT_NE(records & ENABLE_INSERT_MODE, 0u);

  const DWORD lines = inputModeFor(InputUse::Lines, found);
  // Reading whole lines leaves editing, echo and Ctrl+C to the console, so all three bits must be
  // on together.
  EXPECT_EQ(lines & (ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT),
            DWORD{ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT});
  EXPECT_EQ(lines & ENABLE_QUICK_EDIT_MODE, 0u);
  // Insert mode is carried over, not switched on: a mode found without it stays without it.
  EXPECT_EQ(inputModeFor(InputUse::Records, 0) & ENABLE_INSERT_MODE, 0u);
}

// The sight lists, in order, whether input is a console, whether output is one, whether the
// console is the program's own, the value of NO_COLOR, and the options.
struct ChoiceCase {
  const char* name;
  ConsoleSight sight;
  ConsoleRun::Screen screen;
  ConsoleRun::Keys keys;
  bool colours, pcPalette, interactive, holdsWindow;
};

// Output that is no console gives a transcript even with the lines option, and input that is none
// gives redirected keys. The PC palette needs the cell screen, colours allowed and no wish for the
// terminal's own. Holding the window takes a console of its own and an interactive run: with input
// from a file it is false although the console is the program's own.
TEST(ConsoleRunChoice, WhatTheStartSeesChoosesTheRun) {
  using S = ConsoleRun::Screen;
  using K = ConsoleRun::Keys;
  const StartOptions lines{.lines = true};
  const StartOptions ownColours{.terminalColours = true};
  const ChoiceCase cases[] = {
      {"a console, from a shell", {true, true, false, std::nullopt, {}}, S::Cells, K::Records,
       true, true, true, false},
      {"a console of its own: the end waits", {true, true, true, std::nullopt, {}}, S::Cells,
       K::Records, true, true, true, true},
      {"--lignes", {true, true, false, std::nullopt, lines}, S::Lines, K::Lines, true, false,
       true, false},
      {"--lignes in a console of its own", {true, true, true, std::nullopt, lines}, S::Lines,
       K::Lines, true, false, true, true},
      {"--couleurs-du-terminal", {true, true, false, std::nullopt, ownColours}, S::Cells,
       K::Records, true, false, true, false},
      {"NO_COLOR", {true, true, false, "1", {}}, S::Cells, K::Records, false, false, true, false},
      {"NO_COLOR empty counts as unset", {true, true, false, "", {}}, S::Cells, K::Records, true,
       true, true, false},
      {"input from a file", {false, true, true, std::nullopt, {}}, S::Cells, K::Redirected, true,
       true, false, false},
      {"--lignes, input from a file", {false, true, false, std::nullopt, lines}, S::Lines,
       K::Redirected, true, false, false, false},
      {"output to a file", {true, false, true, std::nullopt, {}}, S::Transcript, K::Records,
       true, false, false, false},
      {"both redirected", {false, false, false, std::nullopt, lines}, S::Transcript,
       K::Redirected, true, false, false, false},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ConsoleRun run = consoleRun(c.sight);
    EXPECT_EQ(run.screen, c.screen);
    EXPECT_EQ(run.keys, c.keys);
    EXPECT_EQ(run.colours, c.colours);
    EXPECT_EQ(run.pcPalette, c.pcPalette);
    EXPECT_EQ(run.interactive, c.interactive);
    EXPECT_EQ(run.holdsWindow, c.holdsWindow);
  }
}

}  // namespace
