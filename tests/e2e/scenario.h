// SPDX-License-Identifier: MIT
// The run of the program as the tmux tests play it: waiting at a question,
// the answers (answers.h) typed to their questions, a run whose standard input is read from a file, with
// the report it ends on when the file ends too soon, the program's process
// in the pane, the ways a test ends a run, and the terminal left behind.
#pragma once

#include <sys/types.h>

#include <regex>
#include <string>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "answers.h"
#include "tmux_session.h"

namespace e2e {

// Waits until the program waits at a question (waitsAtQuestion).
::testing::AssertionResult waitForQuestion(TmuxSession& quelmar, std::string_view prompt);

// Waits for each question in turn and types its line.
::testing::AssertionResult play(TmuxSession& quelmar, const Answers& answers);

// The program with its standard input read from a file of these bytes.
TmuxSession fromFile(const std::string& contents);

// The row of the fatal report of an input that ends inside a question,
// whatever module name and address it gives.
const std::regex& pastEndReport();

// The program among the descendants of the pane's script: the subshell that
// runs it may have forked again or not.
std::optional<pid_t> findProgram(const TmuxSession& session);

struct Program {
  pid_t pid = -1;
  std::string tty;
};

// Waits for the program to run in the pane and to wait for its first key.
::testing::AssertionResult waitForProgram(TmuxSession& session, Program& program);

// Once "Appuyez sur une touche" shows and the pause before the key wait is
// over, one key ends the run.
::testing::AssertionResult pressAKeyAtTheEnd(TmuxSession& session, pid_t pid);

// Ends a run whatever its question or line holds: Ctrl+C, then a key. A
// Ctrl+C that an unfinished sequence swallowed is typed again, but only
// while the program still waits for keys, never into the shell after it.
::testing::AssertionResult endWithTheBreakKey(TmuxSession& session, pid_t pid,
                                              Milliseconds deadline = Milliseconds(20000));

// The terminal as the program found it: the same modes, the cursor shown,
// no alternate screen left on, automatic wrap on. Polls: tmux may still be reading the last
// bytes when the exit status is written.
::testing::AssertionResult leftAsFound(TmuxSession& session);

// A shell command that waits for the test to call go() before it starts
// the program, so that the terminal can be given its size first.
std::string afterGo(const std::string& command);
void go(TmuxSession& session);

}  // namespace e2e
