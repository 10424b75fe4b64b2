// SPDX-License-Identifier: MIT
// Tests of the end-to-end harness itself, run on small shell commands rather
// than on the program: a snapshot must hold the characters, colours, blinking
// and cursor that tmux shows, a golden screen must catch the first cell that
// differs, a session must type exactly what it is told and leave nothing
// behind, the runner must give a program's status and output and stop it at
// its deadline, and the probes of /proc must find the program and tell its
// key wait from other sleeps.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "golden_update.h"
#include "pane_snapshot.h"
#include "processes.h"
#include "scenario.h"
#include "tests/support/pty_program.h"
#include "tmux_session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// ---------------------------------------------------------------------------
// Decoding capture-pane output (no tmux needed)

// ANSI colour index and the PC colour it shows.
struct AnsiColor {
  // The number as SGR codes count it, 0 to 15; 8 and above are the bright colours.
  int ansi;
  int pc;
};
// The two numberings differ by swapping the red and blue bits: ANSI 1 (binary 001) is PC 4 (100),
// ANSI 3 (011) is PC 6 (110), while 2, 5 and 7 stay. Adding 8 for bright changes nothing in this,
// so ANSI 9 is PC 12. Each PC colour occurs once, which lets colourPictureCommand() search the
// table backwards.
constexpr AnsiColor kAnsiToPc[] = {{0, 0},  {1, 4},   {2, 2},   {3, 6},  {4, 1},   {5, 5},
                                   {6, 3},  {7, 7},   {8, 8},   {9, 12}, {10, 10}, {11, 14},
                                   {12, 9}, {13, 13}, {14, 11}, {15, 15}};

// The character under test must be the first one the capture shows, since the top left cell is
// what comes back. The cursor arguments are fillers here.
PaneCell firstCellOf(const std::string& capture) {
  return PaneSnapshot::parse(capture, 1, 1, true).cell(1, 1);
}

TEST(SnapshotParser, EveryAnsiColourFormGivesItsPcColour) {
  for (AnsiColor c : kAnsiToPc) {
    SCOPED_TRACE("ANSI colour " + std::to_string(c.ansi));
    // The bright colours have a range of their own: ANSI 3 gives 33, ANSI 9 gives 90 + 9 - 8 = 91.
    int basic = c.ansi < 8 ? 30 + c.ansi : 90 + c.ansi - 8;
    std::string indexed = std::to_string(c.ansi);
    // The same colour in its three spellings: the short code, the indexed form with semicolons,
    // and the indexed form with colons.
    for (const std::string& sgr : {std::to_string(basic), "38;5;" + indexed, "38:5:" + indexed}) {
      PaneCell cell = firstCellOf("\033[" + sgr + "mA");
      EXPECT_EQ(cell.fg, c.pc) << "SGR " << sgr;
      // Holds for ANSI 7 as well: light grey asked for by a code must stay distinct from the light
      // grey of a cell with no colour code.
      EXPECT_FALSE(cell.defaultFg) << "SGR " << sgr;
      EXPECT_EQ(cell.bg, 0) << "SGR " << sgr;
    }
    // Background codes lie 10 above the foreground ones, so 31 becomes 41 and 91 becomes 101. The
    // foreground must stay at its default of 7.
    for (const std::string& sgr : {std::to_string(basic + 10), "48;5;" + indexed}) {
      PaneCell cell = firstCellOf("\033[" + sgr + "mA");
      EXPECT_EQ(cell.bg, c.pc) << "SGR " << sgr;
      EXPECT_EQ(cell.fg, 7) << "SGR " << sgr;
    }
  }
}

