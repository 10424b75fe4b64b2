// The program holds whatever terminal it runs on and however it is ended:
// every way a run ends gives the terminal back as it was found with the last
// screen left in view; a stop gives the terminal back and a continue puts the
// console back exactly; the console stands at the top left of smaller and
// larger terminals; an output that is not a terminal, or a terminal that
// takes no escape codes, gets the plain transcript; arguments are answered
// without touching the terminal; and no input, piped or typed, however
// hostile, makes the program crash or hang.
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

#include "scenario.h"
#include "pane_snapshot.h"
#include "processes.h"
#include "tmux_session.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// How much hostile input is tried. Each block is a test of its own, so that
// ctest spreads the blocks over the cores; the seeds are fixed, a failure
// names the one that gave it.
constexpr int kPipedBlocks = 8;
constexpr int kPipedRunsPerBlock = 50;
constexpr int kTypedBlocks = 8;
constexpr int kTypedRunsPerBlock = 5;

// Deadlines are generous: the suite runs beside others on a loaded machine.
constexpr Milliseconds kDeadline{20000};
constexpr Milliseconds kRunDeadline{10000};

SessionOptions options(std::vector<std::pair<std::string, std::string>> environment = {},
                       std::vector<std::pair<std::string, std::string>> files = {}) {
  return SessionOptions{.environment = std::move(environment),
                        .files = std::move(files),
                        .timeout = kDeadline};
}

// The program alone, and as a word of a shell command.
std::vector<std::string> quelmarAlone() { return {quelmarBinary()}; }
std::string quelmar() { return shellQuote(quelmarBinary()); }

// The purchase of the golden race menu screen.
const Answers kPurchase = purchase({"15", "14", "13", "11", "10", "10"});

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// ---------------------------------------------------------------------------
// Every way a run ends

// The first question with "12" typed on its line.
::testing::AssertionResult type12(TmuxSession& session) {
  ::testing::AssertionResult asked = waitForQuestion(session, "Dextérité ");
  if (!asked) return asked;
  session.sendText("12");
  return session.waitForCursor(5, 13);
}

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

// How many bytes typed on a terminal wait to be read.
int keysWaiting(const std::string& tty) {
  const int fd = open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) throw std::runtime_error("cannot open " + tty + ": " + std::strerror(errno));
  int count = -1;
  const int asked = ioctl(fd, FIONREAD, &count);
  close(fd);
  if (asked != 0) throw std::runtime_error("FIONREAD on " + tty + ": " + std::strerror(errno));
  return count;
}

