// SPDX-License-Identifier: MIT
// The PC palette on a terminal that answers the program's colour questions:
// a terminal with a palette of its own gets it back at every end of the run
// (the last answer, the break key, SIGTERM, a signal that ends at once), one
// that answers only the device attributes gets its colours reset, and the
// answers never become typed keys, whenever they come among the keys.
#include <csignal>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "processes.h"
#include "program_runs.h"
#include "tmux_session.h"
#include "tests/support/pty_program.h"

namespace e2e {
namespace {

constexpr std::string_view kFirstPrompt = "Dext\xc3\xa9rit\xc3\xa9 ";
constexpr std::string_view kPressAKey = "Appuyez sur une touche";
constexpr std::string_view kRetry = "Recommencer";
const std::string kSt = "\a";

std::string osc(const std::string& body) { return "\x1b]" + body + kSt; }

// The terminal's own colours: each of the 16 its own, unlike the PC's.
std::array<std::string, 16> ownColours() {
  std::array<std::string, 16> colours;
  for (int i = 0; i < 16; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "rgb:%02x%02x/1f1f/%04x", 0x10 + i, 0x10 + i, 0x2121 + i);
    colours[static_cast<std::size_t>(i)] = text;
  }
  return colours;
}
const std::string kOwnCursor = "rgb:ffff/0000/ffff";

pty::Answers ownPalette() { return {ownColours(), kOwnCursor, true, false}; }

std::vector<std::string> environment() { return {"TERM=xterm-256color", "NO_COLOR"}; }

// Where the PC colours were set: the end's codes come after it.
std::size_t pcPaletteEnd(const std::string& out) {
  const std::string last = osc("12;rgb:aa/aa/aa");
  const std::size_t at = out.find(last);
  return at == std::string::npos ? std::string::npos : at + last.size();
}

// The codes after the PC palette (the first, unless said) give the
// terminal's own colours back.
::testing::AssertionResult gaveTheOwnPaletteBack(const std::string& out,
                                                 std::size_t from = std::string::npos) {
  if (from == std::string::npos) from = pcPaletteEnd(out);
  if (from == std::string::npos) return ::testing::AssertionFailure() << "no PC palette set";
  const std::array<std::string, 16> own = ownColours();
  for (int i = 0; i < 16; ++i) {
    const std::string code = osc("4;" + std::to_string(i) + ";" + own[static_cast<std::size_t>(i)]);
    if (out.find(code, from) == std::string::npos)
      return ::testing::AssertionFailure() << "colour " << i << " not given back";
  }
  if (out.find(osc("12;" + kOwnCursor), from) == std::string::npos)
    return ::testing::AssertionFailure() << "the cursor colour not given back";
  if (out.find("\x1b]104", from) != std::string::npos ||
      out.find("\x1b]112", from) != std::string::npos)
    return ::testing::AssertionFailure() << "a colour reported was reset";
  return ::testing::AssertionSuccess();
}

// After the break key the program pauses, drops the keys typed meanwhile,
// then waits for one: a key is pressed until the run has ended.
std::optional<int> pressKeysUntilExit(pty::Program& terminal) {
  for (int tries = 0; tries < 50; ++tries) {
    terminal.send("x");
    if (const std::optional<int> status = terminal.waitForExit(Milliseconds(100))) return status;
  }
  return terminal.waitForExit();
}

enum class End { LastAnswer, BreakKey, Term, Quit };

struct EndCase {
  const char* name;
  End end;
  int status;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class TerminalColoursEnd : public ::testing::TestWithParam<EndCase> {};

// One pass: the six attributes, the race, the adjustment, the sheet, the end.
constexpr std::string_view kWholePass = "10\r10\r10\r10\r10\r10\r2\r1\r2\r1\r";

TEST_P(TerminalColoursEnd, TheTerminalsOwnPaletteComesBack) {
  const EndCase& c = GetParam();
  pty::Program terminal({.argv = {quelmarBinary()}, .environment = environment()}, ownPalette());
  ASSERT_TRUE(terminal.waitFor(kFirstPrompt)) << testing::PrintToString(terminal.output());
  const std::size_t asked = terminal.output().find(osc("4;0;?"));
  ASSERT_NE(asked, std::string::npos) << "the colours were not asked";
  EXPECT_LT(terminal.output().find("\x1b[c"), pcPaletteEnd(terminal.output()));
  switch (c.end) {
    case End::LastAnswer:
      terminal.send(kWholePass);
      break;
    case End::BreakKey:
      terminal.send("12\x03");
      ASSERT_TRUE(terminal.waitFor(kPressAKey));
      break;
    case End::Term:
      terminal.send("12");
      ASSERT_TRUE(terminal.waitFor("12", pcPaletteEnd(terminal.output())));
      terminal.signal(SIGTERM);
      break;
    case End::Quit:
      terminal.send("12");
      ASSERT_TRUE(terminal.waitFor("12", pcPaletteEnd(terminal.output())));
      terminal.signal(SIGQUIT);
      break;
  }
  EXPECT_EQ(c.end == End::BreakKey ? pressKeysUntilExit(terminal) : terminal.waitForExit(),
            c.status);
  const std::string& out = terminal.output();
  if (c.end == End::LastAnswer) {
    EXPECT_NE(out.find("Merci d'avoir"), std::string::npos);
  }
  EXPECT_TRUE(gaveTheOwnPaletteBack(out));
  EXPECT_EQ(out.find(kRetry), std::string::npos) << "an answer was read as typing";
  EXPECT_EQ(out.find("rgb:1010"), out.rfind("rgb:1010")) << "the answers were shown";
}

INSTANTIATE_TEST_SUITE_P(, TerminalColoursEnd,
                         ::testing::Values(EndCase{"LastAnswer", End::LastAnswer, 0},
                                           EndCase{"BreakKey", End::BreakKey, 0},
                                           EndCase{"Term", End::Term, 128 + SIGTERM},
                                           EndCase{"Quit", End::Quit, 128 + SIGQUIT}),
                         [](const auto& info) { return std::string(info.param.name); });

// Keys typed before the answers and between two of them are kept, in order;
// the answers are no keys.
TEST(TerminalColours, KeysTypedAmongTheAnswersAreKeptInOrder) {
  pty::Answers answers = ownPalette();
  answers.hold = true;
  pty::Program terminal({.argv = {quelmarBinary()}, .environment = environment()}, answers);
  ASSERT_TRUE(terminal.waitFor(kFirstPrompt));
  ASSERT_TRUE(terminal.waitFor("\x1b[c"));
  const std::string held = terminal.takeHeld();
  const std::size_t half = held.find(osc("4;8;" + ownColours()[8]));
  ASSERT_NE(half, std::string::npos) << testing::PrintToString(held);
  terminal.send("1" + held.substr(0, half) + "2" + held.substr(half) + "\r");
  EXPECT_TRUE(terminal.waitFor("Force "));
  terminal.send("5\r5\r5\r5\r5\r");
  // 12 cost 8 points: 58 are left, in the second zone of the total's row.
  ASSERT_TRUE(terminal.waitFor("Total :"));
  const std::size_t total = terminal.output().find("Total :");
  ASSERT_TRUE(terminal.waitFor("\x1b" "E", total));
  const std::string& out = terminal.output();
  EXPECT_EQ(out.substr(total, out.find("\x1b" "E", total) - total), "Total :\x1b[8C58");
  terminal.signal(SIGTERM);
  EXPECT_EQ(terminal.waitForExit(), 128 + SIGTERM);
  EXPECT_EQ(terminal.output().find(kRetry), std::string::npos);
  EXPECT_TRUE(gaveTheOwnPaletteBack(terminal.output()));
}

// A terminal that reports no colour gets its colours and its cursor colour
// reset, whether it answered the device attributes or nothing at all.
TEST(TerminalColours, NoColourReportedGetsTheResets) {
  for (const bool attributes : {true, false}) {
    SCOPED_TRACE(attributes ? "device attributes answered" : "nothing answered");
    pty::Program terminal({.argv = {quelmarBinary()}, .environment = environment()},
                         {std::nullopt, std::nullopt, attributes, false});
    ASSERT_TRUE(terminal.waitFor(kFirstPrompt));
    terminal.send("1");
    ASSERT_TRUE(terminal.waitFor("1", pcPaletteEnd(terminal.output())));
    terminal.signal(SIGTERM);
    EXPECT_EQ(terminal.waitForExit(), 128 + SIGTERM);
    const std::string& out = terminal.output();
    const std::size_t from = pcPaletteEnd(out);
    ASSERT_NE(from, std::string::npos);
    EXPECT_NE(out.find(osc("104") + osc("112"), from), std::string::npos);
    EXPECT_EQ(out.find("\x1b]4;", from), std::string::npos);
  }
}

// An end before the answers have come resets the colours, then reads the
// answers still on their way, so that the shell after the run does not get
// them as typing (the terminal would echo them there).
TEST(TerminalColours, AnEndBeforeTheAnswersReadsThemOffTheTerminal) {
  pty::Answers answers = ownPalette();
  answers.hold = true;
  pty::Program terminal(
      {.argv = {"/bin/sh", "-c", shellQuote(quelmarBinary()) + "; exec sleep 1"},
       .environment = environment()},
      answers);
  ASSERT_TRUE(terminal.waitFor(kFirstPrompt));
  const std::optional<pid_t> program = findDescendant(terminal.pid(), quelmarBinary());
  ASSERT_TRUE(program);
  ::kill(*program, SIGTERM);
  const std::string resets = osc("104") + osc("112");
  ASSERT_TRUE(terminal.waitFor(resets));
  terminal.send(terminal.takeHeld());
  EXPECT_EQ(terminal.waitForExit(), 0);
  const std::string& out = terminal.output();
  EXPECT_EQ(out.find("rgb:", out.find(resets)), std::string::npos)
      << "an answer reached the shell: " << testing::PrintToString(out.substr(out.find(resets)));
}

// Stopped while the answers are on their way: the stop reads them off the
// terminal (its shell would get them as typing), and the run keeps them
// for its return: the terminal's own colours come back at the end, and
// after the device attributes a burst after Alt+P is keys, not an answer.
TEST(TerminalColours, AStopAmongTheAnswersKeepsThemForTheReturn) {
  pty::Answers answers = ownPalette();
  answers.hold = true;
  pty::Program terminal({.argv = {quelmarBinary()}, .environment = environment()}, answers);
  ASSERT_TRUE(terminal.waitFor(kFirstPrompt));
  ASSERT_TRUE(terminal.waitFor("\x1b[c"));
  terminal.signal(SIGTSTP);
  terminal.send(terminal.takeHeld());
  const auto stopped = [&] {
    for (int tries = 0; tries < 200; ++tries) {
      const std::optional<ProcessInfo> info = processInfo(terminal.pid());
      if (info && info->state == 'T') return true;
      terminal.waitForExit(Milliseconds(10));
    }
    return false;
  };
  ASSERT_TRUE(stopped()) << "the program did not stop";
  const std::size_t beforeReturn = terminal.output().size();
  terminal.signal(SIGCONT);
  const std::string pcCursor = osc("12;rgb:aa/aa/aa");
  ASSERT_TRUE(terminal.waitFor(pcCursor, beforeReturn)) << "no PC palette again";
  const std::size_t back = terminal.output().find(pcCursor, beforeReturn) + pcCursor.size();
  ASSERT_TRUE(terminal.waitFor("Dext\xc3\xa9rit\xc3\xa9", back))
      << "no redraw: " << testing::PrintToString(terminal.output().substr(beforeReturn));
  terminal.send("\x1bP12\r");
  EXPECT_TRUE(terminal.waitFor("Force ", back)) << "Alt+P and the keys after it were swallowed";
  terminal.signal(SIGTERM);
  EXPECT_EQ(terminal.waitForExit(), 128 + SIGTERM);
  EXPECT_TRUE(gaveTheOwnPaletteBack(terminal.output(), back));
}

// The player who keeps the terminal's colours, and NO_COLOR: no palette code
// at all; xterm's Alt keys are still asked for.
TEST(TerminalColours, KeptColoursAndNoColorTouchNoPalette) {
  struct Case {
    std::vector<std::string> argv;
    std::vector<std::string> environment;
  };
  const Case cases[] = {
      {{quelmarBinary(), "--couleurs-du-terminal"}, environment()},
      {{quelmarBinary()}, {"TERM=xterm-256color", "NO_COLOR=1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv.size() > 1 ? "--couleurs-du-terminal" : "NO_COLOR=1");
    pty::Program terminal({.argv = c.argv, .environment = c.environment}, ownPalette());
    ASSERT_TRUE(terminal.waitFor(kFirstPrompt));
    terminal.send("\x03");
    ASSERT_TRUE(terminal.waitFor(kPressAKey));
    EXPECT_EQ(pressKeysUntilExit(terminal), 0);
    const std::string& out = terminal.output();
    EXPECT_EQ(out.find("\x1b]"), std::string::npos) << testing::PrintToString(out);
    EXPECT_NE(out.find("\x1b[?1036h"), std::string::npos);
    EXPECT_NE(out.find("\x1b[?1036r"), std::string::npos);
  }
}

}  // namespace
}  // namespace e2e
