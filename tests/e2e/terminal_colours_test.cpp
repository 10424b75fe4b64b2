// SPDX-License-Identifier: MIT
// The PC palette on a terminal that answers the program's colour questions:
// a terminal with a palette of its own gets it back at every end of the run
// (the last answer, the break key, SIGTERM, SIGHUP, SIGTERM twice, back to
// back or the second once the first is taken while the end is held up, a
// signal that ends at once, a stop then an end, keys typed ahead of the
// answers),
// one that answers only the device attributes gets its colours reset, and
// the answers never become typed keys, whenever and however they come: late,
// cut in parts far apart, far too long, unasked.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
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
const std::string kPcCursor = osc("12;rgb:aa/aa/aa");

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

// Where the PC colours were set (first, or last: after a return from a
// stop): the end's codes come after it.
std::size_t pcPaletteEnd(const std::string& out, bool last = false) {
  const std::string cursor = osc("12;rgb:aa/aa/aa");
  const std::size_t at = last ? out.rfind(cursor) : out.find(cursor);
  return at == std::string::npos ? std::string::npos : at + cursor.size();
}

// Reads (answering) until the time `at`.
void readUntil(pty::Program& terminal, pty::Clock::time_point at) {
  for (auto now = pty::Clock::now(); now < at; now = pty::Clock::now()) {
    terminal.read(static_cast<int>(
        std::chrono::duration_cast<Milliseconds>(at - now).count() + 1));
  }
}

bool waitUntilStopped(pty::Program& terminal) {
  for (int tries = 0; tries < 200; ++tries) {
    const std::optional<ProcessInfo> info = processInfo(terminal.pid());
    if (info && info->state == 'T') return true;
    terminal.waitForExit(Milliseconds(10));
  }
  return false;
}

