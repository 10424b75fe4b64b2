// SPDX-License-Identifier: MIT
// The program in the terminals players use, each as it really behaves: the
// keys st sends with its keypad mode off, a window smaller than the console,
// a terminal that cannot place its cursor.
#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "scenario.h"
#include "creation/program_flow.h"
#include "pane_snapshot.h"
#include "tmux_session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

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

// The program under `env` with these settings, held until keepRawOutput.
std::string underEnv(const std::string& settings) {
  return afterGo("env " + settings + " " + shellQuote(quelmarBinary()));
}

// Keeps the pane's raw output in the file "out", then lets the program start.
void keepRawOutput(TmuxSession& quelmar) {
  quelmar.tmux({"pipe-pane", "-o", "cat > " + shellQuote((quelmar.directory() / "out").string())});
  go(quelmar);
}

// The raw output once it holds `last`, the run's last text.
std::string rawOutput(TmuxSession& quelmar, std::string_view last) {
  std::string out;
  for (int tries = 0; tries < 250; ++tries) {
    std::ifstream file(quelmar.directory() / "out", std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(file), {});
    if (out.find(last) != std::string::npos) break;
    std::this_thread::sleep_for(20ms);
  }
  return out;
}

// The codes the program sends follow TERM: a pass that scrolls, with the
// typing cursor shown, in xterm's family and in the Linux console's and the
// VT100's; the screens read the same in all three.
TEST(TerminalsE2E, TheCodesSentFollowTheTermFamily) {
  struct Family {
    const char* term;
    std::vector<std::string> sent;     // codes that must be there
    std::vector<std::string> notSent;  // patterns that must not
  };
  const Family families[] = {
      // The palette asked; tmux reports no colour, so none is set or reset
      // (the palette's own tests answer as a terminal does). The Alt keys'
      // mode saved, set and put back.
      {"xterm-256color",
       {"\x1b[3 q", "\x1b[?25l", "\x1b[0 q", "\x1b]4;0;?\a", "\x1b]12;?\a\x1bP$q q\x1b\\\x1b[c",
        "\x1b[?1036s\x1b[?1036h", "\x1b[?1036r"},
       {R"(\x1b\]P)", R"(\x1b\]4;\d+;rgb)", R"(\x1b\]1(04|12))"}},
      // No blinking; the palette as in xterm's family, the Alt keys as found.
      {"rxvt-unicode-256color",
       {"\x1b]4;0;?\a"},
       {R"(\x1b\[[0-9;]*\b5m)", R"(\x1b\[[0-9;]*\b25m)", "1036", R"(\x1b\]4;\d+;rgb)"}},
      {"linux",
       {"\x1b[?2c", "\x1b[?25l", "\x1b[?0c\x1b[?25h", "\x1b]P600aaaa", "\x1b]R"},
       {R"(\x1b\[\d*S)", R"(\x1b\[\d* q)", R"(\x1b\]\d)", "1036"}},
      {"vt100",
       {"\x1b[1;24r"},
       {R"(\x1b\[\d*S)", R"(\x1b\[\d* q)", R"(\x1b\[\?25)", R"(\x1b\[[0-9;]*(3|9)\dm)",
        R"(\x1b\[[0-9;]*\b25m)", R"(\x1b\])", "1036"}},
  };
  std::optional<std::string> reference;
  for (const Family& f : families) {
    SCOPED_TRACE(f.term);
    TmuxSession quelmar = TmuxSession::shell(underEnv(std::string("TERM=") + f.term));
    keepRawOutput(quelmar);
    ASSERT_TRUE(play(quelmar, toLevelMenu(kTens, "1", "2")));
    ASSERT_TRUE(waitForQuestion(quelmar, kLevelQuestion));
    const std::string screen = quelmar.screen().text();
    if (!reference) reference = screen;
    EXPECT_EQ(screen, *reference);
    quelmar.typeLine("3");
    ASSERT_EQ(quelmar.waitForExit(), 0);
    const std::string out = rawOutput(quelmar, "quelmar@");
    ASSERT_NE(out.find("quelmar@"), std::string::npos) << "the pane's output was not seen";
    for (const std::string& code : f.sent) {
      EXPECT_NE(out.find(code), std::string::npos) << testing::PrintToString(code) << " not sent";
    }
    for (const std::string& pattern : f.notSent) {
      EXPECT_FALSE(std::regex_search(out, std::regex(pattern))) << pattern << " sent";
    }
  }
}

