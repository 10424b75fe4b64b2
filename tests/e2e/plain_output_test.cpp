// SPDX-License-Identifier: MIT
// An output that is not a terminal, or a terminal that takes no escape codes,
// gets the plain transcript; a signal keeps what was shown; a reader that
// stops reading ends the run; NO_COLOR keeps the text and the blinking.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "scenario.h"
#include "creation/program_flow.h"
#include "creation/program_run.h"
#include "golden_update.h"
#include "pane_snapshot.h"
#include "processes.h"
#include "tmux_session.h"
#include "program_runs.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Output that is not a terminal, terminals without escape codes or colours

// A whole pass: a rejected line, the purchase, the race, the levels, the
// sheet and the farewell.
const std::vector<std::string> kPassLines = {"abc", "15", "14", "13", "11", "10",
                                             "10",  "3",  "1",  "2",  "1"};

std::string passAsTyped() {
  std::string bytes;
  for (const std::string& line : kPassLines) bytes += line + "\r";
  return bytes;
}

std::string goldenTranscript() {
  std::optional<std::string> text =
      readWholeFile(fs::path(QUELMAR_FIXTURES) / "transcript_pass.txt");
  if (!text) throw std::runtime_error("no fixture transcript_pass.txt");
  return *text;
}

void typePass(TmuxSession& session) {
  for (const std::string& line : kPassLines) session.typeLine(line);
}

TEST(PlainOutputE2E, AnOutputThatIsNotATerminalGetsThePlainTranscript) {
  struct Case {
    const char* what;
    std::string commandLine;
    bool typed;
  };
  std::string printfFormat;
  for (const std::string& line : kPassLines) printfFormat += line + "\\r";
  const Case cases[] = {
      {"a pipe into a pipe", "printf '" + printfFormat + "' | " + quelmar() + " | cat > out.txt",
       false},
      {"a file into a file", "exec " + quelmar() + " < answers.txt > out.txt", false},
      {"the keyboard into a file", "exec " + quelmar() + " > out.txt", true},
  };
  for (const Case& run : cases) {
    SCOPED_TRACE(run.what);
    TmuxSession session =
        TmuxSession::shell(run.commandLine, options({}, {{"answers.txt", passAsTyped()}}));
    if (run.typed) {
      Program program;
      ASSERT_TRUE(waitForProgram(session, program));
      typePass(session);
    }
    EXPECT_EQ(session.waitForExit(), 0);
    EXPECT_TRUE(leftAsFound(session));
    std::optional<std::string> out = readWholeFile(session.directory() / "out.txt");
    ASSERT_TRUE(out);
    EXPECT_EQ(out->find('\x1b'), std::string::npos) << "an escape code in the transcript";
    EXPECT_TRUE(golden_update::matchesGoldenText(*out, "transcript_pass.txt"));
    EXPECT_EQ(session.screen().text(), "") << "the terminal was written to";
  }
}

