// SPDX-License-Identifier: MIT
#include "tmux_session.h"

#include "golden_update.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

// Runs a command in an 80x25 pane of a private tmux server and reads its screen back for the
// tests. The constructor creates a temporary directory, writes a shell script there and starts the
// server on a socket in the same directory; the later tmux commands reach it through that socket.
// Input goes in with send-keys, captures come back through screen() into last_, and the waiting
// methods poll screen() until a condition holds or time runs out. The exit status and the stty
// settings come from files the script leaves in the directory, so they can be read only until
// stop() removes it.
extern char** environ;

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;
constexpr Milliseconds kPollInterval{20};
// How long a screen must stay the same before a golden is written from it.
constexpr Milliseconds kGoldenSettle{1000};

// The environment of every tmux client: that of the tests without the
// variables of a surrounding tmux or a locale of its own, plus LANG=C.UTF-8.
// The first client starts the server, which hands it on to the pane.
std::vector<std::string> clientEnvironment() {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view variable(*entry);
    std::string_view name = variable.substr(0, variable.find('='));
    // LC_ALL and LC_CTYPE take precedence over LANG, so either one left in would defeat the
    // LANG=C.UTF-8 added below.
    if (name == "TMUX" || name == "TMUX_PANE" || name == "LANG" || name == "LC_ALL" ||
        name == "LC_CTYPE")
      continue;
    variables.emplace_back(variable);
  }
  variables.emplace_back("LANG=C.UTF-8");
  return variables;
}

// Runs tmux or another program found on PATH with standard input from
// /dev/null and the clients' environment, and collects its output.
Finished run(const std::vector<std::string>& argv) {
  // Built at the first call and kept: a later change to the tests' own environment does not reach
  // tmux.
  static const std::vector<std::string> environment = clientEnvironment();
  return runProgram(argv, {.environment = environment});
}

// Looks for the compiled entry as a file. A terminfo directory files entries under their first
// letter or under that letter's hex code, so "tmux-256color" is sought in both "t" and "74".
bool terminfoHas(const std::string& name) {
  std::vector<std::string> dirs;
  if (const char* own = getenv("TERMINFO")) dirs.emplace_back(own);
  if (const char* home = getenv("HOME")) dirs.push_back(std::string(home) + "/.terminfo");
  if (const char* list = getenv("TERMINFO_DIRS")) {
    std::stringstream entries(list);
    for (std::string dir; std::getline(entries, dir, ':');)
      if (!dir.empty()) dirs.push_back(dir);
  }
  for (const char* dir : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo",
                          "/usr/lib/terminfo", "/usr/local/share/terminfo"})
    dirs.emplace_back(dir);
  // Two digits and the ending null. The cast to unsigned char keeps the value at ff or below, so
  // two digits are enough.
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(name[0]));
  for (const std::string& dir : dirs)
    for (const std::string& sub : {std::string(1, name[0]), std::string(hex)})
      if (std::filesystem::exists(dir + "/" + sub + "/" + name)) return true;
  return false;
}

// The TERM given to the pane: "screen" stands in where the system has no tmux-256color entry,
// since programs in the pane need one they can look up.
const std::string& paneTerminal() {
  static const std::string terminal = terminfoHas("tmux-256color") ? "tmux-256color" : "screen";
  return terminal;
}

// tmux reads an argument that ends in ";" as the end of a command; "\;"
// stands for a literal one.
std::string literalArgument(std::string_view text) {
  // Only a last ";" matters: "a;" becomes "a\;", while "a;b" stays as it is.
  std::string arg(text);
  if (!arg.empty() && arg.back() == ';') arg.insert(arg.size() - 1, "\\");
  return arg;
}