// Plain lines as the run goes, on TERM dumb and, asked for by --lignes, on
// a terminal that takes escape codes. The title and the first question
// show before the first answer, each question before its answer (each
// answer is typed once its question shows), the typed line is the
// terminal's own echo, and a whole pass ends with the sheet's rows; no
// escape code, backspace or lone carriage return reaches the terminal.
// (TERM empty or unset give the line mode as TERM dumb does:
// tests/unit/run_mode_test.cpp.)
struct LineModeCase {
  const char* name;
  std::string settings;   // for env
  std::string arguments;  // after the program's name
};

void PrintTo(const LineModeCase& c, std::ostream* os) { *os << c.name; }

class TerminalsE2ELineMode : public ::testing::TestWithParam<LineModeCase> {};

TEST_P(TerminalsE2ELineMode, QuestionsShowAndAPassEndsWithTheSheet) {
  TmuxSession quelmar = TmuxSession::shell(
      afterGo("env " + GetParam().settings + " " + shellQuote(quelmarBinary()) +
              GetParam().arguments));
  keepRawOutput(quelmar);

  ASSERT_TRUE(waitForQuestion(quelmar, kFirstPrompt));
  const PaneSnapshot first = quelmar.lastScreen();
  const auto title = first.find(kVersionText);
  ASSERT_TRUE(title) << first.dump();
  EXPECT_TRUE(first.contains("Programe de Tobrel"));
  EXPECT_LT(title->first, first.cursorRow());
  EXPECT_FALSE(first.contains("Force ")) << "nothing after the question before the answer";

  quelmar.typeLine("10");
  ASSERT_TRUE(waitForQuestion(quelmar, "Force "));
  EXPECT_TRUE(quelmar.lastScreen().contains("Dextérité 10"));
  const PaneSnapshot second = quelmar.lastScreen();
  ASSERT_TRUE(second.find("Dextérité 10"));
  EXPECT_EQ(second.cursorRow(), second.find("Dextérité 10")->first + 1)
      << "the answer's row is written once" << second.dump();

  Answers rest;
  for (int i = 1; i < 6; ++i) rest.emplace_back(kAttributePrompts[i], "10");
  rest.emplace_back(std::string(kRaceQuestion), "1");
  rest.emplace_back(std::string(kAdjustQuestion), "2");
  rest.emplace_back(std::string(kLevelQuestion), "2");
  ASSERT_TRUE(play(quelmar, rest));
  // The sheet's rows, then the final menu waiting for its answer.
  ASSERT_TRUE(quelmar.waitFor(
      [](const PaneSnapshot& screen) {
        return screen.contains("deplacement en course :") && screen.contains("Karma maximum :") &&
               screen.contains("1 quit 2 debut");
      },
      "the sheet's rows and the final menu"));
  quelmar.typeLine("1");
  ASSERT_TRUE(quelmar.waitForText("Merci d'avoir utilisé " + std::string(kVersionText)));
  EXPECT_EQ(quelmar.waitForExit(), 0);

  const std::string out = rawOutput(quelmar, "Merci");
  ASSERT_NE(out.find("Merci"), std::string::npos) << "the pane's output was not seen";
  EXPECT_EQ(out.find('\x1b'), std::string::npos) << "an escape code was sent";
  EXPECT_EQ(out.find('\b'), std::string::npos) << "a backspace was sent";
  for (std::size_t at = out.find('\r'); at != std::string::npos; at = out.find('\r', at + 1))
    EXPECT_EQ(out.substr(at, 2), "\r\n") << "a carriage return alone at byte " << at;
}

INSTANTIATE_TEST_SUITE_P(, TerminalsE2ELineMode,
                         ::testing::Values(LineModeCase{"TermDumb", "TERM=dumb", ""},
                                           LineModeCase{"Lignes", "TERM=xterm-256color",
                                                        " --lignes"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