// The closing message and its key wait are for a player at the terminal:
// with either side redirected, the break key ends the run at once.
TEST(PlainOutputE2E, TheBreakKeyEndsAtOnceWhenEitherSideIsRedirected) {
  {
    SCOPED_TRACE("the keyboard into a file");
    TmuxSession session = TmuxSession::shell("exec " + quelmar() + " > out.txt", options());
    Program program;
    ASSERT_TRUE(waitForProgram(session, program));
    session.sendText("12");
    session.sendKey("C-c");
    EXPECT_EQ(session.waitForExit(), 0) << "still running: does it wait for a key?";
    EXPECT_TRUE(leftAsFound(session));
    std::optional<std::string> out = readWholeFile(session.directory() / "out.txt");
    ASSERT_TRUE(out);
    EXPECT_EQ(out->find('\x1b'), std::string::npos) << "an escape code in the transcript";
    EXPECT_NE(out->find("\nDextérité 12*Rupture*\n"), std::string::npos) << *out;
    EXPECT_EQ(out->find("Appuyez"), std::string::npos) << *out;
  }
  {
    // The shell keeps the pipe open, so the input never ends by itself; the
    // terminal's Ctrl+C reaches the program as SIGINT.
    SCOPED_TRACE("a pipe onto the terminal");
    TmuxSession session = TmuxSession::shell(
        "mkfifo in.fifo && exec 3<>in.fifo && exec " + quelmar() + " < in.fifo", options());
    ASSERT_TRUE(waitForQuestion(session, "Dextérité "));
    writeTo((session.directory() / "in.fifo").string(), "12");
    ASSERT_TRUE(session.waitForCursor(5, 13));
    // Keys pressed on the terminal meanwhile are not the program's to read,
    // and must not print over its screen either.
    session.sendText("xyz");
    writeTo((session.directory() / "in.fifo").string(), "3");
    ASSERT_TRUE(session.waitForCursor(5, 14));
    EXPECT_EQ(session.screen().rowTextTrimmed(5), "Dextérité 123") << session.lastScreen().dump();
    session.sendKey("C-c");
    EXPECT_EQ(session.waitForExit(), 0) << "still running: does it wait for a key?";
    EXPECT_TRUE(leftAsFound(session));
    EXPECT_TRUE(session.waitForText("*Rupture*"));
    EXPECT_FALSE(session.lastScreen().contains("Appuyez")) << session.lastScreen().dump();
    // The shell's prompt will not follow "*Rupture*" on its row.
    EXPECT_TRUE(session.waitForCursor(6, 1));
  }
}

// The first lines of the golden transcript, up to and including `last`.
std::string transcriptUpTo(const std::string& last) {
  const std::vector<std::string> lines = linesOf(goldenTranscript());
  const auto end = std::find(lines.begin(), lines.end(), last);
  if (end == lines.end()) throw std::runtime_error("no line \"" + last + "\" in the transcript");
  return joined({lines.begin(), end + 1});
}

// A signal that ends the run while the output is a file or a pipe keeps the
// rows shown so far, the row being typed included; SIGINT is the break key.
TEST(PlainOutputE2E, ASignalKeepsTheTranscriptSoFar) {
  struct Case {
    const char* what;
    int sig;
    const char* into;  // the shell's words after the program and its status
    int status;
    std::string lastLines;
  };
  const std::string upToForce = transcriptUpTo("Force 14");
  const std::string upToEndurance = transcriptUpTo("Endurance 13");
  const Case cases[] = {
      {"SIGTERM into a file", SIGTERM, " > out.txt", 128 + SIGTERM, upToEndurance},
      {"SIGHUP into a file", SIGHUP, " > out.txt", 128 + SIGHUP, upToEndurance},
      {"SIGTERM into a pipe", SIGTERM, " | cat > out.txt", 128 + SIGTERM, upToEndurance},
      {"SIGINT into a file", SIGINT, " > out.txt", 0, upToForce + "Endurance 13*Rupture*\n"},
      {"SIGINT into a pipe", SIGINT, " | cat > out.txt", 0, upToForce + "Endurance 13*Rupture*\n"},
  };
  for (const Case& run : cases) {
    SCOPED_TRACE(run.what);
    TmuxSession session = TmuxSession::shell(
        "{ " + quelmar() + "; echo $? > quelmar.status; }" + run.into, options());
    Program program;
    ASSERT_TRUE(waitForProgram(session, program));
    for (const char* line : {"abc", "15", "14"}) session.typeLine(line);
    session.sendText("13");
    // Nothing of the screen shows on the pane: the signal goes once every
    // key is read.
    ASSERT_TRUE(everyKeyRead(session, program));
    ASSERT_EQ(kill(program.pid, run.sig), 0);
    EXPECT_EQ(session.waitForExit(), 0);
    EXPECT_EQ(readWholeFile(session.directory() / "quelmar.status"),
              std::to_string(run.status) + "\n");
    EXPECT_TRUE(leftAsFound(session));
    EXPECT_EQ(readWholeFile(session.directory() / "out.txt"), run.lastLines);
  }
}

