// SPDX-License-Identifier: MIT
#include "wine_console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "../e2e/answers.h"
#include "../e2e/processes.h"

// Declared here because POSIX asks the program itself to declare it; withEnvironment() reads this
// process's variables through it.
extern char** environ;

namespace e2e::windows {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// A little more than one blinking period: every blinking cell shows both
// its phases in the dumps of one snapshot.
constexpr Milliseconds kBlinkWindow{700};
constexpr Milliseconds kPoll{40};

// Gives this process's whole environment with `added` laid over it: an inherited entry is dropped
// when `added` sets the same name, and the added ones follow at the end.
std::vector<std::string> withEnvironment(std::vector<std::string> added) {
  std::vector<std::string> all;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::string name(text.substr(0, text.find('=')));
    bool replaced = false;
    // The "=" is part of the comparison so that only whole names match: an added HOMEDRIVE=x does
    // not push out HOME.
    for (const std::string& mine : added) replaced = replaced || mine.starts_with(name + "=");
    if (!replaced) all.emplace_back(text);
  }
  all.insert(all.end(), added.begin(), added.end());
  return all;
}

struct Pipe {
  int read = -1;
  int write = -1;
};

Pipe makePipe() {
  int fds[2];
  // Close-on-exec keeps both ends out of every child except where spawn() hands one over. A stray
  // copy of a write end in some other process would keep the reader from ever seeing the end of
  // the stream.
  if (pipe2(fds, O_CLOEXEC) != 0)
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  return {fds[0], fds[1]};
}

// Starts a program found on PATH, in `directory`, its standard input,
// output and error the given descriptors (-1: /dev/null), `extra` as its
// descriptor 3.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const fs::path& directory, int in = -1, int out = -1, int extra = -1,
            const fs::path& errors = "/dev/null") {
  // The child carries these actions out in the order they are added, so the folder is changed
  // before any file is opened. The descriptors made by dup2 do not inherit close-on-exec and stay
  // open in the new program.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  if (in >= 0)
    posix_spawn_file_actions_adddup2(&actions, in, 0);
  else
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (out >= 0)
    posix_spawn_file_actions_adddup2(&actions, out, 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0644);
  if (extra >= 0) posix_spawn_file_actions_adddup2(&actions, extra, 3);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A group of its own: ended with all it started.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 means a new group numbered like the child itself, which is what lets endGroup() signal
  // -pid.
  posix_spawnattr_setpgroup(&attributes, 0);
  std::vector<char*> args;
  // The exec interface wants char* without const but does not write to the strings. The pointers
  // lead into `argv` and `environment`, which outlive the call.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  for (const std::string& entry : environment) env.push_back(const_cast<char*>(entry.c_str()));
  env.push_back(nullptr);
  pid_t pid = -1;
  // The error comes back as the return value, not in errno, hence strerror(failed) below.
  const int failed = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0)
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(failed));
  return pid;
}