// The codes after the PC palette (the last one set, unless said) give the
// terminal's own colours back.
::testing::AssertionResult gaveTheOwnPaletteBack(const std::string& out,
                                                 std::size_t from = std::string::npos) {
  if (from == std::string::npos) from = pcPaletteEnd(out, true);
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

// No palette code at all: no PC colour set, nothing given back or reset.
::testing::AssertionResult leftThePaletteAlone(const std::string& out) {
  for (const std::string_view code : {"\x1b]4;0;rgb", "\x1b]12;rgb", "\x1b]104", "\x1b]112"}) {
    if (out.find(code) != std::string::npos)
      return ::testing::AssertionFailure() << testing::PrintToString(std::string(code)) << " sent";
  }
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

// The bytes the process has read so far.
std::uint64_t bytesRead(pid_t pid) {
  const std::string io = readWholeFile("/proc/" + std::to_string(pid) + "/io").value_or("");
  const std::size_t at = io.find("rchar:");
  return at == std::string::npos ? 0 : std::stoull(io.substr(at + 6));
}

// Sends `sig` and waits until the program has taken it: two pending are one.
::testing::AssertionResult signalTaken(pty::Program& terminal, int sig) {
  terminal.signal(sig);
  const std::uint64_t bit = std::uint64_t{1} << (sig - 1);
  for (const auto end = pty::Clock::now() + pty::Program::kDeadline; pty::Clock::now() < end;) {
    if ((signalMask(terminal.pid(), "ShdPnd") & bit) == 0 &&
        (signalMask(terminal.pid(), "SigPnd") & bit) == 0)
      return ::testing::AssertionSuccess();
    terminal.waitForExit(Milliseconds(2), pty::Output::LeftUnread);
  }
  return ::testing::AssertionFailure() << "signal " << sig << " never taken";
}

// The terminal's output stopped (XOFF, as after Ctrl+S) or started again,
// from the program's side, where the flow is held.
::testing::AssertionResult setOutputFlow(const pty::Program& terminal, int action) {
  const int fd = ::open(terminal.tty().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return ::testing::AssertionFailure() << "cannot open " << terminal.tty();
  const int done = ::tcflow(fd, action);
  ::close(fd);
  if (done != 0) return ::testing::AssertionFailure() << "tcflow failed";
  return ::testing::AssertionSuccess();
}

enum class End {
  LastAnswer,
  BreakKey,
  Term,
  Hup,
  TermTwice,
  TermAgainHeldUp,
  Quit,
  StopThenTerm,
  TypedAhead
};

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
  pty::Answers answers = ownPalette();
  answers.hold = c.end == End::TypedAhead;
  pty::Program terminal({.argv = {quelmarBinary()}, .environment = environment()}, answers);
  // The whole run typed ahead, the answers coming only once the keys are
  // all read: the answers still count, read at the end.
  if (c.end == End::TypedAhead) terminal.send(kWholePass);
  ASSERT_TRUE(terminal.waitFor(kFirstPrompt)) << testing::PrintToString(terminal.output());
  // The PC colours come once the answers have.
  if (c.end != End::TypedAhead) {
    ASSERT_TRUE(terminal.waitFor(kPcCursor));
  }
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
    case End::Hup:
    case End::TermTwice:
    case End::Quit:
      terminal.send("12");
      ASSERT_TRUE(terminal.waitFor("12", pcPaletteEnd(terminal.output())));
      terminal.signal(c.end == End::Hup ? SIGHUP : c.end == End::Quit ? SIGQUIT : SIGTERM);
      // Back to back, as timeout(1) signals the program and then its group.
      if (c.end == End::TermTwice) terminal.signal(SIGTERM);
      break;
    case End::TermAgainHeldUp: {
      // The output stopped before a key is typed: its echo waits, and with
      // it the run, until the first SIGTERM gives the output its last
      // chance (a second) and the second, taken apart once the first is,
      // cuts it short. The output then takes again: the end that follows,
      // undo codes and all, is the second signal's.
      ASSERT_TRUE(setOutputFlow(terminal, TCOOFF));
      const std::uint64_t readBefore = bytesRead(terminal.pid());
      terminal.send("1");
      // The key read, and a wait with no end: its echo's, the key wait
      // being out of reach until the echo is out.
      bool held = false;
      for (const auto end = pty::Clock::now() + pty::Program::kDeadline;
           !held && pty::Clock::now() < end;) {
        held = bytesRead(terminal.pid()) != readBefore && waitsForKeys(terminal.pid());
        if (!held) terminal.waitForExit(Milliseconds(2), pty::Output::LeftUnread);
      }
      ASSERT_TRUE(held) << "the key was never read";
      EXPECT_TRUE(signalTaken(terminal, SIGTERM));
      EXPECT_TRUE(signalTaken(terminal, SIGTERM));
      ASSERT_TRUE(setOutputFlow(terminal, TCOON));
      break;
    }
    case End::StopThenTerm: {
      terminal.send("12");
      ASSERT_TRUE(terminal.waitFor("12", pcPaletteEnd(terminal.output())));
      terminal.signal(SIGTSTP);
      ASSERT_TRUE(waitUntilStopped(terminal));
      terminal.signal(SIGTERM);
      const std::size_t beforeReturn = terminal.output().size();
      terminal.signal(SIGCONT);
      ASSERT_TRUE(terminal.waitFor(osc("12;rgb:aa/aa/aa"), beforeReturn)) << "no PC palette again";
      break;
    }
    case End::TypedAhead:
      ASSERT_TRUE(terminal.waitFor("\x1b[c"));
      readUntil(terminal, pty::Clock::now() + Milliseconds(50));
      terminal.send(terminal.takeHeld());
      break;
  }
  EXPECT_EQ(c.end == End::BreakKey ? pressKeysUntilExit(terminal) : terminal.waitForExit(),
            c.status);
  const std::string& out = terminal.output();
  if (c.end == End::LastAnswer || c.end == End::TypedAhead) {
    EXPECT_NE(out.find("Merci d'avoir"), std::string::npos);
  }
  if (c.end == End::TypedAhead) {
    // The run was over before the answers came: the palette was left alone.
    EXPECT_TRUE(leftThePaletteAlone(out));
  } else {
    EXPECT_TRUE(gaveTheOwnPaletteBack(out));
  }
  EXPECT_EQ(out.find(kRetry), std::string::npos) << "an answer was read as typing";
  // Colour 0's report shows only where it is given back: at the end, and
  // at the stop.
  std::size_t shown = 0;
  for (std::size_t at = out.find("rgb:1010"); at != std::string::npos; at = out.find("rgb:1010", at + 1))
    ++shown;
  EXPECT_EQ(shown, c.end == End::StopThenTerm ? 2u : c.end == End::TypedAhead ? 0u : 1u)
      << "the answers were shown";
}

INSTANTIATE_TEST_SUITE_P(, TerminalColoursEnd,
                         ::testing::Values(EndCase{"LastAnswer", End::LastAnswer, 0},
                                           EndCase{"BreakKey", End::BreakKey, 0},
                                           EndCase{"Term", End::Term, 128 + SIGTERM},
                                           EndCase{"Hup", End::Hup, 128 + SIGHUP},
                                           EndCase{"TermTwice", End::TermTwice, 128 + SIGTERM},
                                           EndCase{"TermAgainHeldUp", End::TermAgainHeldUp,
                                                   128 + SIGTERM},
                                           EndCase{"Quit", End::Quit, 128 + SIGQUIT},
                                           EndCase{"StopThenTerm", End::StopThenTerm,
                                                   128 + SIGTERM},
                                           EndCase{"TypedAhead", End::TypedAhead, 0}),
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

// Only what can be given back is changed: a terminal that reports no colour
// keeps its own, whether it answered the device attributes or nothing at
// all; one that reports its colours but not its cursor's (rxvt-unicode,
// which also ignores the cursor colour's reset) keeps its cursor colour.
TEST(TerminalColours, OnlyTheColoursReportedAreChanged) {
  for (const bool attributes : {true, false}) {
    SCOPED_TRACE(attributes ? "device attributes answered" : "nothing answered");
    pty::Program terminal({.argv = {quelmarBinary()}, .environment = environment()},
                          {std::nullopt, std::nullopt, attributes, false});
    ASSERT_TRUE(terminal.waitFor(kFirstPrompt));
    const std::size_t from = terminal.output().size();
    terminal.send("1");
    ASSERT_TRUE(terminal.waitFor("1", from));
    terminal.signal(SIGTERM);
    EXPECT_EQ(terminal.waitForExit(), 128 + SIGTERM);
    EXPECT_TRUE(leftThePaletteAlone(terminal.output()));
  }
  pty::Program terminal({.argv = {quelmarBinary()}, .environment = environment()},
                        {ownColours(), std::nullopt, true, false});
  ASSERT_TRUE(terminal.waitFor(kFirstPrompt));
  ASSERT_TRUE(terminal.waitFor(osc("4;15;rgb:ff/ff/ff")));
  terminal.signal(SIGTERM);
  EXPECT_EQ(terminal.waitForExit(), 128 + SIGTERM);
  const std::string& out = terminal.output();
  EXPECT_EQ(out.find("\x1b]12;rgb"), std::string::npos) << "the cursor colour was set";
  EXPECT_EQ(out.find("\x1b]112"), std::string::npos) << "the cursor colour was reset";
  EXPECT_EQ(out.find("\x1b]104"), std::string::npos);
  EXPECT_NE(out.find(osc("4;15;" + ownColours()[15]), out.find(osc("4;15;rgb:ff/ff/ff"))),
            std::string::npos);
}

// A terminal that answers once it has taken the whole write (alacritty)
// reports the colours set in that same write: the PC colours are set only
// after the answers, so that the colours given back are the player's.
TEST(TerminalColours, ATerminalAnsweringAfterTheWriteGetsItsOwnColoursBack) {
  pty::Answers answers = ownPalette();
  answers.afterTheWrite = true;
  pty::Program terminal({.argv = {quelmarBinary()}, .environment = environment()}, answers);
  ASSERT_TRUE(terminal.waitFor(kFirstPrompt));
  ASSERT_TRUE(terminal.waitFor(kPcCursor));
  terminal.signal(SIGTERM);
  EXPECT_EQ(terminal.waitForExit(), 128 + SIGTERM);
  EXPECT_TRUE(gaveTheOwnPaletteBack(terminal.output()));
}

// Answers that come late (a slow link) after an early end: the end waits
// for them, so that none reaches the shell after the run (the terminal
// would echo it there); the PC colours were never set, so the palette is
// left alone, or, set at once, given back.
TEST(TerminalColours, LateAnswersNeverReachTheShell) {
  for (const int lateMs : {0, 120, 150, 500}) {
    SCOPED_TRACE(std::to_string(lateMs) + " ms after the end");
    pty::Answers answers = ownPalette();
    answers.hold = true;
    pty::Program terminal(
        {.argv = {"/bin/sh", "-c", shellQuote(quelmarBinary()) + "; exec sleep 2"},
         .environment = environment()},
        answers);
    ASSERT_TRUE(terminal.waitFor(kFirstPrompt));
    const std::optional<pid_t> program = findDescendant(terminal.pid(), quelmarBinary());
    ASSERT_TRUE(program);
    ::kill(*program, SIGTERM);
    readUntil(terminal, pty::Clock::now() + Milliseconds(lateMs));
    terminal.send(terminal.takeHeld());
    EXPECT_EQ(terminal.waitForExit(), 0);
    const std::string& out = terminal.output();
    const std::size_t end = out.rfind("\x1b[?25h");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(out.find("rgb:", end), std::string::npos)
        << "an answer reached the shell: " << testing::PrintToString(out.substr(end));
    // Answers at once may still land in the run, which then sets the PC
    // colours and gives them back.
    EXPECT_TRUE(pcPaletteEnd(out) == std::string::npos ? leftThePaletteAlone(out)
                                                       : gaveTheOwnPaletteBack(out));
  }
}

// An answer cut in two parts far apart (more than the lone Esc's wait) is
// one answer: nothing of it is typed, and its colour comes back.
TEST(TerminalColours, AnAnswerSplitInTimeIsStillAnAnswer) {
  pty::Answers answers = ownPalette();
  answers.hold = true;
  pty::Program terminal({.argv = {quelmarBinary()}, .environment = environment()}, answers);
  ASSERT_TRUE(terminal.waitFor(kFirstPrompt));
  ASSERT_TRUE(terminal.waitFor("\x1b[c"));
  const std::string held = terminal.takeHeld();
  const std::size_t cut = held.find("rgb:", held.find(osc("4;3;").substr(0, 5))) + 6;
  terminal.send(held.substr(0, cut));
  readUntil(terminal, pty::Clock::now() + Milliseconds(200));
  const std::size_t from = terminal.output().size();
  terminal.send(held.substr(cut) + "12\r");
  EXPECT_TRUE(terminal.waitFor("Force ", from));
  terminal.signal(SIGTERM);
  EXPECT_EQ(terminal.waitForExit(), 128 + SIGTERM);
  EXPECT_EQ(terminal.output().find(kRetry), std::string::npos) << "the answer's rest was typed";
  EXPECT_TRUE(gaveTheOwnPaletteBack(terminal.output()));
}

// Answers no colour report looks like: one far too long (5 KB of "1" and
// Enter), one after the device attributes' answer, one in 8-bit controls.
// None is typed: the first question still waits for its answer.
TEST(TerminalColours, MalformedAndUnaskedAnswersAreNeverTyped) {
  pty::Answers answers = ownPalette();
  answers.hold = true;
  pty::Program terminal({.argv = {quelmarBinary()}, .environment = environment()}, answers);
  ASSERT_TRUE(terminal.waitFor(kFirstPrompt));
  ASSERT_TRUE(terminal.waitFor("\x1b[c"));
  std::string overlong = "\x1b]4;1;";
  for (int i = 0; i < 2500; ++i) overlong += "1\r";
  terminal.send(overlong + "\a" + terminal.takeHeld() + "\x1b]4;2;rgb:0000/aaaa/0000\a" +
                "\x9d" "4;3;rgb:1111/2222/3333\a" "\x9b?62;22c");
  readUntil(terminal, pty::Clock::now() + Milliseconds(100));
  const std::size_t from = terminal.output().size();
  terminal.send("12\r");
  EXPECT_TRUE(terminal.waitFor("Force ", from));
  terminal.signal(SIGTERM);
  EXPECT_EQ(terminal.waitForExit(), 128 + SIGTERM);
  const std::string& out = terminal.output();
  EXPECT_EQ(out.find("Force "), out.rfind("Force ")) << "an answer answered a question";
  EXPECT_EQ(out.find(kRetry), std::string::npos) << "an answer was typed";
  EXPECT_TRUE(gaveTheOwnPaletteBack(out));
}

// The keyboard on one terminal, the screen on another: the questions would
// go to the screen's terminal and its answers to that terminal's shell, so
// nothing is asked; the keys still come from the keyboard's.
TEST(TerminalColours, NothingIsAskedWhereTheAnswersCannotBeRead) {
  const int keyboard = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(keyboard, 0);
  ASSERT_EQ(::grantpt(keyboard), 0);
  ASSERT_EQ(::unlockpt(keyboard), 0);
  const std::string keyboardTty = ::ptsname(keyboard);
  pty::Program terminal({.argv = {"/bin/sh", "-c",
                                  "exec " + shellQuote(quelmarBinary()) + " < " + keyboardTty},
                         .environment = environment()},
                        ownPalette());
  ASSERT_TRUE(terminal.waitFor(kFirstPrompt));
  EXPECT_EQ(terminal.output().find(osc("4;0;?")), std::string::npos) << "asked";
  EXPECT_EQ(terminal.output().find("\x1b[c"), std::string::npos) << "asked";
  const std::size_t from = terminal.output().size();
  ASSERT_EQ(::write(keyboard, "12\r", 3), 3);
  EXPECT_TRUE(terminal.waitFor("Force ", from));
  terminal.signal(SIGTERM);
  EXPECT_EQ(terminal.waitForExit(), 128 + SIGTERM);
  ::close(keyboard);
}

// Keys typed while a stop waits for the answers, more than its room holds
// (a paste): every one is kept, the rest left in the terminal for the
// return, so that a long run of answers typed ahead ends as typed. The
// terminal's own modes are set without CR to LF, so that the keys the
// terminal keeps over the stop stay as typed.
TEST(TerminalColours, KeysTypedDuringAStopsWaitAreAllKept) {
  pty::Answers answers = ownPalette();
  answers.hold = true;
  pty::Program terminal(
      {.argv = {"/bin/sh", "-c", "stty -icrnl; exec " + shellQuote(quelmarBinary())},
       .environment = environment()},
      answers);
  ASSERT_TRUE(terminal.waitFor(kFirstPrompt));
  ASSERT_TRUE(terminal.waitFor("\x1b[c"));
  std::string keys;
  for (int pass = 0; pass < 250; ++pass) keys += "10\r10\r10\r10\r10\r10\r2\r1\r2\r2\r";
  keys += kWholePass;
  ASSERT_GT(keys.size(), 6000u);
  terminal.signal(SIGTSTP);
  terminal.send(keys + terminal.takeHeld());
  ASSERT_TRUE(waitUntilStopped(terminal)) << "the program did not stop";
  terminal.signal(SIGCONT);
  EXPECT_EQ(terminal.waitForExit(), 0) << "keys were lost";
  EXPECT_NE(terminal.output().find("Merci d'avoir"), std::string::npos);
}

// The cursor's style is asked with the colours and given back as reported
// (a steady block, 2, stays steady); a terminal that does not answer the
// question gets its default style, ESC [ 0 SP q.
TEST(TerminalColours, TheCursorStyleReportedIsGivenBack) {
  for (const std::optional<int> style : {std::optional<int>(2), std::optional<int>()}) {
    SCOPED_TRACE(style ? "style 2 reported" : "no style reported");
    pty::Answers answers = ownPalette();
    answers.cursorStyle = style;
    pty::Program terminal({.argv = {quelmarBinary()}, .environment = environment()}, answers);
    ASSERT_TRUE(terminal.waitFor(kFirstPrompt));
    EXPECT_NE(terminal.output().find("\x1bP$q q\x1b\\"), std::string::npos) << "not asked";
    ASSERT_TRUE(terminal.waitFor(kPcCursor));
    terminal.signal(SIGTERM);
    EXPECT_EQ(terminal.waitForExit(), 128 + SIGTERM);
    const std::string& out = terminal.output();
    const std::size_t last = out.rfind(" q");
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(out.substr(last - 3, 5), style ? "\x1b[2 q" : "\x1b[0 q");
    EXPECT_EQ(out.find(kRetry), std::string::npos) << "the answer was typed";
  }
}

// A SIGCONT the program did not stop for sets its modes again but saves
// xterm's Alt mode only once a run: the player's setting is what the end
// gives back.
TEST(TerminalColours, AStraySigcontSavesTheAltModeNoMore) {
  pty::Program terminal({.argv = {quelmarBinary()}, .environment = environment()}, ownPalette());
  ASSERT_TRUE(terminal.waitFor(kFirstPrompt));
  const std::size_t from = terminal.output().size();
  terminal.signal(SIGCONT);
  ASSERT_TRUE(terminal.waitFor("\x1b[?1036h", from)) << "the modes were not set again";
  terminal.signal(SIGTERM);
  EXPECT_EQ(terminal.waitForExit(), 128 + SIGTERM);
  const std::string& out = terminal.output();
  EXPECT_EQ(out.find("\x1b[?1036s"), out.rfind("\x1b[?1036s")) << "saved again";
  EXPECT_NE(out.find("\x1b[?1036r", from), std::string::npos);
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
  ASSERT_TRUE(waitUntilStopped(terminal)) << "the program did not stop";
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
