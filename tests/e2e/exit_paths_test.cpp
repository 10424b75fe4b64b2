// SPDX-License-Identifier: MIT
// Every way a run ends gives the terminal back as it was found, with the last
// screen left in view; every signal that would end the run is caught unless
// it was found ignored; a stop gives the terminal back and a continue puts
// the console back exactly.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

#include "creation/program_run.h"
#include "scenario.h"
#include "pane_snapshot.h"
#include "processes.h"
#include "tmux_session.h"
#include "program_runs.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Every way a run ends

struct ExitPath {
  std::string what;
  std::string commandLine;  // the program alone when empty
  std::vector<std::pair<std::string, std::string>> files;
  // Brings the run to its end.
  std::function<::testing::AssertionResult(TmuxSession&)> end;
  int status;
  // What the pane shows once the program has ended.
  std::function<::testing::AssertionResult(const PaneSnapshot&)> lastScreen;
};

// "12" typed at the first question, then the break key; `program` is the
// run that took it.
::testing::AssertionResult breakAtTheFirstQuestion(TmuxSession& session, Program& program) {
  ::testing::AssertionResult typed = type12(session);
  if (!typed) return typed;
  ::testing::AssertionResult running = waitForProgram(session, program);
  if (!running) return running;
  session.sendKey("C-c");
  return ::testing::AssertionSuccess();
}

// A question waits with "12" typed; the signal goes to the program alone.
std::function<::testing::AssertionResult(TmuxSession&)> signalAtAQuestion(int sig) {
  return [sig](TmuxSession& session) -> ::testing::AssertionResult {
    ::testing::AssertionResult typed = type12(session);
    if (!typed) return typed;
    Program program;
    ::testing::AssertionResult running = waitForProgram(session, program);
    if (!running) return running;
    if (kill(program.pid, sig) != 0)
      return ::testing::AssertionFailure() << "kill: " << std::strerror(errno);
    return ::testing::AssertionSuccess();
  };
}