// Kills the whole group, then reaps its leader so that no zombie is left. The pid is set to -1
// afterwards, which makes a second call do nothing; the check at the top also matters because
// kill() gives other meanings to 0 and to the negation of -1.
void endGroup(pid_t& pid) {
  if (pid <= 0) return;
  kill(-pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

void closeFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Reads what is there within the time left; false once the deadline passed
// or the other end closed.
bool readSome(int fd, std::string& into, Clock::time_point deadline) {
  // Rounded down to whole milliseconds: with less than one left the result is 0 and the deadline
  // counts as passed.
  const auto left = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now());
  if (left <= 0ms) return false;
  pollfd wanted{fd, POLLIN, 0};
  const int ready = poll(&wanted, 1, static_cast<int>(left.count()));
  // A signal that interrupts the wait is no failure: true is returned with nothing added, and the
  // caller's loop comes back with the same deadline. A plain timeout gives false.
  if (ready <= 0) return ready < 0 && errno == EINTR;
  char buffer[65536];
  const ssize_t got = ::read(fd, buffer, sizeof buffer);
  // Zero bytes mean that the other end was closed; only an interrupted read is worth another try.
  if (got <= 0) return got < 0 && errno == EINTR;
  into.append(buffer, static_cast<std::size_t>(got));
  return true;
}

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// An empty right side disables a DLL: without mscoree and mshtml wine does not stop to offer the
// installation of Mono and Gecko.
const std::vector<std::string> kWine = {"WINEDEBUG=-all", "WINEDLLOVERRIDES=mscoree,mshtml="};

// The template prefix, made once per build by the project's wine runner
// (its recipe: winedbg's crash dialog off, warmed): the first start of wine
// in a new prefix takes seconds, a linked copy of a warm one milliseconds.
// It is copied only once its wineserver has ended and written the registry,
// and no wine runs in it after that.
void makeTemplate() {
  const fs::path prefix = QUELMAR_WINE_TEMPLATE;
  // The marker is looked for twice: here without the lock, which keeps the usual call cheap, and
  // again under the lock, since another test process may have made the template while this one
  // waited.
  if (fs::exists(prefix / ".quelmar-template")) return;
  fs::create_directories(prefix.parent_path());
  // Not the runner's own lock file: it takes that one itself.
  const std::string lockPath = prefix.string() + ".template-lock";
  const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // Blocks until any other process that is making the template has finished.
  if (lock < 0 || flock(lock, LOCK_EX) != 0) throw std::runtime_error("cannot lock " + lockPath);
  if (!fs::exists(prefix / ".quelmar-template")) {
    std::vector<std::string> environment = kWine;
    environment.push_back("WINEPREFIX=" + prefix.string());
    const RunOptions options{.deadline = 300000ms, .environment = withEnvironment(environment)};
    Finished made = runProgram(
        {"bash", QUELMAR_SOURCE_DIR "/tools/wine_run.sh", prefix.string(), "cmd", "/c", "exit"},
        options);
    // Waits for the server to end even when the command failed, so that the registry is on disk
    // before the marker is written or the error reported.
    runProgram({"wineserver", "-w"}, options);
    if (made.status != 0) {
      close(lock);
      throw std::runtime_error("cannot make the wine prefix " + prefix.string() + ": " + made.err);
    }
    // Written last: a creation that was cut short leaves no marker and is started again by the
    // next caller.
    writeFile(prefix / ".quelmar-template", "");
  }
  // Closing the descriptor also releases the lock.
  close(lock);
}

// Ends every wine process of a prefix, and only those, with its wineserver,
// and waits for the server to be gone: the server is found by the prefix
// folder's inode, which the next folder made may get once this one is
// removed, and a new session must never meet an old server.
void endWineserver(const std::vector<std::string>& environment) {
  // The environment must name the prefix in WINEPREFIX, as that is how wineserver knows which
  // server is meant. The first call asks it to end, the second returns when it has.
  const RunOptions options{.collect = false, .deadline = 20000ms, .environment = environment};
  runProgram({"wineserver", "-k"}, options);
  runProgram({"wineserver", "-w"}, options);
}

}  // namespace

fs::path quelmarExe() { return fs::path(QUELMAR_WINDOWS_BUILD) / "quelmar.exe"; }
fs::path dumpExe() { return fs::path(QUELMAR_WINDOWS_BUILD) / "tests/windows/console_dump.exe"; }
fs::path standinExe() {
  return fs::path(QUELMAR_WINDOWS_BUILD) / "tests/windows/console_standin.exe";
}

std::string windowsPath(const fs::path& path) {
  // Z: is wine's default drive for the root of the Unix file system, so /tmp/a/in.txt becomes
  // Z:\tmp\a\in.txt.
  std::string text = "Z:" + fs::absolute(path).string();
  for (char& c : text)
    if (c == '/') c = '\\';
  return text;
}

// The result is a complete environment, not a list of additions, so it can go straight to spawn()
// or RunOptions. Callers that need DISPLAY append it.
std::vector<std::string> wineEnvironment(const fs::path& prefix) {
  makeTemplate();
  std::vector<std::string> environment = kWine;
  environment.push_back("WINEPREFIX=" + prefix.string());
  return withEnvironment(environment);
}