// Once every key typed is read, the program waits for the next one.
::testing::AssertionResult everyKeyRead(TmuxSession& session, const Program& program) {
  return session.waitFor(
      [&](const PaneSnapshot&) {
        return keysWaiting(program.tty) == 0 && waitsForKeys(program.pid);
      },
      "every key read");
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
    return matchesGolden(screen, Golden::fixture("solid_rupture.screen"));
  };
  auto killedMidLine = [](const PaneSnapshot& screen) {
    return matchesGolden(screen, Golden::fixture("solid_title_typed.screen"));
  };
  std::vector<ExitPath> paths = {
      {"the farewell", "", {},
       [toFarewell](TmuxSession& session) { return play(session, toFarewell); }, 0,
       [](const PaneSnapshot& screen) {
         return matchesGolden(screen, Golden::fixture("farewell.screen"));
       }},
      {"the break key, then a key", "", {},
       [](TmuxSession& session) -> ::testing::AssertionResult {
         ::testing::AssertionResult typed = type12(session);
         if (!typed) return typed;
         Program program;
         ::testing::AssertionResult running = waitForProgram(session, program);
         if (!running) return running;
         session.sendKey("C-c");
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
         return matchesGolden(screen, Golden::fixture("solid_fatal_report.screen"));
       }},
  };
  // A standard output that takes no write ends the run at once with one
  // line on standard error (here the pane) and status 1; nothing of the
  // screen goes anywhere else.
  auto writeFailure = [](const std::string& failure) {
    return [failure](const PaneSnapshot& screen) -> ::testing::AssertionResult {
      const std::string want = "quelmar: écriture impossible : " + failure;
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
         ::testing::AssertionResult typed = type12(session);
         if (!typed) return typed;
         Program program;
         ::testing::AssertionResult running = waitForProgram(session, program);
         if (!running) return running;
         session.sendKey("C-c");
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

TEST(SolidE2EExit, EveryWayARunEndsLeavesTheTerminalAsItWasFoundWithTheLastScreen) {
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

// The signal masks of a process, from /proc/<pid>/status: "SigCgt" (caught)
// or "SigIgn" (ignored); bit n - 1 stands for signal n.
std::uint64_t signalMask(pid_t pid, const std::string& field) {
  std::istringstream status(
      readWholeFile("/proc/" + std::to_string(pid) + "/status").value_or(""));
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field + ":", 0) == 0)
      return std::stoull(line.substr(field.size() + 1), nullptr, 16);
  throw std::runtime_error("no " + field + " for process " + std::to_string(pid));
}

// Every signal whose default ends the process is caught, so that none ends
// the run with the terminal in the program's modes; one found ignored at
// start is left ignored.
TEST(SolidE2EExit, EverySignalThatWouldEndTheRunIsCaughtUnlessFoundIgnored) {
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

TEST(SolidE2EStop, AStopGivesTheTerminalBackAndTheContinueRedrawsTheConsole) {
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

// ---------------------------------------------------------------------------
// Terminals of other sizes

TEST(SolidE2ESize, ASmallerTerminalShowsTheTopLeftAndTheWholeScreenComesBack) {
  TmuxSession session(quelmarAlone(), options());
  ASSERT_TRUE(type12(session));
  const PaneSnapshot full = session.screen();

  session.resizeWindow(60, 20);
  ASSERT_EQ(session.paneSize(), "60x20");
  EXPECT_TRUE(session.waitForTopLeft(full, 20, 60, "the top left 60x20 of the console"));

  session.resizeWindow(80, 25);
  EXPECT_TRUE(session.waitForSnapshot(full, "the whole console again"));
}

TEST(SolidE2ESize, WhatIsTypedOnASmallerTerminalShowsWhenItGrowsBack) {
  TmuxSession session(quelmarAlone(), options());
  ASSERT_TRUE(waitForQuestion(session, "Dextérité "));
  session.resizeWindow(60, 20);
  ASSERT_EQ(session.paneSize(), "60x20");
  // The six prompts stand on rows 5 to 10, in view; the race question that
  // follows is on row 23, below the window: the view moves down just far
  // enough to hold it, to the console's rows 4 to 23.
  ASSERT_TRUE(play(session, kPurchase));
  ASSERT_TRUE(waitForQuestion(session, kRaceQuestion));
  EXPECT_EQ(session.lastScreen().cursorRow(), 20);
  EXPECT_TRUE(session.waitForRow(17, "8 T'skrang"));
  EXPECT_TRUE(session.waitForRow(1, "tal"));
  EXPECT_TRUE(session.screen().rowTextTrimmed(21).empty()) << session.lastScreen().dump();

  session.resizeWindow(80, 25);
  EXPECT_TRUE(session.waitForGolden(Golden::fixture("purchase_total_race_menu.screen")));
}

// On 24 rows, rows 1 to 24 are the console's, scrolling included, and its
// row 25 (the function-key legend) shows once the terminal has 25 rows.
TEST(SolidE2ESize, ATerminalOf24RowsShowsRows1To24) {
  TmuxSession reference(quelmarAlone(), options());
  TmuxSession session = TmuxSession::shell(afterGo(quelmar()), options());
  session.resizeWindow(80, 24);
  ASSERT_EQ(session.paneSize(), "80x24");
  go(session);

  // Past the race menu the screen scrolls.
  const Answers answers = kPurchase + Answers{{std::string(kRaceQuestion), "0"},
                                              {std::string(kAdjustQuestion), "2"}};
  ASSERT_TRUE(play(reference, answers));
  ASSERT_TRUE(play(session, answers));
  ASSERT_TRUE(waitForQuestion(reference, "Choix :"));
  ASSERT_TRUE(waitForQuestion(session, "Choix :"));
  const PaneSnapshot want = reference.screen();
  EXPECT_TRUE(session.waitForTopLeft(want, 24, 80, "rows 1 to 24 of the console"));

  // Ctrl+T: the legend on row 25, outside this terminal.
  reference.sendKey("C-t");
  session.sendKey("C-t");
  ASSERT_TRUE(reference.waitForText("1       2       3"));
  const PaneSnapshot withLegend = reference.screen();
  EXPECT_TRUE(
      session.waitForTopLeft(withLegend, 24, 80, "rows 1 to 24 with the legend out of view"));

  session.resizeWindow(80, 25);
  EXPECT_TRUE(session.waitForSnapshot(withLegend, "the 25 rows with the legend"));
}

// Many sizes in a row with no key pressed: each storm ends with the console
// painted for its last size, without waiting for a key.
TEST(SolidE2ESize, AStormOfResizesEndsPaintedForTheLastSize) {
  TmuxSession session(quelmarAlone(), options());
  ASSERT_TRUE(type12(session));
  const PaneSnapshot full = session.screen();
  constexpr int kStorms = 6;
  constexpr int kResizesPerStorm = 40;
  for (int storm = 0; storm < kStorms; ++storm) {
    const bool endsSmall = storm % 2 == 0;
    SCOPED_TRACE("storm " + std::to_string(storm));
    std::vector<std::string> commands;
    for (int i = 0; i < kResizesPerStorm; ++i) {
      const bool last = i == kResizesPerStorm - 1;
      const int columns = last ? (endsSmall ? 60 : 80) : 30 + (i * 17 + storm * 5) % 71;
      const int rows = last ? (endsSmall ? 20 : 25) : 8 + (i * 7 + storm) % 22;
      if (!commands.empty()) commands.emplace_back(";");
      commands.insert(commands.end(), {"resize-window", "-x", std::to_string(columns), "-y",
                                       std::to_string(rows)});
    }
    session.tmux(commands);
    if (endsSmall) {
      ASSERT_EQ(session.paneSize(), "60x20");
      EXPECT_TRUE(session.waitForTopLeft(full, 20, 60, "the top left 60x20 of the console"));
    } else {
      ASSERT_EQ(session.paneSize(), "80x25");
      EXPECT_TRUE(session.waitForSnapshot(full, "the whole console"));
    }
  }
}

TEST(SolidE2ESize, OnALargerTerminalTheConsoleSitsTopLeftAndTheRestIsBlank) {
  const std::pair<const char*, bool> cases[] = {{"started on 100x30", true},
                                                {"grown to 100x30 at a question", false}};
  for (const auto& [what, startedLarge] : cases) {
    SCOPED_TRACE(what);
    TmuxSession session = TmuxSession::shell(afterGo(quelmar()), options());
    if (startedLarge) session.resizeWindow(100, 30);
    go(session);
    ASSERT_TRUE(session.waitForGolden(Golden::fixture("title_first_prompt.screen")));
    if (!startedLarge) session.resizeWindow(100, 30);
    ASSERT_EQ(session.paneSize(), "100x30");
    ASSERT_TRUE(play(session, kPurchase));
    EXPECT_TRUE(session.waitForGolden(Golden::fixture("purchase_total_race_menu.screen")));

    const std::vector<std::string> rows = linesOf(session.tmux({"capture-pane", "-p"}));
    EXPECT_LE(rows.size(), 25u) << joined(rows);
    for (std::size_t r = 0; r < rows.size(); ++r)
      EXPECT_LE(splitGlyphs(rows[r]).size(), 80u) << "row " << r + 1 << ": " << rows[r];
  }
}

// ---------------------------------------------------------------------------
// Keys typed before the start

// While the shell still starts the program, the terminal's line discipline
// takes the keys and makes each Enter a line feed: those keys answer the
// questions all the same, a line left unfinished included. Once the program
// reads the keyboard itself, Ctrl+J does nothing, as ever.
TEST(SolidE2EEarlyKeys, LinesTypedBeforeTheStartAnswerTheFirstQuestions) {
  TmuxSession session = TmuxSession::shell(afterGo(quelmar()), options());
  ASSERT_TRUE(session.waitFor(
      [&](const PaneSnapshot&) { return fs::exists(session.directory() / "stty.before"); },
      "the shell waiting to start the program"));
  session.sendText("10\r12\r1");
  ASSERT_TRUE(session.waitForText("12")) << "the line discipline did not echo the keys";
  go(session);
  ASSERT_TRUE(session.waitForCursor(7, 12));
  EXPECT_TRUE(session.waitForRow(5, "Dextérité 10"));
  EXPECT_TRUE(session.waitForRow(6, "Force 12"));
  EXPECT_TRUE(session.waitForRow(7, "Endurance 1"));

  session.sendText("3\n");
  Program program;
  ASSERT_TRUE(waitForProgram(session, program));
  ASSERT_TRUE(everyKeyRead(session, program));
  EXPECT_EQ(session.screen().rowTextTrimmed(7), "Endurance 13") << session.lastScreen().dump();
  EXPECT_TRUE(session.lastScreen().rowTextTrimmed(8).empty()) << "Ctrl+J ended the line";
  session.sendKey("Enter");
  EXPECT_TRUE(waitForQuestion(session, "Perception "));
  ASSERT_TRUE(endWithTheBreakKey(session, program.pid));
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_TRUE(leftAsFound(session));
}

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

TEST(SolidE2EPlain, AnOutputThatIsNotATerminalGetsThePlainTranscript) {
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
    EXPECT_EQ(*out, goldenTranscript());
    EXPECT_EQ(session.screen().text(), "") << "the terminal was written to";
  }
}

// The closing message and its key wait are for a player at the terminal:
// with either side redirected, the break key ends the run at once.
TEST(SolidE2EPlain, TheBreakKeyEndsAtOnceWhenEitherSideIsRedirected) {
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
TEST(SolidE2EPlain, ASignalKeepsTheTranscriptSoFar) {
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
TEST(SolidE2EPlain, APipelineThatStopsReadingEndsTheRun) {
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
    EXPECT_EQ(out->rfind("Quelmar v1.4\n", 0), 0u) << *out;
    const std::string err = readWholeFile(session.directory() / "err.txt").value_or("");
    const std::string message =
        std::string("quelmar: écriture impossible : tube rompu\n");
    EXPECT_EQ(err, run.message ? message : std::string()) << err;
  }
}

// True while the process sleeps in a write.
bool blockedInWrite(pid_t pid) {
  std::istringstream call(
      readWholeFile("/proc/" + std::to_string(pid) + "/syscall").value_or(""));
  long number = -1;
  return call >> number && number == SYS_write;
}

// A reader that never reads holds the run up in a write: the first SIGTERM
// cannot be acted on there, a second one ends the run at once.
TEST(SolidE2EPlain, ASecondSignalEndsARunHeldUpInAWrite) {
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

TEST(SolidE2EPlain, ATerminalWithoutEscapeCodesGetsThePlainTranscript) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> environment;
    std::string commandLine;
  };
  const Case cases[] = {
      {"TERM=dumb", {{"TERM", "dumb"}}, "exec " + quelmar()},
      {"TERM empty", {{"TERM", ""}}, "exec " + quelmar()},
      {"TERM unset", {}, "unset TERM\nexec " + quelmar()},
  };
  for (const Case& run : cases) {
    SCOPED_TRACE(run.what);
    TmuxSession session = TmuxSession::shell(run.commandLine, options(run.environment));
    Program program;
    ASSERT_TRUE(waitForProgram(session, program));
    // A terminal that cannot place its cursor keeps its own line editing:
    // the keyboard is read a line at a time, with the modes it was found in.
    ASSERT_EQ(sttyOf(program.tty), session.sttyBefore().value_or(""))
        << "the keyboard is not read a line at a time";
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
    EXPECT_EQ(joined(linesOf(session.tmux({"capture-pane", "-p", "-S", "-"}))),
              goldenTranscript());
  }
}

TEST(SolidE2EPlain, NoColorKeepsTheTextAndTheBlinkingTitle) {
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

// ---------------------------------------------------------------------------
// Arguments

TEST(SolidE2EArguments, HelpAndVersionAnswerOnStandardOutputAndAnythingElseIsRefused) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string named;  // the argument a refusal names
  };
  const Case cases[] = {
      {{"--help"}, 0, ""},
      {{"--version"}, 0, ""},
      {{"-h"}, 2, "-h"},
      {{"--aide"}, 2, "--aide"},
      {{"help"}, 2, "help"},
      {{""}, 2, ""},
      {{"--help", "--help"}, 2, "--help"},
      {{"--help", "extra"}, 2, "extra"},
      {{"--version", "x"}, 2, "x"},
      {{"extra", "--help"}, 2, "extra"},
      {{"-"}, 2, "-"},
  };
  for (const Case& run : cases) {
    std::vector<std::string> argv = {quelmarBinary()};
    argv.insert(argv.end(), run.args.begin(), run.args.end());
    std::string words;
    for (const std::string& arg : run.args) words += " " + shellQuote(arg);
    SCOPED_TRACE("quelmar" + words);

    Finished direct = runProgram(argv, {.deadline = kRunDeadline});
    ASSERT_EQ(direct.status, run.status);
    if (run.status == 0) {
      EXPECT_EQ(direct.err, "");
      ASSERT_FALSE(direct.out.empty());
      EXPECT_EQ(direct.out.back(), '\n');
      if (run.args[0] == "--version") {
        EXPECT_EQ(direct.out, "Quelmar v1.4\n");
      } else {
        EXPECT_EQ(direct.out.rfind("Usage: quelmar", 0), 0u) << direct.out;
      }
    } else {
      EXPECT_EQ(direct.out, "");
      EXPECT_EQ(std::count(direct.err.begin(), direct.err.end(), '\n'), 1) << direct.err;
      EXPECT_GT(direct.err.size(), 1u);
      EXPECT_EQ(direct.err.back(), '\n');
      EXPECT_NE(direct.err.find(" : " + run.named + " ("), std::string::npos)
          << "does not name \"" << run.named << "\": " << direct.err;
    }

    // In a terminal: what it printed after what was there, nothing else.
    TmuxSession session =
        TmuxSession::shell("echo avant\nexec " + quelmar() + words, options());
    EXPECT_EQ(session.waitForExit(), run.status);
    EXPECT_TRUE(leftAsFound(session));
    std::string expected;
    for (const std::string& line : linesOf("avant\n" + direct.out + direct.err)) {
      std::vector<std::string> glyphs = splitGlyphs(line);
      for (std::size_t at = 0; at < glyphs.size() || at == 0; at += kColumns) {
        std::string row;
        for (std::size_t k = at; k < std::min(glyphs.size(), at + kColumns); ++k) row += glyphs[k];
        expected += row + "\n";
        if (glyphs.empty()) break;
      }
    }
    EXPECT_TRUE(session.waitFor(
        [&](const PaneSnapshot& screen) { return screen.text() + "\n" == expected; },
        "the output below \"avant\""));
    EXPECT_EQ(session.tmux({"capture-pane", "-p", "-e"}).find('\x1b'), std::string::npos);
  }
}

// ---------------------------------------------------------------------------
// Hostile input

int pick(std::mt19937& rng, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(rng);
}

std::string randomBytes(std::mt19937& rng, int count, int low, int high) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += static_cast<char>(pick(rng, low, high));
  return bytes;
}