TEST(SnapshotParser, AttributesOfOneCell) {
  struct Case {
    const char* what;
    std::string capture;
    int fg;
    int bg;
    bool blink;
    bool bold;
    bool defaultFg;
  };
  // A cell without codes is colour 7 on 0, and -1 stands for a colour outside the sixteen. Bold
  // with code 34 must give 1 and not the bright 9. In "38;2;1;2;3;5" the words 2, 1, 2 and 3
  // belong to the 38, so the last 5 means blinking; a parser that took fewer words would read part
  // of the colour as attributes of its own.
  const Case cases[] = {
      {"plain text", "A", 7, 0, false, false, true},
      {"blinking cyan", "\033[5;36mA", 3, 0, true, false, false},
      {"blinking cyan in tmux's one-code-per-sequence form", "\033[5m\033[36mA", 3, 0, true,
       false, false},
      {"blinking switched off", "\033[5;36m\033[25mA", 3, 0, false, false, false},
      {"bold kept apart from the colour", "\033[1;34mA", 1, 0, false, true, false},
      {"bold switched off", "\033[1;34m\033[22mA", 1, 0, false, false, false},
      {"reset by 0", "\033[5;1;31;44m\033[0mA", 7, 0, false, false, true},
      {"reset by an empty SGR", "\033[5;1;31;44m\033[mA", 7, 0, false, false, true},
      {"reset then new codes in one sequence", "\033[5;31m\033[0;36mA", 3, 0, false, false, false},
      {"defaults by 39 and 49", "\033[31;44m\033[39m\033[49mA", 7, 0, false, false, true},
      {"an indexed colour beyond the 16", "\033[38;5;200mA", -1, 0, false, false, false},
      {"an RGB colour takes its four words", "\033[38;2;1;2;3;5mA", -1, 0, true, false, false},
      {"a CSI other than SGR is skipped", "\033[31m\033[2KA", 4, 0, false, false, false},
      {"an OSC string is skipped", "\033]8;;http://example\033\\A", 7, 0, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PaneCell cell = firstCellOf(c.capture);
    EXPECT_EQ(cell.glyph, "A");
    EXPECT_EQ(cell.fg, c.fg);
    EXPECT_EQ(cell.bg, c.bg);
    EXPECT_EQ(cell.blink, c.blink);
    EXPECT_EQ(cell.bold, c.bold);
    EXPECT_EQ(cell.defaultFg, c.defaultFg);
  }
}

TEST(SnapshotParser, AttributesCarryOverLineEndsButNotIntoUnwrittenCells) {
  // tmux writes the SGR codes only where they change, across rows too, and
  // leaves out the cells at the end of a row that were never written.
  PaneSnapshot screen = PaneSnapshot::parse("\033[5;36mA\nB\n", 1, 1, true);
  EXPECT_EQ(screen.cell(2, 1).glyph, "B");
  EXPECT_EQ(screen.cell(2, 1).fg, 3);
  EXPECT_TRUE(screen.cell(2, 1).blink);
  // A cell beside the text of row 1, the end of row 2, a row with no text, and the last cell of
  // the screen: the blinking cyan still switched on at the end of the capture must reach none of
  // them.
  for (auto [row, column] : {std::pair{1, 2}, {2, 80}, {3, 1}, {25, 80}}) {
    const PaneCell& blank = screen.cell(row, column);
    EXPECT_TRUE(blank.blank()) << row << "," << column;
    EXPECT_TRUE(blank.defaultFg && blank.defaultBg && !blank.blink) << row << "," << column;
  }
}

TEST(SnapshotParser, OneCellPerCharacterWhateverItsBytes) {
  // Columns count characters: the "r" of "rité" is at column 6, though the two-byte "é" before it
  // makes it the seventh byte. The second row writes its accent as a separate code point, which
  // must not take a cell, so "x" is at column 2.
  PaneSnapshot screen = PaneSnapshot::parse("Dextérité\033[35mà\ne\xcc\x81x\n", 1, 1, true);
  EXPECT_EQ(screen.cell(1, 5).glyph, "é");
  EXPECT_EQ(screen.cell(1, 9).glyph, "é");
  EXPECT_EQ(screen.cell(1, 10).glyph, "à");
  EXPECT_EQ(screen.cell(1, 10).fg, 5);
  EXPECT_EQ(screen.cell(1, 11).glyph, " ");
  EXPECT_EQ(splitGlyphs(screen.rowText(1)).size(), 80u);
  EXPECT_EQ(screen.rowTextTrimmed(1), "Dextéritéà");
  EXPECT_EQ(screen.find("rité"), (std::pair{1, 6}));
  // A combining accent belongs to the character before it.
  EXPECT_EQ(screen.cell(2, 1).glyph, "e\xcc\x81");
  EXPECT_EQ(screen.cell(2, 2).glyph, "x");
  EXPECT_EQ(screen.text(), "Dextéritéà\ne\xcc\x81x");
}

TEST(SnapshotParser, TextBeyondTheScreenIsDropped) {
  // Five characters too many on row 1 and one row too many below. The surplus must be cut, not
  // wrapped: a wrapped row 1 would push "row25" off row 25.
  std::string capture = std::string(85, 'x') + "\n";
  for (int row = 2; row <= 26; ++row) capture += "row" + std::to_string(row) + "\n";
  PaneSnapshot screen = PaneSnapshot::parse(capture, 1, 1, true);
  EXPECT_EQ(screen.rowText(1), std::string(80, 'x'));
  EXPECT_EQ(screen.rowTextTrimmed(25), "row25");
  EXPECT_FALSE(screen.contains("row26"));
  EXPECT_THROW(screen.cell(26, 1), std::out_of_range);
  EXPECT_THROW(screen.cell(1, 81), std::out_of_range);
}

// ---------------------------------------------------------------------------
// Golden screens (no tmux needed)

// The title and first prompt as the console should draw them, the cursor
// after the prompt.
PaneSnapshot titleScreen() {
  // The last text has a blank after it in the same light blue, at column 10, which puts the cursor
  // at column 11. That coloured blank lets the tests tell a trailing blank whose colour is checked
  // from one whose colour is not.
  return PaneSnapshot::parse(
      "\033[5;36mQuelmar v1.4\033[0m\n"
      "\033[5;90mPrograme de Tobrel\033[0m\n"
      "\033[94mDextérité \033[0m\n",
      3, 11, true);
}

// A colour line gives one character per cell, 0 to 9 and then letters from A for 10, with 16 added
// for blinking. Blinking cyan is 3 + 16 = 19, written J; blinking dark grey is 8 + 16 = 24,
// written O. Row 3 has ten codes for nine letters, the tenth checking the trailing blank.
constexpr const char* kTitleGolden =
    "# the title\n"
    "cursor 3 11 on\n"
    "01 Quelmar v1.4\n"
    "   JJJJJJJJJJJJ\n"
    "02 Programe de Tobrel\n"
    "   OOOOOOOOOOOOOOOOOO\n"
    "03 Dextérité\n"
    "   9999999999\n";

TEST(GoldenScreen, ReportsTheFirstDifferingCell) {
  struct Case {
    const char* what;
    std::string golden;
    std::string difference;  // its beginning; empty when the screen matches
  };
  // Both rows match the screen, so a case that adds a wrong row 1 can differ only there.
  const std::string rows2and3 =
      "02 Programe de Tobrel\n   OOOOOOOOOOOOOOOOOO\n03 Dextérité\n   9999999999\n";
  // A row without a colour line has its text checked alone, so the expected side of such a message
  // names no colour while the found side does. In "a shorter row" the blank at column 8 agrees
  // with the screen and the first difference is the "v" at column 9. Without a cursor line the
  // cursor may be anywhere.
  const Case cases[] = {
      {"the same screen", kTitleGolden, ""},
      {"another character", "01 Quelmar v1.5\n" + rows2and3,
       "row 1, column 12: expected \"5\", found \"4\" in colour 19 (cyan, blinking)"},
      {"steady where it blinks", "01 Quelmar v1.4\n   3\n" + rows2and3,
       "row 1, column 1: expected \"Q\" in colour 3 (cyan), found \"Q\" in colour 19"},
      {"another colour", "01 Quelmar v1.4\n   JJJJJJJJJJJJ\n02 Programe de Tobrel\n"
                         "   OOOOOOOOOOOOOOOOOO\n03 Dextérité\n   999A\n",
       "row 3, column 4: expected \"t\" in colour 10 (light green), found \"t\" in colour 9"},
      {"the colour of a trailing blank", "01 Quelmar v1.4\n02 Programe de Tobrel\n"
                                         "03 Dextérité\n   .........7\n",
       "row 3, column 10: expected \" \" in colour 7 (light grey), found \" \" in colour 9"},
      {"text on a row left out", "01 Quelmar v1.4\n03 Dextérité\n",
       "row 2, column 1: expected a blank row, found \"P\""},
      {"rows left out, others any", "others any\n01 Quelmar v1.4\n", ""},
      {"a shorter row must end in blanks", "01 Quelmar\n" + rows2and3,
       "row 1, column 9: expected \" \", found \"v\" in colour 19"},
      {"a row with < checks only what it gives", "01<Quelmar\n" + rows2and3, ""},
      {"dots and blanks leave colours unchecked", "01 Quelmar v1.4\n   .. . \n" + rows2and3, ""},
      {"the cursor elsewhere", "cursor 3 10\n01 Quelmar v1.4\n" + rows2and3,
       "cursor: expected row 3, column 10, found row 3, column 11, shown"},
      {"the cursor hidden", "cursor 3 11 off\n01 Quelmar v1.4\n" + rows2and3,
       "cursor: expected row 3, column 11, hidden, found row 3, column 11, shown"},
      {"the cursor anywhere", "01 Quelmar v1.4\n" + rows2and3, ""},
  };
  PaneSnapshot screen = titleScreen();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<std::string> difference = Golden::parse(c.golden).firstDifference(screen);
    if (c.difference.empty()) {
      // The message after the check is evaluated only when the check fails, thus when there is a
      // difference to dereference.
      EXPECT_FALSE(difference) << *difference;
    } else {
      ASSERT_TRUE(difference);
      EXPECT_TRUE(difference->starts_with(c.difference)) << *difference;
    }
  }
}