void makePrefix(const fs::path& prefix) {
  makeTemplate();
  const fs::path from = QUELMAR_WINE_TEMPLATE;
  // Files are hard links to the template's, which makes the copy fast but ties both to one file
  // system and means that a file changed in place changes in the template too.
  fs::copy(from, prefix,
           fs::copy_options::recursive | fs::copy_options::create_hard_links |
               fs::copy_options::copy_symlinks);
  // The registry is written in place: each prefix has its own copy.
  for (const char* file : {"system.reg", "user.reg", "userdef.reg"}) {
    // Removing the name first breaks the link; copy_file() also refuses a target that exists.
    fs::remove(prefix / file);
    fs::copy_file(from / file, prefix / file);
  }
}

// Runs a program under plain wine with no console window: its input is a file, its output a file
// or a broken pipe, its errors another file. Everything lives in a temporary folder that is
// removed on both ways out, after the wineserver has ended.
RedirectedRun runRedirected(const std::vector<std::string>& argv, const std::string& input,
                            Output output, Milliseconds deadline) {
  char pattern[] = "/tmp/quelmar-wine-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  const fs::path directory = pattern;
  RedirectedRun run;
  try {
    makePrefix(directory / "prefix");
    writeFile(directory / "in.txt", input);
    std::vector<std::string> command = {"wine", windowsPath(argv.at(0))};
    command.insert(command.end(), argv.begin() + 1, argv.end());
    const std::vector<std::string> environment = wineEnvironment(directory / "prefix");
    const int in = open((directory / "in.txt").c_str(), O_RDONLY | O_CLOEXEC);
    // A pipe whose reader is gone before the program starts: every write
    // to it fails.
    Pipe closed = makePipe();
    // The write end stays open here until the program has its own copy; it is also made, and just
    // closed again, when the output goes to a file.
    closeFd(closed.read);
    const int out = output == Output::File
                        ? open((directory / "out.txt").c_str(),
                               O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)
                        : closed.write;
    pid_t pid = spawn(command, environment, directory, in, out, -1, directory / "err.txt");
    close(in);
    if (out != closed.write) close(out);
    closeFd(closed.write);
    const auto end = Clock::now() + deadline;
    int status = 0;
    // WNOHANG makes this a poll, so that the deadline can be checked between two looks.
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (Clock::now() >= end) {
        endGroup(pid);
        break;
      }
      std::this_thread::sleep_for(20ms);
    }
    // endGroup() has set the pid to -1 if the time ran out, and then no status is recorded.
    // Otherwise an exit with 3 gives 3, and an end by signal 9 gives 128 + 9 = 137, as in a shell.
    if (pid > 0) {
      run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    run.err = readWholeFile(directory / "err.txt").value_or("");
    // With the closed pipe there is no out.txt, and the output reads as empty.
    run.out = readWholeFile(directory / "out.txt").value_or("");
    endWineserver(environment);
  } catch (...) {
    std::error_code ignored;
    fs::remove_all(directory, ignored);
    throw;
  }
  std::error_code ignored;
  fs::remove_all(directory, ignored);
  return run;
}