std::string randomParameters(std::mt19937& rng) {
  std::string params;
  if (pick(rng, 0, 5) == 0) params += "<=>?"[pick(rng, 0, 3)];
  const int count = pick(rng, 0, 5);
  for (int i = 0; i < count; ++i) {
    if (i > 0) params += pick(rng, 0, 6) == 0 ? ':' : ';';
    switch (pick(rng, 0, 3)) {
      case 0: params += std::to_string(pick(rng, 0, 9)); break;
      case 1: params += std::to_string(pick(rng, 0, 300)); break;
      case 2: params += std::string(static_cast<std::size_t>(pick(rng, 10, 40)), '9'); break;
      default: break;  // an empty parameter
    }
  }
  return params;
}

// One escape sequence, a well-formed key or anything that starts like one.
std::string escapeSequence(std::mt19937& rng) {
  static const char* const kKeys[] = {
      "\x1b[A",    "\x1b[B",     "\x1b[C",    "\x1b[D",   "\x1b[H",    "\x1b[F",
      "\x1b[1;5C", "\x1b[1;5D",  "\x1b[1;3A", "\x1b[2~",  "\x1b[3~",   "\x1b[5~",
      "\x1b[6~",   "\x1b[5;5~",  "\x1bOP",    "\x1bOQ",   "\x1b[15~",  "\x1b[24~",
      "\x1b[1;2P", "\x1b[[A",    "\x1b[Z",    "\x1b[13;5u", "\x1b[27;5;13~",
      "\x1b[200~", "\x1b[201~",  "\x1bOM",    "\x1bOa",   "\x1b[11^",  "\x1b[1;1R",
      "\x1b[12;40R"};
  switch (pick(rng, 0, 9)) {
    case 0: return "\x1b";
    case 1: return "\x1b\x1b";
    case 2:
      return std::string("\x1b[") + randomParameters(rng) +
             static_cast<char>(pick(rng, 0, 3) == 0 ? pick(rng, 0x20, 0x2f) : pick(rng, 0x40, 0x7e));
    case 3: return std::string("\x1b[") + randomParameters(rng);  // never finished
    case 4: return std::string("\x1bO") + static_cast<char>(pick(rng, 0x20, 0x7e));
    case 5: return std::string("\x1b[[") + static_cast<char>(pick(rng, 0x20, 0x7e));
    case 6: return std::string("\x1b") + static_cast<char>(pick(rng, 0, 255));
    case 7: {
      std::string text = std::string("\x1b") + "]P_X^"[pick(rng, 0, 4)];
      text += randomBytes(rng, pick(rng, 0, 300), 0x20, 0x7e);
      const int close = pick(rng, 0, 3);
      if (close == 0) text += '\a';
      if (close == 1) text += "\x1b\\";
      return text;
    }
    case 8: return std::string("\x1b\x1b") + kKeys[pick(rng, 0, static_cast<int>(std::size(kKeys)) - 1)];
    default: return kKeys[pick(rng, 0, static_cast<int>(std::size(kKeys)) - 1)];
  }
}