// A reader that stops reading ends the run at once, as the default SIGPIPE
// would; one started with SIGPIPE ignored sees a write failure like any
// other.
TEST(PlainOutputE2E, APipelineThatStopsReadingEndsTheRun) {
  struct Case {
    const char* what;
    const char* before;
    int status;
    bool message;
  };
  const Case cases[] = {
      {"SIGPIPE as found", "", 128 + SIGPIPE, false},
      {"SIGPIPE ignored", "trap '' PIPE\n", 1, true},
  };
  for (const Case& run : cases) {
    SCOPED_TRACE(run.what);
    TmuxSession session = TmuxSession::shell(
        std::string(run.before) +
            "start=$(date +%s%N)\n"
            "{ yes 2 | " + quelmar() + " 2> err.txt; echo $? > quelmar.status; } | head -c 100 > "
            "out.txt\n"
            "echo $(( ($(date +%s%N) - start) / 1000000 )) > elapsed.ms",
        options());
    ASSERT_EQ(session.waitForExit(), 0) << "the pipeline does not end";
    EXPECT_EQ(readWholeFile(session.directory() / "quelmar.status"),
              std::to_string(run.status) + "\n");
    const std::optional<std::string> elapsed = readWholeFile(session.directory() / "elapsed.ms");
    ASSERT_TRUE(elapsed);
    EXPECT_LT(std::stoi(*elapsed), 1000) << "milliseconds from start to end";
    std::optional<std::string> out = readWholeFile(session.directory() / "out.txt");
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), 100u);
    EXPECT_EQ(out->rfind(std::string(kVersionText) + "\n", 0), 0u) << *out;
    const std::string err = readWholeFile(session.directory() / "err.txt").value_or("");
    const std::string message = writeFailedLine("tube rompu");
    EXPECT_EQ(err, run.message ? message : std::string()) << err;
  }
}

// True while the process sleeps in a write, or in the wait for its output
// to take more (its input never ends here, so it never waits for keys).
bool blockedInWrite(pid_t pid) {
  std::istringstream call(
      readWholeFile("/proc/" + std::to_string(pid) + "/syscall").value_or(""));
  long number = -1;
  if (!(call >> number)) return false;
#ifdef SYS_poll
  if (number == SYS_poll) return true;
#endif
  return number == SYS_write || number == SYS_ppoll;
}

// A reader that never reads holds the run up on its output: the first
// SIGTERM gives it a last chance to take the end, a second one ends the run
// at once.
TEST(PlainOutputE2E, ASecondSignalEndsARunHeldUpInAWrite) {
  TmuxSession session = TmuxSession::shell(
      "{ yes 2 | " + quelmar() + "; echo $? > quelmar.status; } | sleep 2147483647", options());
  std::optional<pid_t> pid;
  ASSERT_TRUE(session.waitFor(
      [&](const PaneSnapshot&) {
        pid = findProgram(session);
        return pid && blockedInWrite(*pid);
      },
      "the program held up in a write"));
  ASSERT_EQ(kill(*pid, SIGTERM), 0);
  // Taken, and back in the write: a second signal sent before the first is
  // taken would be the same one.
  const std::uint64_t term = std::uint64_t{1} << (SIGTERM - 1);
  ASSERT_TRUE(session.waitFor(
      [&](const PaneSnapshot&) {
        return (signalMask(*pid, "ShdPnd") & term) == 0 &&
               (signalMask(*pid, "SigPnd") & term) == 0 && blockedInWrite(*pid);
      },
      "the first SIGTERM taken"));
  ASSERT_EQ(kill(*pid, SIGTERM), 0);
  EXPECT_TRUE(session.waitFor(
      [&](const PaneSnapshot&) {
        return readWholeFile(session.directory() / "quelmar.status").has_value();
      },
      "the end of the program"));
  EXPECT_EQ(readWholeFile(session.directory() / "quelmar.status"),
            std::to_string(128 + SIGTERM) + "\n");
}