// Builds the session from the bottom up: folder and files, prefix, X server, console process,
// window, and last the dump tool. Each step needs the one before it, and a failure at any of them
// takes down what already stands.
WineConsole::WineConsole(std::vector<std::string> argv, WineOptions options)
    : options_(std::move(options)), exeName_(fs::path(argv.at(0)).filename().string()) {
  char pattern[] = "/tmp/quelmar-wine-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  directory_ = pattern;
  try {
    for (const auto& [name, text] : options_.files) writeFile(directory_ / name, text);
    makePrefix(directory_ / "prefix");
    std::vector<std::string> command = {"wineconsole"};
    // A hosted program is started by the dump tool, which keeps records under the stem "run": this
    // class reads run.pid, run.before and run.after. Without the host, wineconsole starts the
    // program directly and those files do not exist.
    if (options_.start == Start::Hosted) {
      command.push_back(windowsPath(dumpExe()));
      command.push_back("host");
      command.push_back(windowsPath(directory_ / "run"));
      if (!options_.input.empty()) {
        command.push_back("--stdin");
        command.push_back(windowsPath(directory_ / options_.input));
      }
    }
    command.push_back(windowsPath(argv.at(0)));
    command.insert(command.end(), argv.begin() + 1, argv.end());
    // Now and then (about one start in a hundred here, under full load)
    // wine's desktop cannot reach a server that has just started and the
    // window never comes: the start is made again once, on a new server,
    // before the program has run.
    for (int attempt = 1;; ++attempt) {
      startX();
      std::vector<std::string> environment = wineEnvironment(directory_ / "prefix");
      environment.push_back("DISPLAY=" + display_);
      for (const auto& [name, value] : options_.environment)
        environment.push_back(name + "=" + value);
      // wine's own errors go to the session's log, for a start that fails.
      environment.push_back("WINEDEBUG=err+all,fixme-all");
      console_ = spawn(command, withEnvironment(environment), directory_, -1, -1, -1,
                       directory_ / "wine.log");
      try {
        // The first try gets at most 15 seconds, so that a window that never comes does not use up
        // a long timeout: 60 seconds become 15, while 5 stay 5. The second try has the full time.
        findWindow(attempt == 1 ? std::min(options_.timeout, Milliseconds(15000))
                                : options_.timeout);
        break;
      } catch (const std::runtime_error& failed) {
        if (attempt == 2) throw;
        std::fprintf(stderr, "the console's start is made again: %s\n", failed.what());
        // The server goes first, while its prefix is untouched, then the console and the display.
        // The next round starts a new X server and fills in display_, console_ and xServer_ again.
        endWineserver(wineEnvironment(directory_ / "prefix"));
        endGroup(console_);
        endGroup(xServer_);
        // The host of the first start may have begun its records.
        for (const fs::directory_entry& entry : fs::directory_iterator(directory_))
          if (entry.path().filename().string().starts_with("run.")) fs::remove(entry.path());
        // spawn() opens the log for appending; removed here, it will hold only what the second
        // start says.
        fs::remove(directory_ / "wine.log");
      }
    }
    attach();
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the processes and the
    // folder are cleared here.
    end();
    throw;
  }
}

WineConsole::~WineConsole() { end(); }

// Works on a session built only in part and may be called twice: each step checks its own
// descriptor, pid or folder and resets it. The wineserver must end before the folder is removed,
// since it is found through the prefix inside.
void WineConsole::end() {
  closeFd(toDumper_);
  closeFd(fromDumper_);
  endGroup(dumper_);
  if (!directory_.empty() && fs::exists(directory_ / "prefix")) {
    endWineserver(wineEnvironment(directory_ / "prefix"));
  }
  endGroup(console_);
  endGroup(xServer_);
  if (!directory_.empty()) {
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
    directory_.clear();
  }
}

void WineConsole::startX() {
  Pipe ready = makePipe();
  // The server picks a free display and writes its number when it takes
  // connections; its lock file keeps every other server off that number.
  xServer_ = spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                   withEnvironment({}), directory_, -1, -1, ready.write);
  // With this copy closed, Xvfb holds the only write end, and its early death ends the read at
  // once instead of at the deadline.
  closeFd(ready.write);
  std::string number;
  const auto deadline = Clock::now() + options_.timeout;
  // The newline shows that the number is complete: a first read might bring just the 9 of 99.
  // "99\n" then gives the display :99.
  while (number.find('\n') == std::string::npos && readSome(ready.read, number, deadline)) {
  }
  closeFd(ready.read);
  if (number.find('\n') == std::string::npos) throw std::runtime_error("Xvfb did not start");
  display_ = ":" + number.substr(0, number.find('\n'));
  // Without auto-repeat a key that stays down too long on a busy machine still types one
  // character. It must come after display_ is set, because run() passes it on.
  run({"xset", "r", "off"});
}

// Needs at least two words, as the message names the second. A command stopped at its deadline has
// no status, which also differs from 0 and so throws.
void WineConsole::run(const std::vector<std::string>& argv) const {
  Finished done = runProgram(argv, {.deadline = options_.timeout,
                                    .environment = withEnvironment({"DISPLAY=" + display_})});
  if (done.status != 0)
    throw std::runtime_error(argv[0] + " " + argv.at(1) + " failed: " + done.err);
}

