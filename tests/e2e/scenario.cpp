// SPDX-License-Identifier: MIT
#include "scenario.h"

#include <chrono>
#include <cstddef>
#include <fstream>

#include "pane_snapshot.h"

namespace e2e {

::testing::AssertionResult waitForQuestion(TmuxSession& quelmar, std::string_view prompt) {
  // The predicate holds its own copy of the prompt, so it does not lean on the buffer behind the
  // view.
  const std::string wanted(prompt);
  return quelmar.waitFor(
      [wanted](const PaneSnapshot& screen) { return waitsAtQuestion(screen, wanted); },
      "the question \"" + wanted + "\"");
}

::testing::AssertionResult play(TmuxSession& quelmar, const Answers& answers) {
  for (const auto& [prompt, line] : answers) {
    ::testing::AssertionResult asked = waitForQuestion(quelmar, prompt);
    // Stopping here keeps the line from being typed at a question it does not belong to; the lines
    // after it are not typed either.
    if (!asked) return asked << " (before typing \"" << line << "\")";
    quelmar.typeLine(line);
  }
  return ::testing::AssertionSuccess();
}

TmuxSession fromFile(const std::string& contents) {
  // The path is quoted because it becomes part of a shell command, while the redirection stays
  // outside the quotes for the shell to act on.
  return TmuxSession::shell(shellQuote(quelmarBinary()) + " < answers.txt",
                            {.files = {{"answers.txt", contents}}});
}

const std::regex& pastEndReport() {
  // Over char strings .{8} counts bytes, not characters, and the addresses match in upper-case
  // hexadecimal only: "01AF:00C4" fits, "01af:00c4" does not.
  static const std::regex report(
      "Entrée hors des limites du fichier dans module .{8} à l'adresse "
      "[0-9A-F]{4}:[0-9A-F]{4}");
  return report;
}

std::optional<pid_t> findProgram(const TmuxSession& session) {
  return findDescendant(session.panePid(), quelmarBinary());
}

::testing::AssertionResult waitForProgram(TmuxSession& session, Program& program) {
  ::testing::AssertionResult found = session.waitFor(
      [&](const PaneSnapshot&) {
        // Looked up afresh at each poll, as the shell may not have started the program yet. The
        // caller's pid is set only once that process waits for keys.
        std::optional<pid_t> pid = findProgram(session);
        if (!pid || !waitsForKeys(*pid)) return false;
        program.pid = *pid;
        return true;
      },
      "the program waiting for a key");
  if (found) program.tty = session.paneTty();
  return found;
}

::testing::AssertionResult pressAKeyAtTheEnd(TmuxSession& session, pid_t pid) {
  ::testing::AssertionResult waiting = session.waitFor(
      [pid](const PaneSnapshot& screen) {
        return screen.contains("Appuyez sur une touche pour retourner au système") &&
               waitsForKeys(pid);
      },
      "the key wait of the abnormal end");
  if (!waiting) return waiting;
  // Success means the key was sent, not that the run is over: the caller still waits for the exit.
  session.sendText("x");
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult endWithTheBreakKey(TmuxSession& session, pid_t pid,
                                              Milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < end) {
    ::testing::AssertionResult idle = session.waitFor(
        [&](const PaneSnapshot&) { return session.exitStatus().has_value() || waitsForKeys(pid); },
        "the program waiting for a key");
    if (!idle) return idle;
    // The wait above also returns when the run has ended, so this comes before any key is sent.
    if (session.exitStatus()) return ::testing::AssertionSuccess();
    if (session.lastScreen().contains("Appuyez sur une touche pour retourner au système")) {
      session.sendText("x");
      return ::testing::AssertionSuccess();
    }
    // The result of the wait that follows is dropped on purpose: after 2000 ms without the message
    // the loop tries again, about ten times within the default 20000 ms.
    session.sendKey("C-c");
    // Either the break shows, or the program waits again without it.
    session.waitFor(
        [](const PaneSnapshot& screen) { return screen.contains("Appuyez sur une touche"); },
        "the break key", Milliseconds(2000));
  }
  return ::testing::AssertionFailure() << "the break key never ended the run\n"
                                       << session.lastScreen().dump();
}

::testing::AssertionResult leftAsFound(TmuxSession& session) {
  std::optional<std::string> before = session.sttyBefore();
  std::optional<std::string> after = session.sttyAfter();
  // An empty record is refused too, or two empty ones would compare equal and pass.
  if (!before || before->empty()) return ::testing::AssertionFailure() << "no stty.before";
  // A missing second record differs from the first, so it fails here and prints as "(none)".
  if (after != before)
    return ::testing::AssertionFailure() << "terminal modes not restored:\n before " << *before
                                         << "\n after  " << after.value_or("(none)");
  ::testing::AssertionResult cursor = session.waitFor(
      [](const PaneSnapshot& screen) { return screen.cursorVisible(); }, "the cursor shown");
  if (!cursor) return cursor;
  const std::string alternate = session.tmux({"display-message", "-p", "#{alternate_on}"});
  if (alternate != "0\n") return ::testing::AssertionFailure() << "the alternate screen is on";
  const std::string wrap = session.tmux({"display-message", "-p", "#{wrap_flag}"});
  if (wrap != "1\n") return ::testing::AssertionFailure() << "automatic wrap is left off";
  return ::testing::AssertionSuccess();
}

std::string afterGo(const std::string& command) {
  // With exec the program takes the shell's place, so its exit status is the script's.
  return "while [ ! -e go ]; do sleep 0.02; done\nexec " + command;
}

// The temporary stream creates and closes the file within this statement; the loop in afterGo()
// tests only that it exists.
void go(TmuxSession& session) { std::ofstream(session.directory() / "go").put('\n'); }

}  // namespace e2e