// Bytes of every kind: answer lines that move the run on through its
// questions, escape sequences, control bytes, long lines, UTF-8 good and bad.
std::string hostileInput(std::mt19937& rng, int chunks) {
  static const char* const kText[] = {"é", "ê", "à", "€", "\u2500", "\xc3", "\xc3\x28",
                                      "\xe2\x82", "\xff", "\xfe\xff", "\xf0\x9f\x98\x80",
                                      "\xed\xa0\x80", "\xc0\xaf"};
  static const char* const kLineEnds[] = {"\r", "\n", "\r\n", "\n\r"};
  std::string bytes;
  for (int i = 0; i < chunks; ++i) {
    switch (pick(rng, 0, 9)) {
      case 0:
      case 1: {
        const int n = pick(rng, -5, 30);
        bytes += (pick(rng, 0, 4) == 0 ? std::to_string(n) + "." + std::to_string(pick(rng, 0, 99))
                                       : std::to_string(n)) +
                 kLineEnds[pick(rng, 0, 3)];
        break;
      }
      case 2:
      case 3: bytes += escapeSequence(rng); break;
      case 4: bytes += randomBytes(rng, pick(rng, 1, 40), 0, 255); break;
      case 5: bytes += randomBytes(rng, pick(rng, 1, 4), 0, 31); break;
      case 6:
        bytes += std::string(static_cast<std::size_t>(pick(rng, 60, 400)),
                             "9 a-E.,+"[pick(rng, 0, 7)]);
        break;
      case 7: bytes += kText[pick(rng, 0, static_cast<int>(std::size(kText)) - 1)]; break;
      case 8: bytes += randomBytes(rng, pick(rng, 1, 12), 0x20, 0x7e); break;
      default: bytes += "\x14\t\b\x7f\x12\x1a\x0b\x0e\x05"[pick(rng, 0, 8)]; break;
    }
  }
  return bytes;
}