void writeFile(const std::filesystem::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

// Within single quotes the shell takes everything literally except the quote itself, so a quote
// closes the string, adds an escaped one and opens it again: it's becomes 'it'\''s'. An empty word
// gives '', which still counts as an argument.
std::string shellQuote(std::string_view word) {
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

std::string quelmarBinary() { return QUELMAR_BINARY; }

// Quotes each word so that the script's shell passes the arguments on unchanged: {"a b", "c"}
// becomes 'a b' 'c'. An empty list throws before a directory or a server exists.
std::string TmuxSession::commandOf(const std::vector<std::string>& argv) {
  if (argv.empty()) throw std::invalid_argument("TmuxSession: no program to run");
  std::string line;
  for (const std::string& word : argv) line += (line.empty() ? "" : " ") + shellQuote(word);
  return line;
}

TmuxSession::TmuxSession(const std::vector<std::string>& argv, SessionOptions options)
    : TmuxSession(ShellLine{commandOf(argv)}, std::move(options)) {}

// The line goes into the script unquoted, so its shell syntax takes effect. The returned object is
// built directly in the caller's place; no temporary is destroyed, which would stop the session.
TmuxSession TmuxSession::shell(const std::string& commandLine, SessionOptions options) {
  return TmuxSession(ShellLine{commandLine}, std::move(options));
}

TmuxSession::TmuxSession(ShellLine command, SessionOptions options) : options_(std::move(options)) {
  try {
    start(command.text);
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so a half-started
    // session is taken down here.
    stop();
    throw;
  }
}

TmuxSession::~TmuxSession() { stop(); }

void TmuxSession::start(const std::string& commandLine) {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/quelmar-e2e-XXXXXX";
  if (mkdtemp(pattern) == nullptr)
    throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
  directory_ = pattern;
  socket_ = (directory_ / "sock").string();

  // Written before the server starts, so the command finds them in its working directory from the
  // outset.
  for (const auto& [name, content] : options_.files) writeFile(directory_ / name, content);

  // A trap that does nothing, rather than an ignored signal: the script survives Ctrl+C and goes
  // on to record the status, while the command gets the default action back, as ignored signals
  // would be inherited.
  std::string script = "trap : INT QUIT\nexport LANG='C.UTF-8'\n";
  // Exported after LANG, so an option may replace it. Only the value is quoted; the name must be a
  // valid shell variable name.
  for (const auto& [name, value] : options_.environment)
    script += "export " + name + "=" + shellQuote(value) + "\n";
  // The parentheses confine an "exit" in the command to a subshell, and $? is saved before another
  // command overwrites it. The status is renamed into place so that a reader never finds it half
  // written, and it comes after stty.after, which is therefore complete once the status exists.
  // The sleep keeps the pane alive with its last screen.
  script +=
      "stty -g > stty.before 2>/dev/null\n"
      "(\n" + commandLine + "\n)\n"
      "status=$?\n"
      "stty -g > stty.after 2>/dev/null\n"
      "echo \"$status\" > status.part && mv status.part status\n"
      "exec sleep 2147483647\n";
  writeFile(directory_ / "run.sh", script);

  // window-size may only be set once a session exists: tmux 3.3a crashes
  // when it is set on a server without one.
  std::string started = tmux({"start-server", ";",
                              "set", "-s", "escape-time", "0", ";",
                              "set", "-g", "default-terminal", paneTerminal(), ";",
                              "set", "-g", "status", "off", ";",
                              "set", "-g", "default-size", "80x25", ";",
                              "new-session", "-d", "-P", "-F", "#{pane_id} #{pid} #{pane_pid}",
                              "-x", "80", "-y", "25", "-c", directory_.string(),
                              "--", "/bin/sh", (directory_ / "run.sh").string(), ";",
                              "set", "-g", "window-size", "manual", ";",
                              "set", "-g", "remain-on-exit", "on"});
  std::istringstream ids(started);
  // Expects one line such as "%0 1234 1235": the pane, the server's process and the pane's
  // process. stop() needs both process ids to kill them.
  ids >> pane_ >> serverPid_ >> panePid_;
  if (pane_.empty() || pane_[0] != '%' || serverPid_ <= 0 || panePid_ <= 0)
    throw std::runtime_error("tmux new-session printed \"" + started + "\"");

  std::string size = tmux({"display-message", "-p", "-t", pane_, "#{pane_width}x#{pane_height}"});
  if (size != "80x25\n")
    throw std::runtime_error("the pane is " + size.substr(0, size.size() - 1) + ", not 80x25");
}

void TmuxSession::stop() noexcept {
  // The pane's process group first: the command and the script go at once,
  // whatever they do with the SIGHUP of a closing terminal. Nothing waits for
  // them to be reaped; that is the server's business, or init's.
  if (panePid_ > 0) kill(-panePid_, SIGKILL);
  // run() rather than tmux(), as a non-zero status must lead to the kill below and not to an
  // exception. A throw leaving this noexcept method would end the whole test program.
  if (!socket_.empty()) {
    bool stopped = false;
    try {
      stopped = run({"tmux", "-S", socket_, "kill-server"}).status == 0;
    } catch (...) {
    }
    if (!stopped && serverPid_ > 0) kill(serverPid_, SIGKILL);
  }
  // Last, because the socket that kill-server connects to lies in this directory.
  if (!directory_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
}

std::string TmuxSession::tmux(const std::vector<std::string>& args) const {
  // The session's own socket keeps it apart from other tmux servers, and /dev/null as
  // configuration keeps the user's settings out. A lone ";" among the arguments separates
  // commands, so callers can send several in one call.
  std::vector<std::string> argv = {"tmux", "-u", "-S", socket_, "-f", "/dev/null"};
  argv.insert(argv.end(), args.begin(), args.end());
  Finished result = run(argv);
  if (result.status != 0) {
    std::string command;
    for (const std::string& arg : args) command += " " + arg;
    throw std::runtime_error("tmux" + command + " failed (status " +
                             std::to_string(result.status.value_or(-1)) + "): " + result.err);
  }
  return result.out;
}

void TmuxSession::sendText(std::string_view text) {
  if (text.empty()) return;
  // With -l the text is typed letter by letter, so "Enter" is five characters and not the key;
  // "--" lets it start with a dash.
  tmux({"send-keys", "-t", pane_, "-l", "--", literalArgument(text)});
}

void TmuxSession::sendKeys(std::initializer_list<std::string_view> names) {
  // Without -l tmux looks the names up as keys, such as "C-t" or "Enter".
  std::vector<std::string> args = {"send-keys", "-t", pane_};
  for (std::string_view name : names) args.emplace_back(name);
  tmux(args);
}

void TmuxSession::typeLine(std::string_view text) {
  sendText(text);
  sendKey("Enter");
}

std::string TmuxSession::paneTty() const {
  std::string tty = tmux({"display-message", "-p", "-t", pane_, "#{pane_tty}"});
  if (!tty.empty() && tty.back() == '\n') tty.pop_back();
  return tty;
}

void TmuxSession::resizeWindow(int columns, int rows) {
  // Does not wait for the program to repaint; callers wait for the screen they expect.
  tmux({"resize-window", "-t", pane_, "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

std::string TmuxSession::paneSize() const {
  std::string size = tmux({"display-message", "-p", "-t", pane_, "#{pane_width}x#{pane_height}"});
  if (!size.empty() && size.back() == '\n') size.pop_back();
  return size;
}

PaneSnapshot TmuxSession::screen() {
  // One command list, so the text and the cursor belong to the same moment.
  std::string out = tmux({"capture-pane", "-p", "-e", "-N", "-t", pane_, ";",
                          "display-message", "-p", "-t", pane_,
                          "#{cursor_x} #{cursor_y} #{cursor_flag}"});
  if (out.empty() || out.back() != '\n') throw std::runtime_error("short capture: " + out);
  // The cursor's line is the last one. Starting at size - 2 skips its own newline: in "ab\n3 0
  // 1\n" the search finds index 2, so the cursor's line starts at 3.
  std::size_t split = out.rfind('\n', out.size() - 2);
  std::size_t cursorStart = split == std::string::npos ? 0 : split + 1;
  std::istringstream cursor(out.substr(cursorStart));
  int x = -1;
  int y = -1;
  int shown = -1;
  if (!(cursor >> x >> y >> shown)) throw std::runtime_error("no cursor in capture: " + out);
  // tmux counts from 0 and the snapshot from 1: "3 0 1" is row 1, column 4, cursor shown. A
  // capture that throws earlier leaves the previous screen in last_ for failure messages.
  last_ =
      PaneSnapshot::parse(std::string_view(out).substr(0, cursorStart), y + 1, x + 1, shown == 1);
  return last_;
}

::testing::AssertionResult TmuxSession::waitFor(
    const std::function<bool(const PaneSnapshot&)>& done, std::string_view what,
    std::optional<Milliseconds> timeout) {
  Milliseconds limit = timeout.value_or(options_.timeout);
  auto deadline = Clock::now() + limit;
  // Rewriting goldens: the screen it waits on, and since when it shows so.
  golden_update::Polling polling;
  std::string steady;
  auto steadySince = Clock::now();
  // The screen is checked before the deadline, so even a zero timeout gets one look.
  for (;;) {
    try {
      if (done(screen())) return ::testing::AssertionSuccess();
      if (golden_update::enabled()) {
        std::string now = last_.dump();
        if (now != steady) {
          steady = std::move(now);
          steadySince = Clock::now();
        } else if (Clock::now() - steadySince >= kGoldenSettle) {
          golden_update::Settled settled;
          // The screen has stayed the same for kGoldenSettle, so the condition is tried again on
          // that same capture while `settled` is in scope. If it still fails, the settling time
          // starts over.
          if (done(last_)) return ::testing::AssertionSuccess();
          steadySince = Clock::now();
        }
      }
    } catch (const std::exception& error) {
      // An exception from tmux or from the condition ends the wait at once instead of being
      // retried until the deadline.
      return ::testing::AssertionFailure() << "waiting for " << what << ": " << error.what()
                                           << "\nlast screen:\n" << last_.dump();
    }
    if (Clock::now() >= deadline) break;
    std::this_thread::sleep_for(kPollInterval);
  }
  return ::testing::AssertionFailure() << "timed out after " << limit.count()
                                       << " ms waiting for " << what << "\nlast screen:\n"
                                       << last_.dump();
}

::testing::AssertionResult TmuxSession::waitForText(std::string_view text,
                                                    std::optional<Milliseconds> timeout) {
  return waitFor([text](const PaneSnapshot& s) { return s.contains(text); },
                 "\"" + std::string(text) + "\" on the screen", timeout);
}

::testing::AssertionResult TmuxSession::waitForRow(int row, std::string_view text,
                                                   std::optional<Milliseconds> timeout) {
  std::string wanted(text);
  // Drops trailing spaces, since the row it is compared with is trimmed. For text of spaces alone
  // the search gives npos, npos + 1 is 0, and the empty string left matches a blank row.
  wanted.erase(wanted.find_last_not_of(' ') + 1);
  return waitFor([row, wanted](const PaneSnapshot& s) { return s.rowTextTrimmed(row) == wanted; },
                 "row " + std::to_string(row) + " to read \"" + wanted + "\"", timeout);
}

::testing::AssertionResult TmuxSession::waitForCursor(int row, int column,
                                                      std::optional<Milliseconds> timeout) {
  return waitFor(
      [row, column](const PaneSnapshot& s) {
        return s.cursorRow() == row && s.cursorColumn() == column;
      },
      "the cursor at row " + std::to_string(row) + ", column " + std::to_string(column), timeout);
}

::testing::AssertionResult TmuxSession::waitForGolden(const Golden& golden,
                                                      std::optional<Milliseconds> timeout) {
  ::testing::AssertionResult waited = waitFor(
      [&golden](const PaneSnapshot& s) { return static_cast<bool>(matchesGolden(s, golden)); },
      "the screen " + golden.name(), timeout);
  if (waited) return waited;
  // Compared with last_, the screen of the final poll, so that the message opens with what
  // differs.
  std::optional<std::string> difference = golden.firstDifference(last_);
  return ::testing::AssertionFailure() << difference.value_or("") << "\n" << waited.message();
}

::testing::AssertionResult TmuxSession::waitForSnapshot(const PaneSnapshot& want,
                                                        std::string_view what,
                                                        std::optional<Milliseconds> timeout) {
  ::testing::AssertionResult shown = waitFor(
      [&](const PaneSnapshot& screen) { return screen.dump() == want.dump(); }, what, timeout);
  if (!shown) shown << "\nexpected:\n" << want.dump();
  return shown;
}

::testing::AssertionResult TmuxSession::waitForTopLeft(const PaneSnapshot& want, int rows,
                                                       int columns, std::string_view what,
                                                       std::optional<Milliseconds> timeout) {
  // Lives outside the condition so that the last poll's difference is still there for the message;
  // it stays empty if no capture succeeded.
  std::optional<std::string> difference;
  ::testing::AssertionResult shown = waitFor(
      [&](const PaneSnapshot& screen) {
        difference = topLeftDifference(screen, want, rows, columns);
        return !difference;
      },
      what, timeout);
  if (!shown)
    shown << "\n" << difference.value_or("") << "\nexpected the top left of:\n" << want.dump();
  return shown;
}

// No value means the file could not be opened, which callers tell apart from an empty file.
std::optional<std::string> TmuxSession::readFile(const char* name) const {
  std::ifstream in(directory_ / name, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::optional<int> TmuxSession::exitStatus() const {
  std::optional<std::string> text = readFile("status");
  if (!text) return std::nullopt;
  try {
    // stoi stops at the newline, so "0\n" gives 0. No file yet means that the command has not
    // finished; text without a number counts the same.
    return std::stoi(*text);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<int> TmuxSession::waitForExit(std::optional<Milliseconds> timeout) {
  auto deadline = Clock::now() + timeout.value_or(options_.timeout);
  for (;;) {
    if (std::optional<int> status = exitStatus()) return status;
    bool dead = false;
    try {
      dead = tmux({"display-message", "-p", "-t", pane_, "#{pane_dead}"}) == "1\n";
    } catch (const std::exception&) {
      // A server that no longer answers is treated as a dead pane, so the wait ends without
      // running to its deadline.
      dead = true;
    }
    // Reads the status once more, as the script may have written it after the check at the top of
    // the loop. The result is empty on a timeout, or if the pane died before the script recorded a
    // status.
    if (dead || Clock::now() >= deadline) return exitStatus();
    std::this_thread::sleep_for(kPollInterval);
  }
}

std::optional<std::string> TmuxSession::sttyBefore() const {
  std::optional<std::string> text = readFile("stty.before");
  if (text && !text->empty() && text->back() == '\n') text->pop_back();
  return text;
}

// Complete once exitStatus() has a value, because the script writes this file first.
std::optional<std::string> TmuxSession::sttyAfter() const {
  std::optional<std::string> text = readFile("stty.after");
  if (text && !text->empty() && text->back() == '\n') text->pop_back();
  return text;
}

}  // namespace e2e