std::vector<ExitPath> exitPaths() {
  const Answers toFarewell =
      toLevelMenu(kTens, "0", "2") + Answers{{std::string(kLevelQuestion), "3"}};
  auto rupture = [](const PaneSnapshot& screen) {
    return matchesGolden(screen, Golden::fixture("break_key_last_screen.screen"));
  };
  auto killedMidLine = [](const PaneSnapshot& screen) {
    return matchesGolden(screen, Golden::fixture("killed_with_12_typed.screen"));
  };
  std::vector<ExitPath> paths = {
      {"the farewell", "", {},
       [toFarewell](TmuxSession& session) { return play(session, toFarewell); }, 0,
       [](const PaneSnapshot& screen) {
         return matchesGolden(screen, Golden::fixture("farewell.screen"));
       }},
      {"the break key, then a key", "", {},
       [](TmuxSession& session) -> ::testing::AssertionResult {
         Program program;
         ::testing::AssertionResult broken = breakAtTheFirstQuestion(session, program);
         if (!broken) return broken;
         return pressAKeyAtTheEnd(session, program.pid);
       },
       0, rupture},
      {"SIGINT from outside, then a key", "", {},
       [](TmuxSession& session) -> ::testing::AssertionResult {
         ::testing::AssertionResult sent = signalAtAQuestion(SIGINT)(session);
         if (!sent) return sent;
         std::optional<pid_t> pid = findProgram(session);
         if (!pid) return ::testing::AssertionFailure() << "the program is gone";
         return pressAKeyAtTheEnd(session, *pid);
       },
       0, rupture},
      {"the end of redirected input", "exec " + quelmar() + " < answers.txt",
       {{"answers.txt", "10\r"}}, [](TmuxSession&) { return ::testing::AssertionSuccess(); },
       0,
       [](const PaneSnapshot& screen) -> ::testing::AssertionResult {
         if (!std::regex_match(screen.rowTextTrimmed(7), pastEndReport()))
           return ::testing::AssertionFailure() << "no fatal report on row 7\n" << screen.dump();
         return matchesGolden(screen, Golden::fixture("past_end_fatal_report.screen"));
       }},
  };
  // A standard output that takes no write ends the run at once with one
  // line on standard error (here the pane) and status 1; nothing of the
  // screen goes anywhere else.
  auto writeFailure = [](const std::string& failure) {
    return [failure](const PaneSnapshot& screen) -> ::testing::AssertionResult {
      std::string want = writeFailedLine(failure);
      want.pop_back();  // the pane shows the line without its line feed
      if (screen.text() != want)
        return ::testing::AssertionFailure() << "not the one line \"" << want << "\"\n"
                                             << screen.dump();
      return ::testing::AssertionSuccess();
    };
  };
  // Rows go to a file once they leave the screen: the answers up to the
  // level lines scroll the first ones off.
  const std::string toLevelLines = "10\r10\r10\r10\r10\r10\r0\r2\r";
  auto typedBlind = [toLevelLines](TmuxSession& session) -> ::testing::AssertionResult {
    Program program;
    ::testing::AssertionResult running = waitForProgram(session, program);
    if (!running) return running;
    session.sendText(toLevelLines);
    return ::testing::AssertionSuccess();
  };
  auto byItself = [](TmuxSession&) { return ::testing::AssertionSuccess(); };
  for (const auto& [what, redirection, typed, error] :
       {std::tuple{"the keyboard into /dev/full", " > /dev/full", true,
                   "plus de place sur le périphérique"},
        std::tuple{"a file into /dev/full", " < answers.txt > /dev/full", false,
                   "plus de place sur le périphérique"},
        std::tuple{"standard output closed", " >&-", false, "descripteur de fichier invalide"},
        std::tuple{"standard output closed, input from a file", " < answers.txt >&-", false,
                   "descripteur de fichier invalide"}}) {
    paths.push_back({what, "exec " + quelmar() + redirection, {{"answers.txt", toLevelLines}},
                     typed ? decltype(ExitPath::end)(typedBlind) : byItself, 1,
                     writeFailure(error)});
  }
  // The break byte of a file ends the run after "*Rupture*" with no key
  // wait; the shell's prompt then starts a row of its own.
  paths.push_back({"the break byte in redirected input", "exec " + quelmar() + " < answers.txt",
                   {{"answers.txt", "12\x03"}}, byItself, 0,
                   [](const PaneSnapshot& screen) -> ::testing::AssertionResult {
                     if (screen.rowTextTrimmed(5) != "Dextérité 12*Rupture*" ||
                         !screen.rowTextTrimmed(6).empty() || screen.cursorRow() != 6 ||
                         screen.cursorColumn() != 1)
                       return ::testing::AssertionFailure()
                              << "not \"*Rupture*\" with the cursor below it\n" << screen.dump();
                     return ::testing::AssertionSuccess();
                   }});
  // Signals that end the process by default, faults among them: each is
  // caught, the terminal put back, and the process ends by it.
  for (const auto& [sig, name] :
       {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGHUP, "SIGHUP"}, std::pair{SIGQUIT, "SIGQUIT"},
        std::pair{SIGUSR1, "SIGUSR1"}, std::pair{SIGALRM, "SIGALRM"},
        std::pair{SIGSEGV, "SIGSEGV"}, std::pair{SIGABRT, "SIGABRT"}}) {
    paths.push_back({std::string(name) + " at a question", "", {}, signalAtAQuestion(sig),
                     128 + sig, killedMidLine});
  }
  // The key wait after the break key has hidden the cursor again.
  paths.push_back(
      {"SIGTERM in the key wait after the break key", "", {},
       [](TmuxSession& session) -> ::testing::AssertionResult {
         Program program;
         ::testing::AssertionResult broken = breakAtTheFirstQuestion(session, program);
         if (!broken) return broken;
         ::testing::AssertionResult waiting = session.waitFor(
             [&](const PaneSnapshot& screen) {
               return screen.contains("Appuyez sur une touche pour retourner au système") &&
                      waitsForKeys(program.pid);
             },
             "the key wait of the abnormal end");
         if (!waiting) return waiting;
         if (kill(program.pid, SIGTERM) != 0)
           return ::testing::AssertionFailure() << "kill: " << std::strerror(errno);
         return ::testing::AssertionSuccess();
       },
       128 + SIGTERM,
       [](const PaneSnapshot& screen) -> ::testing::AssertionResult {
         if (screen.rowTextTrimmed(5) != "Dextérité 12*Rupture*" ||
             screen.rowText(6).rfind("Appuyez sur une touche pour retourner au système", 0) != 0)
           return ::testing::AssertionFailure() << "not the closing message\n" << screen.dump();
         return ::testing::AssertionSuccess();
       }});
  // Started with the signal ignored (nohup, trap ''), the run outlives it
  // and goes on to its farewell.
  for (const auto& [sig, name] : {std::pair{SIGHUP, "HUP"}, std::pair{SIGINT, "INT"},
                                  std::pair{SIGTERM, "TERM"}}) {
    paths.push_back({std::string("SIG") + name + " ignored from the start, sent at a question",
                     "trap '' " + std::string(name) + "\nexec " + quelmar(), {},
                     [toFarewell, sig](TmuxSession& session) -> ::testing::AssertionResult {
                       ::testing::AssertionResult asked = waitForQuestion(session, "Dextérité ");
                       if (!asked) return asked;
                       Program program;
                       ::testing::AssertionResult running = waitForProgram(session, program);
                       if (!running) return running;
                       if (kill(program.pid, sig) != 0)
                         return ::testing::AssertionFailure() << "kill: " << std::strerror(errno);
                       return play(session, toFarewell);
                     },
                     0, [](const PaneSnapshot& screen) {
                       return matchesGolden(screen, Golden::fixture("farewell.screen"));
                     }});
  }
  return paths;
}