void WineConsole::findWindow(Milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  Finished found;
  while (Clock::now() < deadline) {
    // The pattern "." matches any window with a name of at least one character; the first one
    // listed is taken as the console.
    found = runProgram({"xdotool", "search", "--onlyvisible", "--name", "."},
                       {.deadline = options_.timeout,
                        .environment = withEnvironment({"DISPLAY=" + display_})});
    if (found.status == 0 && !found.out.empty()) {
      window_ = found.out.substr(0, found.out.find('\n'));
      // type() and keys() name no window, so their keys go to whichever has the focus.
      run({"xdotool", "windowfocus", "--sync", window_});
      if (options_.start == Start::OwnConsole && !options_.titleFirst.empty()) waitForTitle();
      return;
    }
    int status = 0;
    if (waitpid(console_, &status, WNOHANG) == console_) {
      // waitpid() has reaped the process, so its number may be given to another one; -1 keeps
      // end() from signalling it.
      console_ = -1;
      throw std::runtime_error("wineconsole ended (status " + std::to_string(status) +
                               ") before its window showed: " + readFile("wine.log").value_or(""));
    }
    std::this_thread::sleep_for(50ms);
  }
  // Searched once more without --onlyvisible, just for the message: it tells a window that was
  // never made from one that was never mapped.
  const Finished all = runProgram({"xdotool", "search", "--name", "."},
                                  {.deadline = options_.timeout,
                                   .environment = withEnvironment({"DISPLAY=" + display_})});
  throw std::runtime_error(
      "no console window showed on " + display_ + " (xdotool: status " +
      std::to_string(found.status.value_or(-1)) + ", " + found.err + "; windows mapped or not: " +
      all.out + "); wine said: " + readFile("wine.log").value_or(""));
}

void WineConsole::waitForTitle() {
  const auto deadline = Clock::now() + options_.timeout;
  std::string title;
  while (Clock::now() < deadline) {
    Finished named = runProgram({"xdotool", "getwindowname", window_},
                                {.deadline = options_.timeout,
                                 .environment = withEnvironment({"DISPLAY=" + display_})});
    title = named.out.substr(0, named.out.find('\n'));
    if (title.starts_with(options_.titleFirst)) return;
    std::this_thread::sleep_for(20ms);
  }
  throw std::runtime_error("the window's title stayed \"" + title + "\"");
}

std::optional<std::string> WineConsole::readFile(const std::string& name) const {
  return readWholeFile(directory_ / name);
}

// Connects the dump tool to the program's console. Both loops share one deadline, so time spent
// waiting for the host's run.pid is taken from the attempts to attach.
void WineConsole::attach() {
  const auto deadline = Clock::now() + options_.timeout;
  std::string target;
  if (options_.start == Start::Hosted) {
    while (Clock::now() < deadline) {
      if (std::optional<std::string> pid = readFile("run.pid")) {
        // Cut at the first line end: "312\r\n" gives "312".
        target = pid->substr(0, pid->find_first_of("\r\n"));
        break;
      }
      if (std::optional<std::string> ended = readFile("run.after"))
        throw std::runtime_error("the program did not start:\n" + *ended);
      std::this_thread::sleep_for(20ms);
    }
    if (target.empty()) throw std::runtime_error("the host never started the program");
  }
  while (Clock::now() < deadline) {
    // A program that ended before the tool came (its input a short file)
    // left its last screen in the host's record, which dump() reads.
    if (options_.start == Start::Hosted && readFile("run.after")) return;
    Pipe toTool = makePipe();
    Pipe fromTool = makePipe();
    std::vector<std::string> environment = wineEnvironment(directory_ / "prefix");
    environment.push_back("DISPLAY=" + display_);
    // The program is named by its process number when the host recorded one, else by the file name
    // of its executable.
    dumper_ = spawn({"wine", windowsPath(dumpExe()), "attach", target.empty() ? exeName_ : target},
                    environment, directory_, toTool.read, fromTool.write);
    // The tool has its own copies of these two ends. Kept open here, they would hide its death:
    // the pipe from it would never report its end.
    closeFd(toTool.read);
    closeFd(fromTool.write);
    toDumper_ = toTool.write;
    fromDumper_ = fromTool.read;
    try {
      // A first dump serves as the test of the connection; its failure ends this tool, and a new
      // one is started after a short pause.
      dump();
      return;
    } catch (const std::runtime_error&) {
      // Not there yet (the program's console is still being made): again.
      closeFd(toDumper_);
      closeFd(fromDumper_);
      endGroup(dumper_);
      std::this_thread::sleep_for(100ms);
    }
  }
  throw std::runtime_error("the dump tool could not attach to the program's console");
}