// The local modes are the fourth field of `stty -g`, in hexadecimal.
std::uint64_t localModes(const std::string& stty) {
  std::size_t at = 0;
  for (int field = 0; field < 3; ++field) at = stty.find(':', at) + 1;
  return std::stoull(stty.substr(at), nullptr, 16);
}

bool echoctlOn(const std::string& stty) { return (localModes(stty) & ECHOCTL) != 0; }

// `stty -g` with ECHOCTL cleared.
std::string withoutEchoctl(const std::string& stty) {
  std::size_t at = 0;
  for (int field = 0; field < 3; ++field) at = stty.find(':', at) + 1;
  const std::size_t end = stty.find(':', at);
  std::ostringstream modes;
  modes << std::hex << (localModes(stty) & ~static_cast<std::uint64_t>(ECHOCTL));
  return stty.substr(0, at) + modes.str() + stty.substr(end);
}

TEST(PlainOutputE2E, ATerminalWithoutEscapeCodesGetsThePlainTranscript) {
  // TERM unset; TERM empty or dumb give the same mode
  // (tests/unit/run_mode_test.cpp).
  TmuxSession session = TmuxSession::shell("unset TERM\nexec " + quelmar(), options());
  Program program;
  ASSERT_TRUE(waitForProgram(session, program));
  // A terminal that cannot place its cursor keeps its own line editing:
  // the keyboard is read a line at a time, with the modes it was found in,
  // but for a control key echoed as "^X" (ECHOCTL on: an Esc echoed as
  // itself would act on the terminal).
  ASSERT_EQ(withoutEchoctl(sttyOf(program.tty)),
            withoutEchoctl(session.sttyBefore().value_or("")))
      << "the keyboard is not read a line at a time";
  ASSERT_TRUE(echoctlOn(sttyOf(program.tty))) << "a control key is echoed as itself";
  // The terminal echoes a line as it is typed: each answer waits for its
  // question, as a player's would, or its echo lands before the prompt.
  for (const std::string& line : kPassLines) {
    ASSERT_TRUE(everyKeyRead(session, program)) << "before \"" << line << "\"";
    session.typeLine(line);
  }
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_TRUE(leftAsFound(session));
  // The whole of the pane, its history included.
  const std::string withAttributes = session.tmux({"capture-pane", "-p", "-e", "-S", "-"});
  EXPECT_EQ(withAttributes.find('\x1b'), std::string::npos)
      << "colours or blinking on the pane:\n" << withAttributes;
  EXPECT_TRUE(golden_update::matchesGoldenText(
      joined(linesOf(session.tmux({"capture-pane", "-p", "-S", "-"}))), "transcript_pass.txt"));
}

TEST(PlainOutputE2E, NoColorKeepsTheTextAndTheBlinkingTitle) {
  TmuxSession coloured(quelmarAlone(), options());
  TmuxSession plain(quelmarAlone(), options({{"NO_COLOR", "1"}}));
  ASSERT_TRUE(play(coloured, kPurchase));
  ASSERT_TRUE(play(plain, kPurchase));
  ASSERT_TRUE(coloured.waitForGolden(Golden::fixture("purchase_total_race_menu.screen")));
  ASSERT_TRUE(waitForQuestion(plain, "choix :"));
  const PaneSnapshot want = coloured.screen();
  const PaneSnapshot have = plain.screen();
  ASSERT_FALSE(want.cell(5, 1).defaultFg) << "the reference run shows no colour";
  EXPECT_EQ(have.text(), want.text());
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      const PaneCell& cell = have.cell(r, c);
      SCOPED_TRACE("row " + std::to_string(r) + ", column " + std::to_string(c));
      EXPECT_TRUE(cell.defaultFg && cell.defaultBg) << "a colour under NO_COLOR";
      EXPECT_EQ(cell.blink, want.cell(r, c).blink);
      if (cell.blink != want.cell(r, c).blink || !(cell.defaultFg && cell.defaultBg)) return;
    }
  }
  EXPECT_TRUE(have.cell(1, 1).blink) << "the title does not blink";
}

}  // namespace
}  // namespace e2e