TEST(ExitPathsE2E, EveryWayARunEndsLeavesTheTerminalAsItWasFoundWithTheLastScreen) {
  for (const ExitPath& path : exitPaths()) {
    SCOPED_TRACE(path.what);
    TmuxSession session = path.commandLine.empty()
                              ? TmuxSession(quelmarAlone(), options({}, path.files))
                              : TmuxSession::shell(path.commandLine, options({}, path.files));
    ASSERT_TRUE(path.end(session));
    EXPECT_EQ(session.waitForExit(), path.status);
    EXPECT_TRUE(leftAsFound(session));
    EXPECT_TRUE(session.waitFor([&](const PaneSnapshot& screen) { return path.lastScreen(screen); },
                                "the last screen"))
        << path.lastScreen(session.lastScreen()).message();
  }
}

// Every signal whose default ends the process is caught, so that none ends
// the run with the terminal in the program's modes; one found ignored at
// start is left ignored.
TEST(ExitPathsE2E, EverySignalThatWouldEndTheRunIsCaughtUnlessFoundIgnored) {
  const int ending[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,   SIGUSR1, SIGUSR2, SIGALRM,
                        SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGSEGV, SIGBUS,  SIGFPE,
                        SIGILL,  SIGABRT, SIGTRAP, SIGSYS,  SIGRTMIN,  SIGRTMAX};
  const int ignored[] = {SIGHUP, SIGINT, SIGTERM, SIGUSR1};
  std::string trap = "trap ''";
  for (int sig : ignored) trap += " " + std::to_string(sig);
  for (const bool withTrap : {false, true}) {
    SCOPED_TRACE(withTrap ? trap : "no signal ignored");
    TmuxSession session = TmuxSession::shell(
        (withTrap ? trap + "\n" : std::string()) + "exec " + quelmar(), options());
    Program program;
    ASSERT_TRUE(waitForProgram(session, program));
    const std::uint64_t caught = signalMask(program.pid, "SigCgt");
    const std::uint64_t ignoredMask = signalMask(program.pid, "SigIgn");
    for (int sig : ending) {
      SCOPED_TRACE("signal " + std::to_string(sig) + " (" + strsignal(sig) + ")");
      const bool keepIgnored =
          withTrap && std::find(std::begin(ignored), std::end(ignored), sig) != std::end(ignored);
      const std::uint64_t bit = std::uint64_t{1} << (sig - 1);
      EXPECT_EQ((caught & bit) != 0, !keepIgnored);
      EXPECT_EQ((ignoredMask & bit) != 0, keepIgnored);
    }
    ASSERT_TRUE(endWithTheBreakKey(session, program.pid));
    EXPECT_EQ(session.waitForExit(), 0);
  }
}

// ---------------------------------------------------------------------------
// Stop and continue

TEST(ExitPathsE2EStop, AStopGivesTheTerminalBackAndTheContinueRedrawsTheConsole) {
  struct Case {
    const char* what;
    int sig;
    bool restoresWhileStopped;  // SIGSTOP cannot be caught
  };
  for (const Case& stop : {Case{"SIGTSTP", SIGTSTP, true}, Case{"SIGSTOP", SIGSTOP, false}}) {
    SCOPED_TRACE(stop.what);
    TmuxSession session(quelmarAlone(), options());
    ASSERT_TRUE(type12(session));
    Program program;
    ASSERT_TRUE(waitForProgram(session, program));
    const PaneSnapshot before = session.screen();
    const std::string cooked = session.sttyBefore().value_or("");
    const std::string raw = sttyOf(program.tty);
    ASSERT_NE(raw, cooked) << "the program reads the keyboard in the line discipline's modes";

    ASSERT_EQ(kill(program.pid, stop.sig), 0);
    EXPECT_TRUE(session.waitFor(
        [&](const PaneSnapshot& screen) {
          std::optional<ProcessInfo> info = processInfo(program.pid);
          return info && info->state == 'T' &&
                 (!stop.restoresWhileStopped || (sttyOf(program.tty) == cooked &&
                                                 screen.cursorVisible()));
        },
        "the program stopped, the terminal as it was found"));
    EXPECT_TRUE(session.lastScreen().contains("Dextérité 12")) << "the screen was wiped";

    // Whatever ran meanwhile left its own marks on the terminal.
    writeTo(program.tty,
            "\x1b[2J\x1b[HXXXX\x1b[31;5mYYYY\x1b[12;30HZZZZ\x1b[?25l\x1b[?7h\x1b[3;10r\n\n");
    ASSERT_TRUE(session.waitForText("ZZZZ"));

    ASSERT_EQ(kill(program.pid, SIGCONT), 0);
    EXPECT_TRUE(session.waitForSnapshot(before, "the console drawn again exactly"));
    std::optional<ProcessInfo> info = processInfo(program.pid);
    ASSERT_TRUE(info);
    EXPECT_NE(info->state, 'T');
    EXPECT_EQ(sttyOf(program.tty), raw) << "the keyboard is not read as before the stop";

    // The run goes on where it was.
    session.sendKey("Enter");
    EXPECT_TRUE(waitForQuestion(session, "Force "));
    EXPECT_TRUE(session.waitForRow(5, "Dextérité 12"));
    ASSERT_TRUE(endWithTheBreakKey(session, program.pid));
    EXPECT_EQ(session.waitForExit(), 0);
    EXPECT_TRUE(leftAsFound(session));
  }
}