// One newline asks the tool for one dump, and the answer runs to a line "end". What is read beyond
// that line stays in pending_ for the next call. Every result is also kept for lastDump().
ConsoleDump WineConsole::dump() {
  // No tool is attached when the program ended before attach() could reach it; the host's record
  // then stands in for the live console.
  if (toDumper_ < 0) {
    std::optional<ConsoleDump> ended = after();
    if (!ended) throw std::runtime_error("the dump tool is not attached");
    lastDump_ = ended;
    return *ended;
  }
  if (::write(toDumper_, "\n", 1) != 1) throw std::runtime_error("the dump tool is gone");
  const auto deadline = Clock::now() + options_.timeout;
  for (;;) {
    const std::size_t end = pending_.find("\nend\n");
    if (end != std::string::npos) {
      // The text keeps the newline before "end", and the five characters of the mark are then
      // erased with it: from "a\nend\nb" the dump is "a\n" and "b" remains.
      const std::string text = pending_.substr(0, end + 1);
      pending_.erase(0, end + 5);
      ConsoleDump parsed = ConsoleDump::parse(text);
      lastDump_ = parsed;
      return parsed;
    }
    // An "end" at the very start has no newline before it, so the search above cannot find it: it
    // is an answer with no content and counts as an error.
    if (pending_.starts_with("end\n") || pending_.find("error ") == 0) {
      const std::string text = pending_;
      pending_.clear();
      throw std::runtime_error("the dump tool: " + text);
    }
    if (!readSome(fromDumper_, pending_, deadline))
      throw std::runtime_error("no dump came: " + pending_);
  }
}

// The reference leads to the member that the next dump() overwrites; copy the dump to compare it
// with a later one.
const ConsoleDump& WineConsole::lastDump() const {
  if (!lastDump_) throw std::logic_error("no dump yet");
  return *lastDump_;
}

// Takes dumps for the whole blinking window, at least one even if a dump is slow, and merges them,
// so that blinking cells can be told from steady ones. One call therefore lasts 700 ms or more.
PaneSnapshot WineConsole::screen() {
  std::vector<ConsoleDump> samples;
  const auto end = Clock::now() + kBlinkWindow;
  do {
    samples.push_back(dump());
    std::this_thread::sleep_for(kPoll);
  } while (Clock::now() < end);
  last_ = mergedSnapshot(samples);
  return last_;
}

::testing::AssertionResult WineConsole::waitForDump(
    const std::function<bool(const ConsoleDump&)>& done, std::string_view what,
    std::optional<Milliseconds> timeout) {
  const auto deadline = Clock::now() + timeout.value_or(options_.timeout);
  for (;;) {
    const ConsoleDump now = dump();
    // From a single dump, so a blinking cell shows just one of its phases here; checks that depend
    // on blinking go through waitFor(). Kept for the failure message.
    last_ = now.snapshot();
    if (done(now)) return ::testing::AssertionSuccess();
    // The deadline is checked after the condition, so even a timeout of zero looks at the console
    // once.
    if (Clock::now() >= deadline)
      return ::testing::AssertionFailure() << "timed out waiting for " << what << "; console:\n"
                                           << last_.dump() << now.givenBack();
    std::this_thread::sleep_for(kPoll);
  }
}

