// SPDX-License-Identifier: MIT
// The start of a run: keys typed before it answer the first questions, and
// the arguments are answered without touching the terminal.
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
#include "creation/program_flow.h"
#include "pane_snapshot.h"
#include "processes.h"
#include "tmux_session.h"
#include "program_runs.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Keys typed before the start

// While the shell still starts the program, the terminal's line discipline
// takes the keys and makes each Enter a line feed: those keys answer the
// questions all the same, a line left unfinished included. Once the program
// reads the keyboard itself, Ctrl+J does nothing, as ever.
TEST(StartE2EEarlyKeys, LinesTypedBeforeTheStartAnswerTheFirstQuestions) {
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
// Arguments

TEST(StartE2EArguments, HelpAndVersionAnswerOnStandardOutputAndAnythingElseIsRefused) {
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
      {{"--couleurs-du-terminal", "--help"}, 2, "--help"},
      {{"--couleurs-du-terminal", "--couleurs-du-terminal"}, 2, "--couleurs-du-terminal"},
      {{"--couleurs-du-terminal", "x"}, 2, "x"},
      {{"--lignes", "--help"}, 2, "--help"},
      {{"--lignes", "extra"}, 2, "extra"},
      {{"--help", "--lignes"}, 2, "--lignes"},
      {{"--lignes", "--lignes"}, 2, "--lignes"},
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
        EXPECT_EQ(direct.out, std::string(kVersionText) + "\n");
      } else {
        EXPECT_EQ(direct.out.rfind("Usage: quelmar", 0), 0u) << direct.out;
        EXPECT_NE(direct.out.find("  --lignes "), std::string::npos) << direct.out;
        // An 80-column terminal shows each line of the usage on one row.
        for (const std::string& line : linesOf(direct.out))
          EXPECT_LE(splitGlyphs(line).size(), std::size_t{kColumns}) << line;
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

}  // namespace
}  // namespace e2e
