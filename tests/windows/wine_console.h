// SPDX-License-Identifier: MIT
// A Windows console program under test in its own wine console window.
//
// Each session has a fresh directory (/tmp/quelmar-wine-XXXXXX) holding its
// own wine prefix, linked from a template prefix that tools/wine_run.sh
// makes once per build (under a lock: tests run side by side), with
// winedbg's crash dialog off, so a crash ends the program instead of
// waiting for a click; its own X server
// (Xvfb on a display number the server picks, key repeat off), so tests
// never share a window, a focus or a wineserver. The program runs in a
// `wineconsole` window there, either as the first process of its console
// (`Start::OwnConsole`, as a double click starts it) or started by the dump
// tool's host mode in a console the host made (`Start::Hosted`, as from a
// shell), which records the console before the program and after it.
//
// Keys are typed into the window with xdotool. The console is read by the
// dump tool attached to the program's process: each read is one dump
// (ConsoleDump); a hosted program that ended before the tool could attach
// (its input a short file) is read from the host's record of the end. A
// snapshot for the golden screens is the merge of the
// dumps of a little more than one blinking period (mergedSnapshot). Every
// wait polls up to a deadline and returns a gtest AssertionResult that
// carries the last screen when it fails. The destructor ends the wine
// processes of the prefix, the X server and removes the directory,
// whatever the test did.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../e2e/pane_snapshot.h"
#include "console_state.h"

namespace e2e::windows {

using Milliseconds = std::chrono::milliseconds;

// Generous: the suite runs beside others on a loaded machine.
inline constexpr Milliseconds kDeadline{30000};

enum class Start { Hosted, OwnConsole };

struct WineOptions {
  Start start = Start::Hosted;
  // Variables set for the program beside the session's own.
  std::vector<std::pair<std::string, std::string>> environment{};
  // Files written into the session directory first (the program runs there).
  std::vector<std::pair<std::string, std::string>> files{};
  // Hosted: the file of the session directory that is the program's
  // standard input, as a redirection would give it; the console otherwise.
  std::string input{};
  Milliseconds timeout = kDeadline;
  // OwnConsole: the dump tool attaches only once the window's title starts
  // with this text (the program has set it), so that the program counts the
  // processes of its console before the tool becomes one of them.
  std::string titleFirst{};
};

// The exes the tests run, from the cross build.
std::filesystem::path quelmarExe();
std::filesystem::path dumpExe();
std::filesystem::path standinExe();

// A Linux path as wine names it (Z:\...).
std::string windowsPath(const std::filesystem::path& path);

// The environment of a wine process in this prefix (WINEPREFIX, WINEDEBUG,
// the DLL overrides), "NAME=value" each; the template prefix made first.
std::vector<std::string> wineEnvironment(const std::filesystem::path& prefix);
// A private prefix at `prefix`, linked from the template.
void makePrefix(const std::filesystem::path& prefix);

// A run under plain `wine`, no console window: standard input read from a
// file of these bytes, standard output written to a file or to a pipe whose
// reader has gone, in a prefix of its own.
enum class Output { File, ClosedPipe };
struct RedirectedRun {
  std::optional<int> status;  // as wine gives it: above 255 it wraps; nothing if it hung
  std::string out;
  std::string err;
};
RedirectedRun runRedirected(const std::vector<std::string>& argv, const std::string& input,
                            Output output = Output::File, Milliseconds deadline = kDeadline);

class WineConsole {
 public:
  // argv[0] is an exe; the arguments follow.
  explicit WineConsole(std::vector<std::string> argv, WineOptions options = {});
  ~WineConsole();
  WineConsole(const WineConsole&) = delete;
  WineConsole& operator=(const WineConsole&) = delete;

  // --- typing, into the console's window
  // Characters as they are (xdotool type).
  void type(std::string_view text);
  // Keys by their X names, in order: Return, BackSpace, Left, ctrl+Left,
  // Home, End, Insert, Delete, KP_Home, Escape, ctrl+c, ctrl+t, F1, ...
  void keys(std::initializer_list<std::string_view> names);
  void key(std::string_view name) { keys({name}); }
  void typeLine(std::string_view text);

  // --- reading the console
  ConsoleDump dump();
  // The merge of dumps over a little more than a blinking period.
  PaneSnapshot screen();
  const PaneSnapshot& lastScreen() const { return last_; }
  const ConsoleDump& lastDump() const;

  // Polls single dumps (cheap: no blink seen) until `done` holds.
  ::testing::AssertionResult waitForDump(const std::function<bool(const ConsoleDump&)>& done,
                                         std::string_view what,
                                         std::optional<Milliseconds> timeout = std::nullopt);
  // Polls merged screens until `done` holds.
  ::testing::AssertionResult waitFor(const std::function<bool(const PaneSnapshot&)>& done,
                                     std::string_view what,
                                     std::optional<Milliseconds> timeout = std::nullopt);
  ::testing::AssertionResult waitForGolden(const Golden& golden,
                                           std::optional<Milliseconds> timeout = std::nullopt);
  // The question waits: the cursor shown right after the prompt.
  ::testing::AssertionResult waitForQuestion(std::string_view prompt);
  ::testing::AssertionResult waitForRow(int row, std::string_view text);

  // --- the end
  // The program's exit code once it has ended, waiting up to the timeout.
  std::optional<unsigned long> waitForExit(std::optional<Milliseconds> timeout = std::nullopt);
  // Hosted: the console before the program started and after it ended.
  std::optional<ConsoleDump> before() const;
  std::optional<ConsoleDump> after() const;
  // Hosted: the program ended and gave back every fact of the console.
  ::testing::AssertionResult givenBack();

  const std::filesystem::path& directory() const { return directory_; }

 private:
  // Ends every process of the session and removes its directory.
  void end();
  void startX();
  void findWindow(Milliseconds timeout);
  void waitForTitle();
  void attach();
  void run(const std::vector<std::string>& argv) const;
  std::optional<std::string> readFile(const std::string& name) const;

  WineOptions options_;
  std::string exeName_;
  std::filesystem::path directory_;
  std::string display_;
  pid_t xServer_ = -1;
  pid_t console_ = -1;
  pid_t dumper_ = -1;
  int toDumper_ = -1;
  int fromDumper_ = -1;
  std::string window_;
  std::string pending_;
  std::optional<ConsoleDump> lastDump_;
  PaneSnapshot last_;
};

}  // namespace e2e::windows