TEST(GoldenScreen, ABackgroundOtherThanBlackFailsAColourCheck) {
  // Code 94 is PC colour 9 and code 44 is PC background 1. The text alone agrees; once a colour
  // line is given, the right foreground is not enough, because the background has to be black too.
  PaneSnapshot screen = PaneSnapshot::parse("\033[94;44mX\n", 1, 2, true);
  EXPECT_FALSE(Golden::parse("01 X\n").firstDifference(screen));
  std::optional<std::string> difference = Golden::parse("01 X\n   9\n").firstDifference(screen);
  ASSERT_TRUE(difference);
  EXPECT_TRUE(difference->starts_with("row 1, column 1: expected \"X\" in colour 9")) << *difference;
  EXPECT_NE(difference->find("on blue"), std::string::npos) << *difference;
}

TEST(GoldenScreen, ADumpReadsBackAsAGoldenOfTheSameScreen) {
  PaneSnapshot screen = titleScreen();
  Golden dumped = Golden::parse(screen.dump(), "dump");
  EXPECT_TRUE(matchesGolden(screen, dumped));
  EXPECT_FALSE(Golden::parse(kTitleGolden).firstDifference(screen));

  // Only the blinking of the "m" in "Programe" is switched off, its base colour left alone. The
  // difference shows that the dump recorded blinking and not just the colour.
  PaneSnapshot changed = screen;
  changed.cell(2, 7).blink = false;
  std::optional<std::string> difference = dumped.firstDifference(changed);
  ASSERT_TRUE(difference);
  EXPECT_TRUE(difference->starts_with("row 2, column 7:")) << *difference;
}

