// SPDX-License-Identifier: MIT
// Every end of quelmar.exe that wine can show gives the console back as it
// was (modes, code pages, colour table, attribute, cursor, sizes, title) and
// leaves its last screen in the window; started as the only process of its
// console, as a double click starts it, the program keeps the window open
// until a key; a run whose input and output are files writes the same
// transcript as on Linux, and one whose output takes no write ends with one
// line and status 1.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../e2e/processes.h"
#include "creation/program_flow.h"
#include "quelmar_play.h"
#include "wine_console.h"

namespace e2e::windows {
namespace {

TEST(QuelmarWindowsEnds, EachEndLeavesItsScreenAndGivesTheConsoleBack) {
  struct Case {
    const char* what;
    std::string input;  // the program's standard input; the console when empty
    Answers answers;    // typed into the console
    const char* lastScreen;
  };
  const Case cases[] = {
      {"the farewell", "", passToFarewell(), "farewell.screen"},
      {"a redirected input that answers to the farewell", "10\r10\r10\r10\r10\r10\r0\r2\r3\r", {},
       "farewell.screen"},
      {"the end of a redirected input inside a question", "10\r", {},
       "past_end_fatal_report.screen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WineOptions options;
    if (!c.input.empty()) {
      options.files = {{"answers.txt", c.input}};
      options.input = "answers.txt";
    }
    WineConsole quelmar({quelmarExe().string()}, options);
    ASSERT_TRUE(play(quelmar, c.answers));
    EXPECT_EQ(quelmar.waitForExit(), 0u);
    EXPECT_TRUE(lastScreenIs(quelmar, Golden::fixture(c.lastScreen)));
    EXPECT_TRUE(quelmar.givenBack());
  }
}

TEST(QuelmarWindowsEnds, InAConsoleOfItsOwnTheWindowStaysOpenUntilAKey) {
  WineConsole quelmar({quelmarExe().string()},
                      {.start = Start::OwnConsole, .titleFirst = std::string(kVersionText)});
  ASSERT_TRUE(quelmar.waitForQuestion("Dextérité "));
  EXPECT_EQ(quelmar.lastDump().fact("title"), kVersionText);
  ASSERT_TRUE(play(quelmar, passToFarewell()));
  // The farewell stays; the title says a key closes the window.
  ASSERT_TRUE(quelmar.waitForDump(
      [](const ConsoleDump& now) {
        const std::string title = now.fact("title");
        return title.starts_with(kVersionText) && title != kVersionText;
      },
      "the title asking for a key"));
  EXPECT_TRUE(quelmar.waitForGolden(Golden::fixture("farewell.screen")));
  EXPECT_EQ(quelmar.waitForExit(Milliseconds(500)), std::nullopt) << "ended without a key";
  quelmar.type("x");
  EXPECT_EQ(quelmar.waitForExit(), 0u);
  EXPECT_NE(quelmar.lastDump().fact("title").find("quelmar.exe"), std::string::npos)
      << "the window's title not given back: " << quelmar.lastDump().fact("title");
}

TEST(QuelmarWindowsEnds, FilesInAndOutGiveTheSameTranscriptAsOnLinux) {
  std::string typed;
  for (const char* line : {"abc", "15", "14", "13", "11", "10", "10", "3", "1", "2", "1"})
    typed += std::string(line) + "\r";
  const RedirectedRun run = runRedirected({quelmarExe().string()}, typed);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const std::optional<std::string> golden =
      readWholeFile(std::string(QUELMAR_FIXTURES) + "/transcript_pass.txt");
  ASSERT_TRUE(golden);
  EXPECT_EQ(run.out, *golden);
}

TEST(QuelmarWindowsEnds, TheOptionsAnswerOnStandardOutputOrRefuseWithStatus2) {
  const RedirectedRun version = runRedirected({quelmarExe().string(), "--version"}, "");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string(kVersionText) + "\n");
  const RedirectedRun refused = runRedirected({quelmarExe().string(), "--nope"}, "");
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
}

TEST(QuelmarWindowsEnds, AWriteThatFailsEndsTheRunWithOneLineAndStatus1) {
  const RedirectedRun run =
      runRedirected({quelmarExe().string()}, "10\r10\r", Output::ClosedPipe);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_NE(run.err.find("quelmar: "), std::string::npos) << run.err;
}

}  // namespace
}  // namespace e2e::windows
