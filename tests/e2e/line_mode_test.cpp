// SPDX-License-Identifier: MIT
// The line mode as a player meets it in a terminal, on TERM dumb and asked
// for by --lignes: the terminal's own echo stands for a typed line however
// long, the break key shows "*Rupture*" right after the typed text, one key
// ends the run after it and after the end of the input, and the question
// shows again after a stop and a return.
#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <regex>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program_runs.h"
#include "creation/program_flow.h"

namespace e2e {
namespace {

// How the line mode is had.
struct LineModeStart {
  const char* name;
  std::string command;  // a shell command line
};

void PrintTo(const LineModeStart& c, std::ostream* os) { *os << c.name; }

class LineModeE2E : public ::testing::TestWithParam<LineModeStart> {};

const LineModeStart kStarts[] = {
    {"TermDumb", "TERM=dumb " + quelmar()},
    {"Lignes", "TERM=xterm-256color " + quelmar() + " --lignes"},
};

// The rows of the pane from the one that starts with `first`, trailing
// blanks trimmed; empty when no row does.
std::vector<std::string> rowsFrom(const PaneSnapshot& screen, const std::string& first) {
  std::vector<std::string> rows;
  for (int r = 1; r <= kRows; ++r) {
    const std::string row = screen.rowTextTrimmed(r);
    if (rows.empty() && row.rfind(first, 0) != 0) continue;
    rows.push_back(row);
  }
  return rows;
}

// Typed after its question, a line of 90 digits wraps on the terminal and
// on the program's 80 columns alike: it shows once, as the terminal echoed
// it, and the report of the rejected line follows it.
TEST_P(LineModeE2E, ALongAnswerShowsOnceAsTheTerminalEchoedIt) {
  TmuxSession session = TmuxSession::shell(GetParam().command, options());
  ASSERT_TRUE(waitForQuestion(session, "Dextérité "));
  const std::string digits(90, '7');
  session.typeLine(digits);
  ASSERT_TRUE(session.waitForText("Recommencer depuis le début"));
  ASSERT_TRUE(waitForQuestion(session, "Dextérité "));
  const std::vector<std::string> rows = rowsFrom(session.lastScreen(), "Dextérité 7");
  ASSERT_GE(rows.size(), 6u) << session.lastScreen().dump();
  EXPECT_EQ(rows[0], "Dextérité " + digits.substr(0, 70));
  EXPECT_EQ(rows[1], digits.substr(70));
  EXPECT_EQ(rows[2], "") << "the row passed over";
  EXPECT_EQ(rows[3], "Dépassement de capacité");
  EXPECT_EQ(rows[4], "Recommencer depuis le début");
  EXPECT_EQ(rows[5], "Dextérité");
  std::size_t sevens = 0;
  for (int r = 1; r <= kRows; ++r) {
    const std::string row = session.lastScreen().rowTextTrimmed(r);
    sevens += static_cast<std::size_t>(std::count(row.begin(), row.end(), '7'));
  }
  EXPECT_EQ(sevens, digits.size()) << session.lastScreen().dump();
  ASSERT_TRUE(endWithTheBreakKey(session, *findProgram(session)));
  EXPECT_EQ(session.waitForExit(), 0);
}

// Ctrl+C after "12", typed or sent from outside: "*Rupture*" right after
// it, no "^C" between (the terminal's echo of the key typed is erased, and
// nothing is erased for a signal sent); then one key, without Enter and not
// shown, ends the run (Ctrl+C typed twice too: the second is that key,
// and its echo, if the terminal showed one before the program took the
// first, is erased with the first's), and the terminal's modes are put
// back as they were found.
TEST_P(LineModeE2E, TheBreakKeyThenOneKeyEndsTheRun) {
  enum class Then { AKey, TheBreakKeyAgain };
  struct Case {
    const char* name;
    bool typed;
    Then then;
  };
  const Case cases[] = {
      {"Ctrl+C typed, then a key", true, Then::AKey},
      {"SIGINT sent, then a key", false, Then::AKey},
      {"Ctrl+C typed twice", true, Then::TheBreakKeyAgain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TmuxSession session = TmuxSession::shell(GetParam().command, options());
    Program program;
    ASSERT_TRUE(waitForQuestion(session, "Dextérité "));
    ASSERT_TRUE(waitForProgram(session, program));
    session.sendText("12");
    // The terminal's echo of 12 first: a Ctrl+C that comes with the 12 in one
    // read makes the kernel drop the line and its echo not yet written.
    ASSERT_TRUE(session.waitForText("Dextérité 12"));
    if (c.typed) {
      session.sendKey("C-c");
      if (c.then == Then::TheBreakKeyAgain) {
        // Before the program has answered the first, or in its pause; but
        // once the first has reached it: the kernel sends one signal for
        // presses it takes while the first is still pending, and the
        // program cannot tell two of those from one.
        ASSERT_TRUE(session.waitFor(
            [&](const PaneSnapshot& screen) {
              const std::uint64_t interrupt = 1u << (SIGINT - 1);
              return (screen.contains("Dextérité 12^C") || screen.contains("*Rupture*")) &&
                     (signalMask(program.pid, "ShdPnd") & interrupt) == 0 &&
                     (signalMask(program.pid, "SigPnd") & interrupt) == 0;
            },
            "the first Ctrl+C delivered"));
        session.sendKey("C-c");
      }
    } else {
      ASSERT_EQ(kill(program.pid, SIGINT), 0);
    }
    ASSERT_TRUE(session.waitForText("*Rupture*"));
    const auto at = session.lastScreen().find("*Rupture*");
    ASSERT_TRUE(at);
    EXPECT_EQ(session.lastScreen().rowTextTrimmed(at->first), "Dextérité 12*Rupture*");
    if (c.then == Then::AKey) {
      ASSERT_TRUE(pressAKeyAtTheEnd(session, program.pid));
    }
    EXPECT_EQ(session.waitForExit(kRunDeadline), 0) << "one key, without Enter";
    // The screen as it stands once the run has ended.
    EXPECT_TRUE(session.waitFor(
        [](const PaneSnapshot& screen) {
          const std::vector<std::string> rows = rowsFrom(screen, "Dextérité 12");
          return rows.size() >= 2 && rows[1] == "Appuyez sur une touche pour retourner au système";
        },
        "the key wait's row, the key not shown, no ^C after it"))
        << session.lastScreen().dump();
    EXPECT_TRUE(leftAsFound(session));
  }
}

// Keys that send escape codes, typed on the line: the terminal echoes them
// as text ("^[" for Esc), so they neither move its cursor over the rows
// already written nor reset it (Esc c, which Alt+c sends); the kernel's
// erase takes them off the line again. The line is read as it shows: "12^[[D3"
// is no number, not 13 as Left would have made it in the program's editor.
TEST_P(LineModeE2E, KeysThatSendCodesShowAsTextOnTheLine) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;  // after "12"
    const char* shown;              // the question's row then
    bool aNumber;                   // Enter then takes it, or asks again
  };
  const Case cases[] = {
      {"Up", {"Up", "3"}, "Dextérité 12^[[A3", false},
      {"Left", {"Left", "3"}, "Dextérité 12^[[D3", false},
      {"Alt+c", {"M-c", "3"}, "Dextérité 12^[c3", false},
      {"Esc", {"Escape", "3"}, "Dextérité 12^[3", false},
      {"Alt+c erased", {"M-c", "BSpace", "BSpace", "3"}, "Dextérité 123", true},
      // A character the code page lacks is read as it shows, not dropped.
      {"€", {"€", "0"}, "Dextérité 12€0", false},
      {"€ erased", {"€", "BSpace", "0"}, "Dextérité 120", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TmuxSession session = TmuxSession::shell(GetParam().command, options());
    Program program;
    ASSERT_TRUE(waitForQuestion(session, "Dextérité "));
    ASSERT_TRUE(waitForProgram(session, program));
    session.sendText("12");
    for (const std::string& key : c.keys) session.sendKey(key);
    ASSERT_TRUE(session.waitForText(c.shown)) << session.lastScreen().dump();
    const PaneSnapshot shown = session.lastScreen();
    EXPECT_TRUE(shown.contains(kVersionText)) << "the terminal was reset";
    const auto row = shown.find(c.shown);
    ASSERT_TRUE(row);
    EXPECT_EQ(shown.rowTextTrimmed(row->first - 1), "tal") << "a row above was written over";
    session.sendKey("Enter");
    EXPECT_TRUE(waitForQuestion(session, c.aNumber ? "Force " : "Dextérité "));
    EXPECT_EQ(session.lastScreen().contains("Recommencer depuis le début"), !c.aNumber)
        << session.lastScreen().dump();
    ASSERT_TRUE(endWithTheBreakKey(session, program.pid));
    EXPECT_EQ(session.waitForExit(), 0);
  }
}

// Ctrl+D after "12" hands the line over without its end, a second one ends
// the input: the report follows the echo on a row of its own, and one key
// still ends the run.
TEST_P(LineModeE2E, TheEndOfTheInputThenOneKeyEndsTheRun) {
  TmuxSession session = TmuxSession::shell(GetParam().command, options());
  Program program;
  ASSERT_TRUE(waitForQuestion(session, "Dextérité "));
  ASSERT_TRUE(waitForProgram(session, program));
  session.sendText("12");
  session.sendKey("C-d");
  ASSERT_TRUE(everyKeyRead(session, program));
  session.sendKey("C-d");
  ASSERT_TRUE(pressAKeyAtTheEnd(session, program.pid));
  EXPECT_EQ(session.waitForExit(kRunDeadline), 0);
  const std::vector<std::string> rows = rowsFrom(session.lastScreen(), "Dextérité 12");
  ASSERT_GE(rows.size(), 4u) << session.lastScreen().dump();
  EXPECT_EQ(rows[0], "Dextérité 12");
  EXPECT_TRUE(std::regex_match(rows[1], pastEndReport())) << rows[1];
  EXPECT_EQ(rows[2], "");
  EXPECT_EQ(rows[3], "Appuyez sur une touche pour retourner au système");
  EXPECT_TRUE(leftAsFound(session));
}

// Stopped and continued while a question waits: the question shows again
// on a row of its own, and its answer is taken there.
TEST_P(LineModeE2E, TheQuestionShowsAgainAfterAStop) {
  TmuxSession session = TmuxSession::shell(GetParam().command, options());
  Program program;
  ASSERT_TRUE(waitForQuestion(session, "Dextérité "));
  ASSERT_TRUE(waitForProgram(session, program));
  session.typeLine("10");
  ASSERT_TRUE(waitForQuestion(session, "Force "));
  ASSERT_EQ(kill(program.pid, SIGTSTP), 0);
  ASSERT_TRUE(session.waitFor(
      [&](const PaneSnapshot&) {
        std::optional<ProcessInfo> info = processInfo(program.pid);
        return info && info->state == 'T';
      },
      "the program stopped"));
  ASSERT_EQ(kill(program.pid, SIGCONT), 0);
  ASSERT_TRUE(session.waitFor(
      [](const PaneSnapshot& screen) {
        const std::vector<std::string> rows = rowsFrom(screen, "Dextérité 10");
        return rows.size() >= 3 && rows[1] == "Force" && rows[2] == "Force" &&
               screen.cursorColumn() == 7;
      },
      "the question once more on the row below"));
  session.typeLine("11");
  ASSERT_TRUE(waitForQuestion(session, "Endurance "));
  const std::vector<std::string> rows = rowsFrom(session.lastScreen(), "Dextérité 10");
  ASSERT_GE(rows.size(), 4u) << session.lastScreen().dump();
  EXPECT_EQ(rows[2], "Force 11");
  EXPECT_EQ(rows[3], "Endurance");
  ASSERT_TRUE(endWithTheBreakKey(session, program.pid));
  EXPECT_EQ(session.waitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(, LineModeE2E, ::testing::ValuesIn(kStarts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