TEST(GoldenScreen, TheTopLeftOfAScreenAndNothingBesideIt) {
  // The whole screen: "AB" in light blue over "CD", the cursor after "C".
  const PaneSnapshot full = PaneSnapshot::parse("\033[94mAB\nCD\n", 2, 2, true);
  struct Case {
    const char* what;
    std::string capture;
    int cursorColumn;
    std::string difference;  // its beginning; empty when it shows the top left
  };
  // With 2 rows and 1 column asked for, the shown screen must have "A" over "C" and blanks
  // elsewhere, even where the whole screen has "B" and "D". The cursor is compared as well,
  // although its column 2 lies outside the part.
  const Case cases[] = {
      {"its first column", "\033[94mA\nC\n", 2, ""},
      {"a character of the part missing", "\033[94mA\n\n", 2,
       "row 2, column 1 shows \" \" instead of \"C\""},
      {"a character beside the part", "\033[94mAB\nC\n", 2, "row 1, column 2 should be blank"},
      {"another colour", "\033[92mA\nC\n", 2, "row 1, column 1 has colour 10 instead of 9"},
      {"the cursor elsewhere", "\033[94mA\nC\n", 1, "the cursor is at 2,1 instead of 2,2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PaneSnapshot shown = PaneSnapshot::parse(c.capture, 2, c.cursorColumn, true);
    std::optional<std::string> difference = topLeftDifference(shown, full, 2, 1);
    if (c.difference.empty()) {
      EXPECT_FALSE(difference) << *difference;
    } else {
      ASSERT_TRUE(difference);
      EXPECT_TRUE(difference->starts_with(c.difference)) << *difference;
    }
  }
  // At full size no cell lies beside the part, so a screen with text must be the top left of
  // itself.
  EXPECT_FALSE(topLeftDifference(full, full, kRows, kColumns));
}

// QUELMAR_UPDATE_GOLDENS=1 writes a golden again from the screen: its
// comments, cursor visibility, "others" line and the way each row is listed
// kept; a golden already right comes back as it was.
TEST(GoldenScreen, AGoldenWrittenAgainFromTheScreenKeepsItsForm) {
  const PaneSnapshot screen = titleScreen();
  // The tenth 9 of row 3 survives because the golden already checked that blank; compare the nine
  // codes row 3 gets below, where it is newly added.
  EXPECT_EQ(golden_update::rewritten(Golden::parse(kTitleGolden), screen), kTitleGolden);

  // Each line tries one rule of the rewriting. The dot in row 1 stands at the eighth cell, the
  // blank between the words, and stays. Row 2 has four codes for eight checked characters, and the
  // missing four are filled from the screen. Row 3 is not listed and the others must be blank, so
  // it is added.
  const std::string before =
      "# the title, before\n"
      "cursor 2 1 any\n"
      "01 Quelmor v1.3\n"
      "   JJJJJJJ.JJJJ\n"
      "# the author\n"
      "02<Programe\n"
      "   OOOO\n";
  const std::string after =
      "# the title, before\n"
      "cursor 3 11 any\n"
      "01 Quelmar v1.4\n"
      "   JJJJJJJ.JJJJ\n"
      "# the author\n"
      "02<Programe\n"
      "   OOOOOOOO\n"
      "03 Dextérité\n"
      "   999999999\n";
  const std::string written = golden_update::rewritten(Golden::parse(before), screen);
  EXPECT_EQ(written, after);
  // Keeping the form is not enough: the rewritten text must also match the screen it was written
  // from.
  EXPECT_FALSE(Golden::parse(written).firstDifference(screen));

  // With the others unchecked, a row newly shown is not added; a row listed
  // that is now blank is listed blank; a hidden cursor is said.
  PaneSnapshot hidden = PaneSnapshot::parse("\033[94mx\033[0m\n", 1, 2, false);
  EXPECT_EQ(golden_update::rewritten(Golden::parse("cursor 1 1 on\nothers any\n02 old\n"), hidden),
            "cursor 1 2 off\nothers any\n02\n");
}

// The malformed samples both readers of golden screens refuse
// (fixtures/malformed.cases): name and text of each.
std::vector<std::pair<std::string, std::string>> malformedCases() {
  // A file that cannot be opened gives an empty list, which the test using it turns into a
  // failure.
  std::ifstream in(std::string(QUELMAR_FIXTURES) + "/malformed.cases");
  std::vector<std::pair<std::string, std::string>> cases;
  for (std::string line; std::getline(in, line);) {
    // "== name" opens a case and the lines up to the next such line are its text, each with its
    // newline put back. Lines before the first "== " are skipped.
    if (line.starts_with("== ")) {
      cases.emplace_back(line.substr(3), "");
    } else if (!cases.empty()) {
      cases.back().second += line + "\n";
    }
  }
  return cases;
}

TEST(GoldenScreen, MalformedFilesAreRefusedWithTheirLine) {
  const auto cases = malformedCases();
  ASSERT_FALSE(cases.empty()) << "no cases in fixtures/malformed.cases";
  for (const auto& [what, text] : cases) {
    SCOPED_TRACE(what);
    try {
      Golden::parse("# first line\n" + text, "bad.screen");
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& error) {
      EXPECT_TRUE(std::string(error.what()).starts_with("bad.screen:2:") ||
                  std::string(error.what()).starts_with("bad.screen:3:"))
          << error.what();
    }
  }
}

// Every golden screen of the fixtures reads without an error.
TEST(GoldenScreen, EveryFixtureReads) {
  int read = 0;
  for (const auto& entry : std::filesystem::directory_iterator(QUELMAR_FIXTURES)) {
    if (entry.path().extension() != ".screen") continue;
    SCOPED_TRACE(entry.path().filename().string());
    EXPECT_NO_THROW(Golden::load(entry.path().string()));
    ++read;
  }
  // Without this count a fixtures directory holding no .screen file would let the test pass with
  // nothing read.
  EXPECT_GT(read, 0);
}

// ---------------------------------------------------------------------------
// Sessions in tmux

TEST(TmuxSession, PaneIsAnEightyByTwentyFiveUtf8Terminal) {
  // stty size prints the rows before the columns, so the second line must read "25 80". Both
  // terminal names are accepted on the first line.
  TmuxSession session({"sh", "-c", "printf '%s|%s\\n' \"$TERM\" \"$LANG\"; stty size"});
  ASSERT_EQ(session.waitForExit(), 0);
  PaneSnapshot screen = session.screen();
  EXPECT_TRUE(screen.rowTextTrimmed(1) == "tmux-256color|C.UTF-8" ||
              screen.rowTextTrimmed(1) == "screen|C.UTF-8")
      << screen.dump();
  EXPECT_EQ(screen.rowTextTrimmed(2), "25 80");
}

// The picture of selftest_colours.screen: the digits 0 to F, each drawn in
// the PC colour it names, first with SGR 30-37 / 90-97, then with 38;5;N.
std::string colourPictureCommand() {
  std::string row1;
  std::string row2;
  // Walks the PC colours in order and looks up the ANSI number of each: PC 1 is ANSI 4 and so code
  // 34, PC 9 is ANSI 12 and so code 94. The backslashes are doubled because the escapes are
  // decoded by the shell's printf and not by the C++ compiler.
  for (int pc = 0; pc < 16; ++pc) {
    int ansi = -1;
    for (AnsiColor c : kAnsiToPc)
      if (c.pc == pc) ansi = c.ansi;
    char digit = colorCode(pc);
    int basic = ansi < 8 ? 30 + ansi : 90 + ansi - 8;
    row1 += "\\033[" + std::to_string(basic) + "m" + digit;
    row2 += "\\033[38;5;" + std::to_string(ansi) + "m" + digit;
  }
  // The picture is printf's format inside single quotes, so an added text must hold no single
  // quote and no bare percent sign. The last sequence moves the cursor to row 7, column 5, away
  // from the text.
  return "printf '" + row1 + "\\033[0m\\n" + row2 +
         "\\033[0m\\n"
         "\\033[5;36mQuelmar v1.4\\033[0m \\033[5;90mTobrel\\033[0m\\n"
         "\\033[94mDextérité \\033[0m\\n"
         "\\033[7;5H'";
}

TEST(TmuxSession, ColoursBlinkingAndAccentsAsTmuxShowsThem) {
  TmuxSession session = TmuxSession::shell(colourPictureCommand());
  ASSERT_TRUE(session.waitForGolden(Golden::fixture("selftest_colours.screen")));
  const PaneSnapshot& screen = session.lastScreen();
  // "Quelmar v1.4" fills columns 1 to 12 of row 3. Column 13 is the blank written after the reset,
  // which must not blink, and column 14 is the "T" of the second coloured text.
  EXPECT_TRUE(screen.cell(3, 1).blink);
  EXPECT_EQ(screen.cell(3, 1).fg, 3);
  EXPECT_FALSE(screen.cell(3, 13).blink);
  EXPECT_EQ(screen.cell(3, 14).fg, 8);
  EXPECT_TRUE(screen.cell(3, 14).blink);
  EXPECT_EQ(screen.cell(4, 5).glyph, "é");
  EXPECT_EQ(screen.cell(4, 10).fg, 9) << "the trailing blank of a row keeps its colour";
}

TEST(TmuxSession, CursorPlaceAndVisibility) {
  struct Case {
    const char* what;
    std::string command;
    int row;
    int column;
    bool visible;
  };
  // In the last case printf pads a zero to 80 digits, which fills row 1 exactly. The terminal puts
  // off the wrap until another character comes, so the cursor is reported at column 81 of row 1
  // and not at row 2, column 1.
  const Case cases[] = {
      {"after a character placed at row 3, column 10", "printf '\\033[3;10Hx'", 3, 11, true},
      {"hidden", "printf '\\033[?25l\\033[5;1H'", 5, 1, false},
      {"hidden then shown again", "printf '\\033[?25l\\033[?25h\\033[25;80H'", 25, 80, true},
      {"past column 80 while the wrap is held back", "printf '%080d' 0", 1, 81, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TmuxSession session = TmuxSession::shell(c.command);
    // The command has ended before the screen is taken, so no half of its escape sequence can
    // still be on its way from the program.
    ASSERT_EQ(session.waitForExit(), 0);
    PaneSnapshot screen = session.screen();
    EXPECT_EQ(screen.cursorRow(), c.row);
    EXPECT_EQ(screen.cursorColumn(), c.column);
    EXPECT_EQ(screen.cursorVisible(), c.visible);
  }
}

std::string hex(const std::string& bytes) {
  std::string text;
  // Room for two digits, the blank and the closing zero. Reading the bytes as unsigned char keeps
  // 0xc3 from being widened to ffffffc3, which would not fit.
  char buffer[4];
  for (unsigned char byte : bytes) {
    std::snprintf(buffer, sizeof buffer, "%02x ", byte);
    text += buffer;
  }
  return text;
}

TEST(TmuxSession, KeysReachTheProgramAsTheseBytes) {
  // What the console's key decoder gets from the keys the tests press; the
  // literal texts check that tmux's own command syntax (";", "-", braces)
  // does not get in the way.
  struct Press {
    std::string key;   // a tmux key name, or the text itself when literal
    bool literal;
    std::string bytes;
  };
  const std::vector<Press> presses = {
      {"Enter", false, "\r"},        {"Escape", false, "\033"},       {"C-c", false, "\003"},
      {"BSpace", false, "\177"},     {"Tab", false, "\t"},            {"Left", false, "\033[D"},
      {"Right", false, "\033[C"},    {"Up", false, "\033[A"},         {"Down", false, "\033[B"},
      {"Home", false, "\033[1~"},    {"End", false, "\033[4~"},       {"IC", false, "\033[2~"},
      {"DC", false, "\033[3~"},      {"F1", false, "\033OP"},         {"F10", false, "\033[21~"},
      {"C-Left", false, "\033[1;5D"}, {"M-x", false, "\033x"},
      {"12;", true, "12;"},          {"-5", true, "-5"},              {";", true, ";"},
      {"{ }", true, "{ }"},          {"Dextérité", true, "Dextérité"},
  };
  std::string expected;
  for (const Press& p : presses) expected += p.bytes;

  // In raw mode C-c arrives as the byte 3 instead of raising a signal, and Enter stays a carriage
  // return. head ends once it has read the expected number of bytes, so the exit of the command
  // shows that enough of them arrived.
  TmuxSession session({"sh", "-c",
                       "stty raw -echo; printf ready; head -c " + std::to_string(expected.size()) +
                           " > keys.bin"});
  // "ready" is printed after stty has run; keys sent sooner could still meet the terminal's
  // ordinary line editing.
  ASSERT_TRUE(session.waitForText("ready"));
  for (const Press& p : presses) {
    if (p.literal)
      session.sendText(p.key);
    else
      session.sendKey(p.key);
  }
  EXPECT_EQ(session.waitForExit(), 0) << "fewer bytes than pressed";
  std::ifstream in(session.directory() / "keys.bin", std::ios::binary);
  std::string received((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  std::size_t offset = 0;
  for (const Press& p : presses) {
    // substr throws when its start lies beyond the end, so the offset is held to the size: after a
    // short read the remaining keys are still reported, with nothing received. The offset moves by
    // the expected lengths, so one key of a wrong length also shifts what the later ones are
    // compared with.
    std::string got = received.substr(std::min(offset, received.size()), p.bytes.size());
    EXPECT_EQ(hex(got), hex(p.bytes)) << (p.literal ? "text " : "key ") << p.key;
    offset += p.bytes.size();
  }
}

TEST(TmuxSession, ExitStatusOfTheCommand) {
  struct Case {
    const char* what;
    std::vector<std::string> argv;
    int status;
  };
  // A death by signal is reported the way shells do it, as 128 plus the signal number: 128 + 15 =
  // 143 for SIGTERM.
  const Case cases[] = {
      {"success", {"true"}, 0},
      {"a status of its own", {"sh", "-c", "exit 7"}, 7},
      {"killed by SIGTERM", {"sh", "-c", "kill -TERM $$"}, 128 + SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TmuxSession session(c.argv);
    EXPECT_EQ(session.waitForExit(), c.status);
  }
  // A shell line that exits ends only itself, not the script around it.
  TmuxSession exiting = TmuxSession::shell("exit 3");
  EXPECT_EQ(exiting.waitForExit(), 3);
}

TEST(TmuxSession, AStillRunningCommandHasNoStatus) {
  TmuxSession session({"sleep", "30"});
  // The command outlasts both questions: asking at once and waiting a little must give the same
  // empty answer, not a status of 0.
  EXPECT_EQ(session.exitStatus(), std::nullopt);
  EXPECT_EQ(session.waitForExit(100ms), std::nullopt);
}

TEST(TmuxSession, CtrlCReachesTheCommandWithItsDefaultAction) {
  // exec puts sleep in the place of the shell, so the signal ends the command itself and its
  // status is 128 + 2 = 130. Waiting for "go" makes sure the line has begun before the key is
  // sent.
  TmuxSession session = TmuxSession::shell("printf go; exec sleep 30");
  ASSERT_TRUE(session.waitForText("go"));
  session.sendKey("C-c");
  EXPECT_EQ(session.waitForExit(), 128 + SIGINT);
}

TEST(TmuxSession, FilesEnvironmentAndRedirections) {
  // The apostrophe in the value would break a script that put it unescaped between single quotes.
  // The file is opened by its bare name, so the command must run in the directory where the
  // session places its files.
  TmuxSession session = TmuxSession::shell(
      "tr a-z A-Z < message.txt; printf '%s\\n' \"$GREETING\"",
      {.environment = {{"GREETING", "salut l'ami"}}, .files = {{"message.txt", "bonjour\n"}}});
  ASSERT_EQ(session.waitForExit(), 0);
  PaneSnapshot screen = session.screen();
  EXPECT_EQ(screen.rowTextTrimmed(1), "BONJOUR");
  EXPECT_EQ(screen.rowTextTrimmed(2), "salut l'ami");
}

TEST(TmuxSession, TerminalModesAreRecordedAroundTheCommand) {
  TmuxSession untouched({"true"});
  ASSERT_EQ(untouched.waitForExit(), 0);
  // Checked first because two missing values would also compare equal below.
  ASSERT_TRUE(untouched.sttyBefore());
  EXPECT_FALSE(untouched.sttyBefore()->empty());
  EXPECT_EQ(untouched.sttyBefore(), untouched.sttyAfter());

  TmuxSession raw({"stty", "raw", "-echo"});
  ASSERT_EQ(raw.waitForExit(), 0);
  ASSERT_TRUE(raw.sttyBefore() && raw.sttyAfter());
  // Both sessions must start from the same modes; otherwise the difference on the next line could
  // come from the start and not from stty.
  EXPECT_EQ(raw.sttyBefore(), untouched.sttyBefore());
  EXPECT_NE(raw.sttyBefore(), raw.sttyAfter());
}

TEST(TmuxSession, WaitsGiveUpAtTheirDeadlineShowingTheScreen) {
  TmuxSession session = TmuxSession::shell("printf Quelmar");
  ASSERT_TRUE(session.waitForText("Quelmar"));
  EXPECT_TRUE(session.waitForRow(1, "Quelmar"));

  auto start = std::chrono::steady_clock::now();
  ::testing::AssertionResult absent = session.waitForText("absent", 300ms);
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(absent);
  // The lower bound catches a wait that gives up early. The upper one is ten times the deadline,
  // so a slow machine does not fail the test.
  EXPECT_GE(waited, 300ms);
  EXPECT_LT(waited, 3000ms);
  // The failure message must carry the screen in its dump form, where a row begins with its
  // two-digit number.
  EXPECT_NE(std::string(absent.message()).find("01 Quelmar"), std::string::npos)
      << absent.message();

  EXPECT_FALSE(session.waitForRow(1, "Quel", 100ms)) << "a row must match whole";
  EXPECT_FALSE(session.waitForCursor(2, 1, 100ms));
  ::testing::AssertionResult golden = session.waitForGolden(Golden::parse("01 Quelmor\n"), 100ms);
  EXPECT_FALSE(golden);
  // "Quelmor" and "Quelmar" part at their sixth letter, so the message of a wait for a golden is
  // that of its first difference.
  EXPECT_TRUE(std::string(golden.message()).starts_with("row 1, column 6:")) << golden.message();
}

TEST(TmuxSession, SessionsSideBySideKeepToThemselves) {
  TmuxSession first({"printf", "one"});
  TmuxSession second({"printf", "two"});
  // A tmux socket belongs to one server, so different sockets mean that the two sessions share no
  // server.
  EXPECT_NE(first.socket(), second.socket());
  ASSERT_TRUE(first.waitForRow(1, "one"));
  ASSERT_TRUE(second.waitForRow(1, "two"));
  first.sendText("x");
  EXPECT_TRUE(second.waitForRow(1, "two"));
}

TEST(TmuxSession, TheWindowTakesTheSizeItIsGivenAndWaitsCompareWholeSnapshots) {
  // The sleep keeps the command alive through both changes of size.
  TmuxSession session({"sh", "-c", "printf 'ab\\ncd'; exec sleep 30"});
  ASSERT_TRUE(session.waitForRow(2, "cd"));
  const PaneSnapshot before = session.screen();
  EXPECT_TRUE(session.waitForSnapshot(before, "the same screen"));
  PaneSnapshot other = before;
  // One character changed in a copy, the rest equal: the wait must compare cells and not settle
  // for a similar screen.
  other.cell(1, 1).glyph = "x";
  EXPECT_FALSE(session.waitForSnapshot(other, "a changed cell", 100ms));

  // The width comes first here, as in "60x20", while cells and the part given to waitForTopLeft()
  // are named row first.
  session.resizeWindow(60, 20);
  EXPECT_EQ(session.paneSize(), "60x20");
  EXPECT_TRUE(session.waitForTopLeft(before, 2, 2, "the top left after the resize"));
  session.resizeWindow(80, 25);
  EXPECT_EQ(session.paneSize(), "80x25");
}

// The path of a program on PATH, as /proc shows the executable it runs.
std::filesystem::path onPath(const std::string& name) {
  std::istringstream dirs(getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::filesystem::path path = std::filesystem::path(dir) / name;
    // /proc names the executable with its links resolved, so a program reached through a link,
    // such as a linked /bin, would not match by its path on PATH.
    if (access(path.c_str(), X_OK) == 0) return std::filesystem::canonical(path);
  }
  throw std::runtime_error(name + " is not on PATH");
}

// ---------------------------------------------------------------------------
// Processes seen from the outside

TEST(Processes, TheRunnerGivesTheStatusAndTheOutputOfAProgram) {
  // The process id in the name keeps test runs going on at the same time from sharing the file.
  const std::string input = (std::filesystem::temp_directory_path() /
                             ("quelmar-selftest-" + std::to_string(getpid()))).string();
  std::ofstream(input, std::ios::binary) << "from the file\n";
  struct Case {
    const char* what;
    std::vector<std::string> argv;
    RunOptions options;
    // Empty when the program was stopped at its deadline and so has no status of its own.
    std::optional<int> status;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {"output and errors apart", {"sh", "-c", "printf out; printf err >&2; exit 7"}, {}, 7,
       "out", "err"},
      {"killed by a signal", {"sh", "-c", "kill -TERM $$"}, {}, 128 + SIGTERM, "", ""},
      {"standard input from a path", {"cat"}, {.input = input}, 0, "from the file\n", ""},
      {"standard input from /dev/null", {"cat"}, {}, 0, "", ""},
      {"output thrown away", {"sh", "-c", "echo out; echo err >&2"}, {.collect = false}, 0, "",
       ""},
      {"an environment of its own", {"sh", "-c", "printf %s \"$GREETING\""},
       {.environment = std::vector<std::string>{"GREETING=salut"}}, 0, "salut", ""},
      {"stopped at its deadline", {"sleep", "30"}, {.deadline = 200ms}, std::nullopt, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto start = std::chrono::steady_clock::now();
    const Finished finished = runProgram(c.argv, c.options);
    // A runner that missed the 200 ms deadline would sit out the 30 seconds of sleep and fail
    // here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_EQ(finished.status, c.status);
    EXPECT_EQ(finished.out, c.out);
    EXPECT_EQ(finished.err, c.err);
  }
  std::filesystem::remove(input);
  // A program that cannot be started is an error of the call, not a status such as the 127 a shell
  // would give.
  EXPECT_THROW(runProgram({"/nonexistent/program"}), std::runtime_error);
}

TEST(Processes, TheProgramIsFoundBelowThePaneAndItsKeyWaitToldFromOtherSleeps) {
  // Two shells deep below the pane's script, in a sleep that is no key wait.
  TmuxSession sleeping = TmuxSession::shell("sh -c 'sleep 30; true'");
  std::optional<pid_t> sleeper;
  ASSERT_TRUE(sleeping.waitFor(
      [&](const PaneSnapshot&) {
        sleeper = findDescendant(sleeping.panePid(), onPath("sleep"));
        // The process may be gone between being found and being asked about; value_or then gives a
        // state that is not 'S' and the wait goes on. 'S' is the letter /proc gives a process in
        // an interruptible sleep.
        return sleeper.has_value() && processInfo(*sleeper).value_or(ProcessInfo{}).state == 'S';
      },
      "the sleep below the pane"));
  // Its state alone looks like that of a program waiting for keys, so waitsForKeys() has to look
  // at more than the state.
  EXPECT_FALSE(waitsForKeys(*sleeper));
  EXPECT_FALSE(findProgram(sleeping));
  ASSERT_TRUE(processInfo(*sleeper));
  EXPECT_NE(processInfo(*sleeper)->parent, sleeping.panePid());
  // No process has the id -1, so there is nothing to report.
  EXPECT_FALSE(processInfo(-1));

  // A read of the terminal is no key wait either: the program waits in poll.
  TmuxSession reading({"cat"});
  std::optional<pid_t> cat;
  ASSERT_TRUE(reading.waitFor(
      [&](const PaneSnapshot&) {
        cat = findDescendant(reading.panePid(), onPath("cat"));
        return cat && processInfo(*cat).value_or(ProcessInfo{}).state == 'S';
      },
      "cat reading"));
  EXPECT_FALSE(waitsForKeys(*cat));

  // The positive case after the two negative ones: the real program, once found and waiting, must
  // be told as waiting for keys, and its terminal must be that of the pane.
  TmuxSession quelmar({quelmarBinary()});
  Program program;
  ASSERT_TRUE(waitForProgram(quelmar, program));
  EXPECT_TRUE(waitsForKeys(program.pid));
  EXPECT_EQ(program.tty, quelmar.paneTty());
}

TEST(Processes, ATerminalOfAnotherProcessIsReadAndWrittenFromOutside) {
  TmuxSession session({"sleep", "30"});
  const std::string tty = session.paneTty();
  EXPECT_TRUE(tty.starts_with("/dev/")) << tty;
  // sleep leaves the modes alone, so those read now from outside must equal those recorded before
  // the command.
  EXPECT_EQ(sttyOf(tty), session.sttyBefore());
  writeTo(tty, "written from outside");
  EXPECT_TRUE(session.waitForRow(1, "written from outside"));
  // /dev/null can be opened but is no terminal and has no modes to read.
  EXPECT_THROW(sttyOf("/dev/null"), std::runtime_error);
  EXPECT_THROW(writeTo("/nonexistent/tty", "x"), std::runtime_error);
}

TEST(Processes, ATerminalLeftAsFoundOrNot) {
  struct Case {
    const char* what;
    std::string commandLine;
    bool asFound;
  };
  // The last three cases change the terminal's own state through escape sequences and leave the
  // stty modes as they were, so comparing the modes before and after would miss them.
  const Case cases[] = {
      {"untouched", "true", true},
      {"modes changed", "stty raw -echo", false},
      {"the cursor hidden", "printf '\\033[?25l'", false},
      {"the alternate screen on", "printf '\\033[?1049h'", false},
      {"automatic wrap off", "printf '\\033[?7l'", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The session's timeout is short, so the wait for the exit below is given a longer one of its
    // own.
    TmuxSession session = TmuxSession::shell(c.commandLine, {.timeout = 500ms});
    ASSERT_EQ(session.waitForExit(5000ms), 0);
    EXPECT_EQ(static_cast<bool>(leftAsFound(session)), c.asFound);
  }
}

// Whether a process still runs; a zombie no longer does. Without /proc only
// the process's existence can be asked.
bool running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  if (stat) {
    std::string line;
    std::getline(stat, line);
    // The name in parentheses may itself hold blanks or a ")", so the search goes from the end. In
    // "123 (sleep) S 1" the last ")" is at index 10 and the state letter two further, at 12.
    std::size_t name = line.rfind(')');
    return name != std::string::npos && name + 2 < line.size() && line[name + 2] != 'Z';
  }
  // /proc is there but has no entry for this pid, so the process is gone.
  if (std::filesystem::exists("/proc/self")) return false;
  // Signal 0 delivers nothing and just reports whether the process could be signalled.
  return kill(pid, 0) == 0;
}

TEST(TmuxSession, TeardownLeavesNothingBehind) {
  std::filesystem::path directory;
  pid_t sleeper = -1;
  {
    // A command that ignores the hang-up of its closing terminal.
    TmuxSession session({"sh", "-c", "trap '' HUP; echo $$; exec sleep 30"});
    ASSERT_TRUE(session.waitFor([](const PaneSnapshot& s) { return !s.rowTextTrimmed(1).empty(); },
                                "the pid"));
    // The shell prints its own pid and then becomes sleep through exec, which keeps both the pid
    // and the ignored hang-up. Closing the terminal will therefore not end this process; the
    // teardown has to.
    sleeper = std::stoi(session.lastScreen().rowTextTrimmed(1));
    directory = session.directory();
    ASSERT_TRUE(std::filesystem::exists(session.socket()));
    ASSERT_TRUE(running(sleeper));
  }
  // The directory must be gone as soon as the session's destructor returns, while the process
  // below is given up to two seconds to disappear.
  EXPECT_FALSE(std::filesystem::exists(directory));
  auto deadline = std::chrono::steady_clock::now() + 2s;
  while (running(sleeper) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(running(sleeper));
}

// The pseudo-terminal's answers: each question answered in the order it
// came, wherever the reads cut it, and only those the terminal answers.
TEST(PtyAnswerer, AnswersEachQuestionInOrderWhereverTheReadsCutIt) {
  // Two palette colours, the cursor colour, then ESC ] P, which gets no answer, and ESC [ c
  // directly behind it, which must still get its own.
  const std::string questions = "\x1b]4;0;?\a\x1b]4;15;?\a\x1b]12;?\a\x1b]P\x1b[c";
  const pty::Answers xterm = pty::xtermAnswers();
  const std::string all = "\x1b]4;0;" + (*xterm.colours)[0] + "\a\x1b]4;15;" +
                          (*xterm.colours)[15] + "\a\x1b]12;" + *xterm.cursor +
                          "\a\x1b[?62;22c";
  // Tries each place to cut, both ends included, where one of the two pieces is empty. A question
  // split between the calls is answered only if the answerer keeps its beginning from the first
  // call, and it must not be answered twice.
  for (std::size_t cut = 0; cut <= questions.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    pty::Answerer answerer(xterm);
    std::string got = answerer.answer(std::string_view(questions).substr(0, cut));
    got += answerer.answer(std::string_view(questions).substr(cut));
    EXPECT_EQ(got, all);
  }
  // Answers with no colours set still reply to ESC [ c, and the colour questions before it are
  // passed over in silence; noAnswers() leaves out that reply too.
  pty::Answerer attributesOnly(pty::Answers{});
  EXPECT_EQ(attributesOnly.answer(questions), "\x1b[?62;22c");
  pty::Answerer silent(pty::noAnswers());
  EXPECT_EQ(silent.answer(questions), "");
}

}  // namespace
}  // namespace e2e