std::string printable(std::string_view bytes, std::size_t most = 300) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size() && i < most; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b >= 0x20 && b < 0x7f && b != '\\') {
      text += static_cast<char>(b);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      text += hex;
    }
  }
  if (bytes.size() > most) text += "...";
  return text;
}

class SolidE2EHostilePiped : public ::testing::TestWithParam<int> {};

TEST_P(SolidE2EHostilePiped, RandomBytesOnStandardInputEndTheRunWithStatusZero) {
  char pattern[] = "/tmp/quelmar-hostile-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path directory = pattern;
  const std::string input = (directory / "input").string();
  int failures = 0;
  for (int run = 0; run < kPipedRunsPerBlock; ++run) {
    const unsigned seed = static_cast<unsigned>(GetParam() * 1000 + run);
    std::mt19937 rng(seed);
    const std::string bytes = hostileInput(rng, pick(rng, 1, 80));
    std::ofstream(input, std::ios::binary | std::ios::trunc) << bytes;
    const Finished finished =
        runProgram({quelmarBinary()}, {.input = input, .collect = false, .deadline = kRunDeadline});
    if (finished.status == 0) continue;
    ++failures;
    ADD_FAILURE() << "seed " << seed << ": "
                  << (finished.status ? "exit status " + std::to_string(*finished.status)
                                      : std::string("still running after the deadline"))
                  << "\ninput (" << bytes.size() << " bytes): " << printable(bytes);
  }
  std::error_code ignored;
  fs::remove_all(directory, ignored);
  RecordProperty("runs", kPipedRunsPerBlock);
  RecordProperty("failures", failures);
}

