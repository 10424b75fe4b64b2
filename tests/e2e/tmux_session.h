// SPDX-License-Identifier: MIT
// A program under test in its own tmux server.
//
// Every session starts a private server on a socket in a fresh directory
// (/tmp/quelmar-e2e-XXXXXX/sock), so tests run side by side and never meet a
// server of the user's or of CI. The server reads no configuration file and
// is set up as the console expects its terminal: one pane of exactly 80
// columns by 25 rows (no status line, window size fixed), TERM tmux-256color
// (screen where that entry is missing), UTF-8 (-u and LANG=C.UTF-8), and no
// delay after Esc (escape-time 0). The destructor kills the server and what
// still runs in the pane, and removes the directory, whatever the test did.
//
// The pane runs a small shell script in that directory:
//
//   trap : INT QUIT               the script outlives a Ctrl+C; the command
//                                 still gets the default action
//   stty -g > stty.before         the terminal modes the command finds
//   ( COMMAND )                   argv quoted, or the shell line as given; in
//                                 a subshell, so an `exit` ends only it
//   stty -g > stty.after          the modes it leaves behind
//   echo STATUS > status          its exit status, written last
//   exec sleep ...                keeps the pane, its screen and cursor as the
//                                 command left them
//
// Nothing else writes to the pane, so the screen read after the end is the
// program's own. Keys typed before the command has set up its terminal go
// through the line discipline: wait for the first screen before typing.
//
// Every wait polls the pane about every 20 ms up to a deadline and returns a
// gtest AssertionResult that carries the last screen when it fails, so tests
// write ASSERT_TRUE(session.waitForText("Total :")).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "pane_snapshot.h"
#include "processes.h"

namespace e2e {

struct SessionOptions {
  // Variables exported for the command (LANG=C.UTF-8 is always there unless
  // given here).
  std::vector<std::pair<std::string, std::string>> environment{};
  // Files written into the session directory before the command starts; the
  // command runs in that directory, so `quelmar < answers.txt` finds them.
  std::vector<std::pair<std::string, std::string>> files{};
  // The deadline of every wait that is not given one.
  Milliseconds timeout{5000};
};

class TmuxSession {
 public:
  // Runs a program with its arguments; no shell sees them.
  explicit TmuxSession(const std::vector<std::string>& argv, SessionOptions options = {});
  // Runs a shell command line, for redirections and pipes.
  static TmuxSession shell(const std::string& commandLine, SessionOptions options = {});

  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // --- typing
  // Types text as it is, byte for byte (send-keys -l).
  void sendText(std::string_view text);
  // Presses keys by their tmux names, in order: Enter, Escape, C-c, BSpace,
  // Tab, Left, Right, Up, Down, Home, End, IC, DC, PPage, NPage, F1...F12,
  // C-Left, M-x ...
  void sendKeys(std::initializer_list<std::string_view> names);
  void sendKey(std::string_view name) { sendKeys({name}); }
  // Types a line and presses Enter.
  void typeLine(std::string_view text);

  // --- the pane's terminal
  // The device of the pane's terminal, "/dev/pts/N".
  std::string paneTty() const;
  // Gives the window, and so the pane, this size.
  void resizeWindow(int columns, int rows);
  // "80x25": the pane's size as tmux reports it.
  std::string paneSize() const;

  // --- reading the screen
  // Captures the pane now.
  PaneSnapshot screen();
  // The snapshot taken by the last capture or wait.
  const PaneSnapshot& lastScreen() const { return last_; }

  ::testing::AssertionResult waitFor(const std::function<bool(const PaneSnapshot&)>& done,
                                     std::string_view what,
                                     std::optional<Milliseconds> timeout = std::nullopt);
  // The text stands somewhere on one row.
  ::testing::AssertionResult waitForText(std::string_view text,
                                         std::optional<Milliseconds> timeout = std::nullopt);
  // The row, trailing blanks trimmed, is exactly this text.
  ::testing::AssertionResult waitForRow(int row, std::string_view text,
                                        std::optional<Milliseconds> timeout = std::nullopt);
  ::testing::AssertionResult waitForCursor(int row, int column,
                                           std::optional<Milliseconds> timeout = std::nullopt);
  // The screen matches a golden screen; the failure names the first
  // difference of the last snapshot.
  ::testing::AssertionResult waitForGolden(const Golden& golden,
                                           std::optional<Milliseconds> timeout = std::nullopt);
  // The pane shows exactly this snapshot: glyphs, colours and cursor.
  ::testing::AssertionResult waitForSnapshot(const PaneSnapshot& want, std::string_view what,
                                             std::optional<Milliseconds> timeout = std::nullopt);
  // The pane shows the top left rows x columns of `want` and nothing beside
  // it (see topLeftDifference).
  ::testing::AssertionResult waitForTopLeft(const PaneSnapshot& want, int rows, int columns,
                                            std::string_view what,
                                            std::optional<Milliseconds> timeout = std::nullopt);

  // --- the end of the program
  // The exit status if the command has ended (128 + n after signal n).
  std::optional<int> exitStatus() const;
  // Waits for the end; nothing if the command still runs at the deadline or
  // if the pane died without reporting.
  std::optional<int> waitForExit(std::optional<Milliseconds> timeout = std::nullopt);
  // `stty -g` of the pane before the command and after it ended.
  std::optional<std::string> sttyBefore() const;
  std::optional<std::string> sttyAfter() const;

  // --- plumbing
  const std::filesystem::path& directory() const { return directory_; }
  const std::string& socket() const { return socket_; }
  // The pid of the script in the pane (its process group holds the command).
  pid_t panePid() const { return panePid_; }
  // Runs one tmux command line on this server and returns its standard output;
  // a ";" word separates commands. Throws std::runtime_error when tmux fails.
  std::string tmux(const std::vector<std::string>& args) const;

 private:
  struct ShellLine {
    std::string text;
  };
  TmuxSession(ShellLine command, SessionOptions options);
  static std::string commandOf(const std::vector<std::string>& argv);
  void start(const std::string& commandLine);
  void stop() noexcept;
  std::optional<std::string> readFile(const char* name) const;

  SessionOptions options_;
  std::filesystem::path directory_;
  std::string socket_;
  std::string pane_;  // the pane's id, "%0"
  pid_t serverPid_ = -1;
  pid_t panePid_ = -1;
  PaneSnapshot last_;
};

// The path of the binary under test.
std::string quelmarBinary();
// A word quoted for the shell.
std::string shellQuote(std::string_view word);

}  // namespace e2e