::testing::AssertionResult WineConsole::waitFor(
    const std::function<bool(const PaneSnapshot&)>& done, std::string_view what,
    std::optional<Milliseconds> timeout) {
  const auto deadline = Clock::now() + timeout.value_or(options_.timeout);
  for (;;) {
    // No pause is needed between tries, as screen() itself spends the blinking window. A try begun
    // just before the deadline is still finished and may succeed.
    if (done(screen())) return ::testing::AssertionSuccess();
    if (Clock::now() >= deadline)
      return ::testing::AssertionFailure() << "timed out waiting for " << what << "; console:\n"
                                           << last_.dump();
  }
}

::testing::AssertionResult WineConsole::waitForGolden(const Golden& golden,
                                                      std::optional<Milliseconds> timeout) {
  ::testing::AssertionResult shown = waitFor(
      [&](const PaneSnapshot& screen) { return !golden.firstDifference(screen); },
      golden.name(), timeout);
  if (shown) return shown;
  // The golden screens are the terminal's: the Windows console is checked
  // against them and never writes them.
  return ::testing::AssertionFailure() << golden.name() << ": "
                                       << golden.firstDifference(last_).value_or("") << "\n"
                                       << shown.message();
}

::testing::AssertionResult WineConsole::waitForQuestion(std::string_view prompt) {
  const std::string wanted(prompt);
  return waitForDump(
      [&](const ConsoleDump& now) { return waitsAtQuestion(now.snapshot(), wanted); },
      "the question \"" + wanted + "\"");
}

::testing::AssertionResult WineConsole::waitForRow(int row, std::string_view text) {
  return waitForDump(
      [&](const ConsoleDump& now) { return now.snapshot().rowTextTrimmed(row) == text; },
      "row " + std::to_string(row) + " \"" + std::string(text) + "\"");
}

void WineConsole::type(std::string_view text) {
  // The "--" ends the options, so that a text such as "-5" is typed and not read as one.
  run({"xdotool", "type", "--delay", "30", "--", std::string(text)});
}

void WineConsole::keys(std::initializer_list<std::string_view> names) {
  std::vector<std::string> argv = {"xdotool", "key", "--delay", "30"};
  for (std::string_view name : names) argv.emplace_back(name);
  run(argv);
}

void WineConsole::typeLine(std::string_view text) {
  // An empty answer is Return alone.
  if (!text.empty()) type(text);
  key("Return");
}

// Running out of time is an ordinary result here, not an error: tests pass a short timeout to show
// that the program is still running. A hosted program has ended once run.after exists; otherwise
// the exit code comes from live dumps.
std::optional<unsigned long> WineConsole::waitForExit(std::optional<Milliseconds> timeout) {
  const auto deadline = Clock::now() + timeout.value_or(options_.timeout);
  for (;;) {
    if (options_.start == Start::Hosted) {
      if (std::optional<ConsoleDump> ended = after()) return ended->exitCode();
    } else if (std::optional<unsigned long> code = dump().exitCode()) {
      return code;
    }
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(kPoll);
  }
}

std::optional<ConsoleDump> WineConsole::before() const {
  std::optional<std::string> text = readFile("run.before");
  if (!text) return std::nullopt;
  return ConsoleDump::parse(*text);
}

std::optional<ConsoleDump> WineConsole::after() const {
  std::optional<std::string> text = readFile("run.after");
  if (!text) return std::nullopt;
  return ConsoleDump::parse(*text);
}

::testing::AssertionResult WineConsole::givenBack() {
  // The wait comes first because the record of the console after the run exists only once the
  // program has ended.
  if (!waitForExit()) return ::testing::AssertionFailure() << "the program did not end";
  const std::optional<ConsoleDump> found = before();
  const std::optional<ConsoleDump> left = after();
  // Both records are the host's, so a session started without it ends here as a failure.
  if (!found || !left) return ::testing::AssertionFailure() << "no record of the console";
  if (found->givenBack() == left->givenBack()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the console was not given back:\nbefore\n"
                                       << found->givenBack() << "after\n" << left->givenBack();
}

}  // namespace e2e::windows