INSTANTIATE_TEST_SUITE_P(SolidE2ESeeds, SolidE2EHostilePiped, ::testing::Range(0, kPipedBlocks));

// What a player could type: a stroke of raw bytes or a named key. The bytes
// that raise a signal from a terminal in its ordinary modes (Ctrl+C, Ctrl+Z,
// Ctrl+\) are left out: once a run has ended on its own, what is still typed
// goes to the pane's shell. Ctrl+C comes last, to end the run.
void typeHostile(TmuxSession& session, std::mt19937& rng) {
  static const char* const kNames[] = {
      "Escape", "Tab",    "BTab",    "BSpace", "Enter",  "Left",    "Right",  "Up",
      "Down",   "Home",   "End",     "IC",     "DC",     "PPage",   "NPage",  "F1",
      "F2",     "F5",     "F10",     "F12",    "C-Left", "C-Right", "C-Home", "C-End",
      "M-x",    "M-1",    "M-Up",    "S-F3",   "C-F5",   "C-t",     "C-e",    "C-u",
      "C-r",    "C-k",    "C-n",     "C-b",    "C-f",    "C-Enter", "M-Enter", "S-Left"};
  const int strokes = pick(rng, 1, 12);
  for (int i = 0; i < strokes; ++i) {
    if (session.exitStatus()) return;
    if (pick(rng, 0, 2) == 0) {
      session.sendKey(kNames[pick(rng, 0, static_cast<int>(std::size(kNames)) - 1)]);
      continue;
    }
    std::string bytes = hostileInput(rng, pick(rng, 1, 6));
    std::erase_if(bytes, [](char c) { return c == '\0' || c == '\x03' || c == '\x1a' || c == '\x1c'; });
    if (bytes.size() > 1500) bytes.resize(1500);
    session.sendText(bytes);
  }
}