// A job stopped from outside, then sent on in the background (bg), leaves
// the terminal to the shell: it sets none of its modes and draws nothing,
// and stops again as a job that reads its terminal does, until fg brings
// the console back. Started with SIGTTIN ignored, it is refused its reads
// instead of stopped: it waits, the input not ended, until fg.
TEST(ExitPathsE2EStop, AJobSentOnInTheBackgroundLeavesTheTerminalToTheShell) {
  struct Case {
    const char* what;
    const char* before;  // shell words before the program's
    bool stopsAgain;
  };
  for (const Case& c : {Case{"SIGTTIN as found", "", true},
                        Case{"SIGTTIN ignored", "trap '' TTIN; ", false}}) {
    SCOPED_TRACE(c.what);
    // An interactive shell with job control that tells of a stopped job at
    // once (notify), not only before its next prompt.
    TmuxSession session = TmuxSession::shell("exec bash --norc --noprofile -o notify -i",
                                             options({{"PS1", "$ "}}));
    ASSERT_TRUE(session.waitForText("$"));
    session.typeLine(c.before + quelmar());
    ASSERT_TRUE(waitForQuestion(session, "Dextérité "));
    Program program;
    ASSERT_TRUE(waitForProgram(session, program));
    const std::string raw = sttyOf(program.tty);

    ASSERT_EQ(kill(program.pid, SIGTSTP), 0);
    ASSERT_TRUE(session.waitFor(
        [&](const PaneSnapshot& screen) {
          std::optional<ProcessInfo> info = processInfo(program.pid);
          return info && info->state == 'T' && screen.contains("Stopped");
        },
        "the job stopped and the shell told of it"));
    // The shell's own modes while it reads its command line.
    ASSERT_TRUE(session.waitFor([&](const PaneSnapshot&) { return sttyOf(program.tty) != raw; },
                                "the shell's modes"));
    const std::string shellModes = sttyOf(program.tty);

    session.typeLine("bg");
    // The shell tells of the second stop below the job it sent on.
    auto stops = [](const PaneSnapshot& screen) {
      int count = 0;
      const std::string text = screen.text();
      for (std::size_t at = text.find("Stopped"); at != std::string::npos;
           at = text.find("Stopped", at + 1))
        ++count;
      return count;
    };
    EXPECT_TRUE(session.waitFor(
        [&](const PaneSnapshot& screen) {
          std::optional<ProcessInfo> info = processInfo(program.pid);
          return info && (info->state == 'T') == c.stopsAgain && screen.contains("&") &&
                 stops(screen) == (c.stopsAgain ? 2 : 1);
        },
        c.stopsAgain ? "the job stopped again by its terminal, in the background"
                     : "the job running in the background"));
    EXPECT_EQ(sttyOf(program.tty), shellModes) << "the job in the background changed the modes";
    // Lines typed to the shell while the job waits for its terminal.
    session.typeLine("echo vu");
    EXPECT_TRUE(session.waitForText("vu")) << "the shell does not echo its command line";
    session.typeLine("echo encore");
    EXPECT_TRUE(session.waitForText("encore")) << "the shell does not echo its command line";
    EXPECT_FALSE(session.lastScreen().contains("Entrée hors des limites"))
        << "the job took the shell's input for the end of its own";
    std::optional<ProcessInfo> info = processInfo(program.pid);
    EXPECT_TRUE(info && info->state != 'Z') << "the job in the background ended";

    session.typeLine("fg");
    EXPECT_TRUE(session.waitFor(
        [&](const PaneSnapshot& screen) {
          return screen.contains("Dextérité ") && waitsForKeys(program.pid) &&
                 sttyOf(program.tty) == raw;
        },
        "the console back in the foreground, in its modes"));
    ASSERT_TRUE(endWithTheBreakKey(session, program.pid));
    EXPECT_TRUE(session.waitFor(
        [&](const PaneSnapshot&) { return sttyOf(program.tty) == shellModes; },
        "the shell's modes after the run"));
  }
}

}  // namespace
}  // namespace e2e