// One typed run: random strokes, then the break key; nothing else than a
// run ended with status 0 and the terminal given back will do.
::testing::AssertionResult typedRun(unsigned seed) {
  std::mt19937 rng(seed);
  TmuxSession session(quelmarAlone(), options());
  Program program;
  ::testing::AssertionResult started = waitForProgram(session, program);
  if (!started) return started;
  typeHostile(session, rng);
  ::testing::AssertionResult ended = endWithTheBreakKey(session, program.pid);
  if (!ended) return ended;
  const std::optional<int> status = session.waitForExit();
  if (status != 0)
    return ::testing::AssertionFailure()
           << (status ? "exit status " + std::to_string(*status) : std::string("no exit"))
           << "\n" << session.screen().dump();
  return leftAsFound(session);
}

class SolidE2EHostileTyped : public ::testing::TestWithParam<int> {};

TEST_P(SolidE2EHostileTyped, RandomKeysThenTheBreakKeyEndTheRunWithTheTerminalRestored) {
  int failures = 0;
  for (int run = 0; run < kTypedRunsPerBlock; ++run) {
    const unsigned seed = static_cast<unsigned>(50000 + GetParam() * 1000 + run);
    ::testing::AssertionResult result = typedRun(seed);
    if (result) continue;
    ++failures;
    ADD_FAILURE() << "seed " << seed << ": " << result.message();
  }
  RecordProperty("runs", kTypedRunsPerBlock);
  RecordProperty("failures", failures);
}

INSTANTIATE_TEST_SUITE_P(SolidE2ESeeds, SolidE2EHostileTyped, ::testing::Range(0, kTypedBlocks));

}  // namespace
}  // namespace e2e
