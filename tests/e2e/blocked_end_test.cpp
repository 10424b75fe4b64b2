// SPDX-License-Identifier: MIT
// No output can hold up the end of a run: a terminal that stops reading (a
// frozen emulator, a stalled link), a pipe or a socket lets every ending
// signal end it within the output's stall limits, with its modes put back;
// and an output that takes what it is given gets the whole transcript even
// when a second signal comes at once, as timeout(1) sends it.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "processes.h"
#include "program_runs.h"
#include "tests/support/pty_program.h"
#include "tmux_session.h"
#include "vt/run_mode.h"
#include "vt/terminal_modes.h"
#include "vt/sequence_end.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The program on a pseudo-terminal of its own, as its controlling terminal,
// whose other side the test does not read until it says so.
class StalledTerminal {
 public:
  StalledTerminal()
      : program_({.argv = {quelmarBinary()},
                  .environment = {"TERM=xterm-256color"},
                  .errorsOnTerminal = false},
                 pty::noAnswers()) {}

  pid_t pid() const { return program_.pid(); }

  // Types long answers, which the program echoes, and Home and End on them,
  // which it answers with cursor moves, until it has more to write than the
  // terminal holds: it then sleeps with keys left unread. The moves make
  // most of what it writes escape sequences, which a cut may fall in.
  ::testing::AssertionResult fill() {
    std::string line = std::string(150, '1');
    for (int i = 0; i < 40; ++i) line += "\x1b[H\x1b[F";
    line += "\r";
    const auto end = Clock::now() + kDeadline;
    // The program's handlers are in place (SIGQUIT caught) before anything.
    while (Clock::now() < end && (signalMask(pid(), "SigCgt") & (1u << (SIGQUIT - 1))) == 0)
      std::this_thread::sleep_for(Milliseconds(10));
    int stuckChecks = 0;
    while (Clock::now() < end) {
      program_.offer(line);
      std::optional<ProcessInfo> info = processInfo(pid());
      if (!info) return ::testing::AssertionFailure() << "the program is gone";
      const bool stuck = info->state == 'S' && keysWaiting(program_.tty()) > 0;
      // Twice in a row, a poll apart: not a moment between two reads.
      stuckChecks = stuck ? stuckChecks + 1 : 0;
      if (stuckChecks == 2) return ::testing::AssertionSuccess();
      std::this_thread::sleep_for(Milliseconds(50));
    }
    return ::testing::AssertionFailure() << "the program never waited on its output";
  }

  // Waits for the end up to `deadline`, the terminal still unread; the
  // status (128 + n after signal n).
  std::optional<int> waitForEnd(Milliseconds deadline) {
    return program_.waitForExit(deadline, pty::Output::LeftUnread);
  }

  // Reads what the program writes, until its end.
  std::string readToTheEnd(Milliseconds deadline) {
    program_.readToTheEnd(deadline);
    return program_.output();
  }

  // The modes found at start are back on the terminal.
  bool modesAsFound() const { return program_.modesAsAtStart(); }

 private:
  pty::Program program_;
};

TEST(BlockedEndE2E, ATerminalThatStopsReadingHoldsUpNoEndingSignal) {
  struct Case {
    const char* what;
    std::vector<int> signals;  // sent one after the other at once
    int status;
  };
  for (const Case& c : {Case{"SIGTERM", {SIGTERM}, 128 + SIGTERM},
                        Case{"SIGTERM twice", {SIGTERM, SIGTERM}, 128 + SIGTERM},
                        Case{"SIGQUIT", {SIGQUIT}, 128 + SIGQUIT},
                        Case{"SIGHUP", {SIGHUP}, 128 + SIGHUP}}) {
    SCOPED_TRACE(c.what);
    StalledTerminal terminal;
    ASSERT_TRUE(terminal.fill());
    for (int sig : c.signals) ASSERT_EQ(kill(terminal.pid(), sig), 0);
    const std::optional<int> status = terminal.waitForEnd(kStalledEndDeadline);
    ASSERT_TRUE(status) << "still running long after the signal";
    EXPECT_EQ(*status, c.status);
    EXPECT_TRUE(terminal.modesAsFound()) << "the terminal's modes were not put back";
  }
}

// A signal that ends the run on the spot while an update is cut short by a
// terminal that takes nothing: once the terminal reads again, the undo
// codes come last and start where a sequence starts, not inside the one
// that was cut.
TEST(BlockedEndE2E, UndoCodesAfterACutUpdateStartOnASequenceOfTheirOwn) {
  const std::string undo = undoCodes(
      runMode({.inputIsTerminal = true,
               .outputIsTerminal = true,
               .term = "xterm-256color",
               .noColor = std::nullopt,
               .options = {}}),
      palette::PlayerColours{});
  ASSERT_FALSE(undo.empty());
  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    StalledTerminal terminal;
    ASSERT_TRUE(terminal.fill());
    ASSERT_EQ(kill(terminal.pid(), SIGQUIT), 0);
    // The handler waits a little for a terminal that takes nothing.
    const std::string out = terminal.readToTheEnd(Milliseconds(5000));
    EXPECT_EQ(terminal.waitForEnd(Milliseconds(2000)), 128 + SIGQUIT);
    ASSERT_GE(out.size(), undo.size());
    const std::size_t undoAt = out.size() - undo.size();
    EXPECT_EQ(out.substr(undoAt), undo) << "the undo codes are not the last bytes";
    EXPECT_EQ(sequenceEnd(out, undoAt), undoAt)
        << "the undo codes start inside a sequence: "
        << out.substr(undoAt - std::min<std::size_t>(undoAt, 40), 40);
  }
}

// The program with its answers from a pipe the test holds open and its
// transcript to a file, waiting at the first question with "12" typed; or
// with its transcript to an output of the test's own.
class WaitingRun {
 public:
  explicit WaitingRun(const fs::path& transcript)
      : WaitingRun(open(transcript.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)) {
    (void)!write(input_, "12", 2);
  }
  // `output` becomes the program's standard output, and `errors`, when
  // given, its standard error; both closed here. The program may be started
  // with SIGPIPE ignored.
  explicit WaitingRun(int output, int errors = -1, bool pipeSignalIgnored = false) {
    int fds[2];
    if (output < 0 || pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    input_ = fds[1];
    const std::string binary = quelmarBinary();
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      dup2(fds[0], 0);
      dup2(output, 1);
      dup2(errors >= 0 ? errors : open("/dev/null", O_WRONLY), 2);
      if (pipeSignalIgnored) signal(SIGPIPE, SIG_IGN);
      execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[0]);
    close(output);
    if (errors >= 0) close(errors);
    fcntl(input_, F_SETFL, O_NONBLOCK);
  }
  ~WaitingRun() {
    if (!ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(input_);
  }
  WaitingRun(const WaitingRun&) = delete;
  WaitingRun& operator=(const WaitingRun&) = delete;

  pid_t pid() const { return pid_; }
  void type(std::string_view answers) { (void)!write(input_, answers.data(), answers.size()); }

  // Polls `done` up to the deadline.
  static bool within(Milliseconds deadline, const std::function<bool()>& done) {
    const auto end = Clock::now() + deadline;
    while (Clock::now() < end) {
      if (done()) return true;
      std::this_thread::sleep_for(Milliseconds(2));
    }
    return done();
  }

  // Types answers the program refuses, each a few lines of transcript,
  // until it has more to write than its output holds: it then sleeps with
  // answers left unread.
  ::testing::AssertionResult fillOutput() {
    std::string answers;
    for (int i = 0; i < 500; ++i) answers += "abc\n";
    int stuckChecks = 0;
    const auto end = Clock::now() + kDeadline;
    while (Clock::now() < end) {
      (void)!write(input_, answers.data(), answers.size());
      std::optional<ProcessInfo> info = processInfo(pid_);
      if (!info || info->state == 'Z') return ::testing::AssertionFailure() << "the program is gone";
      int unread = 0;
      ioctl(input_, FIONREAD, &unread);
      // Twice in a row, a poll apart: not a moment between two reads.
      stuckChecks = info->state == 'S' && unread > 0 ? stuckChecks + 1 : 0;
      if (stuckChecks == 2) return ::testing::AssertionSuccess();
      std::this_thread::sleep_for(Milliseconds(50));
    }
    return ::testing::AssertionFailure() << "the program never waited on its output";
  }

  std::optional<int> waitForEnd(Milliseconds deadline = kRunDeadline) {
    int status = 0;
    if (!within(deadline, [&] { return waitpid(pid_, &status, WNOHANG) == pid_; }))
      return std::nullopt;
    ended_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  int input_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
};

// An output that stops reading, whatever it is (a pipe, or a socket as the
// systemd journal gives, which cannot be reopened not to block): SIGTERM
// ends the run within the stall limits, and SIGINT ends it as the break key
// does, though the break key's words cannot be shown.
TEST(BlockedEndE2E, AnOutputThatStopsReadingHoldsUpNoEndWhateverItIs) {
  struct Output {
    const char* what;
    bool socket;
  };
  struct Ending {
    const char* what;
    int sig;
    int status;
  };
  for (const Output& output : {Output{"pipe", false}, Output{"socket", true}}) {
    for (const Ending& ending :
         {Ending{"SIGTERM", SIGTERM, 128 + SIGTERM}, Ending{"SIGINT", SIGINT, 0}}) {
      SCOPED_TRACE(std::string(output.what) + ", " + ending.what);
      int ends[2];
      ASSERT_EQ(output.socket ? socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends)
                              : pipe2(ends, O_CLOEXEC),
                0);
      // The program's side holds little, so that it fills in a moment.
      const int small = 4096;
      if (output.socket) setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
      WaitingRun run(ends[1]);
      ASSERT_TRUE(run.fillOutput());
      ASSERT_EQ(kill(run.pid(), ending.sig), 0);
      EXPECT_EQ(run.waitForEnd(kStalledEndDeadline), ending.status)
          << "not ended long after the signal, or not as it asks";
      close(ends[0]);
    }
  }
}

// An end held up where no output wait can see a signal: standard output a
// pipe whose reader is gone (SIGPIPE found ignored, so the failed write is
// said on standard error) and standard error a pipe that takes nothing. A
// second SIGTERM ends the run all the same, by the signal.
TEST(BlockedEndE2E, ASecondSignalEndsAnEndThatIsStuck) {
  int out[2];
  int err[2];
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(err, O_CLOEXEC | O_NONBLOCK), 0);
  close(out[0]);
  // Standard error full before the run starts.
  const std::string fill(4096, 'x');
  while (write(err[1], fill.data(), fill.size()) > 0) {
  }
  fcntl(err[1], F_SETFL, 0);
  WaitingRun run(out[1], err[1], true);
  // Answers refused, whose transcript the output refuses.
  for (int i = 0; i < 100; ++i) run.type("abc\n");
  ASSERT_TRUE(WaitingRun::within(kDeadline, [&] {
    std::optional<ProcessInfo> info = processInfo(run.pid());
    return info && info->state == 'S' && !waitsForKeys(run.pid());
  })) << "the program never waited on its standard error";
  // Two signals, the second once the first is taken (two pending are one).
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
    ASSERT_TRUE(WaitingRun::within(kDeadline, [&] {
      return (signalMask(run.pid(), "ShdPnd") & (1u << (SIGTERM - 1))) == 0;
    }));
  }
  EXPECT_EQ(run.waitForEnd(kStalledEndDeadline), 128 + SIGTERM)
      << "not ended long after the second signal";
  close(err[0]);
}

// Two signals that ask for the end, the second one before the first end
// has written anything: an output that takes what it is given (a file)
// still gets the transcript, once and whole, as after one signal alone.
// Both wait while the program is stopped, so that they come one after the
// other as soon as it goes on: SIGHUP first (the lower number), then SIGTERM.
TEST(BlockedEndE2E, ASecondSignalLetsAnEndThatMakesProgressFinish) {
  char pattern[] = "/tmp/quelmar-second-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path directory = pattern;
  auto waiting = [](WaitingRun& run) {
    return WaitingRun::within(kDeadline, [&] { return waitsForKeys(run.pid()); });
  };

  std::string once;
  {
    WaitingRun run(directory / "once.txt");
    ASSERT_TRUE(waiting(run)) << "the program never waited at its question";
    ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
    ASSERT_EQ(run.waitForEnd(), 128 + SIGTERM);
    once = readWholeFile(directory / "once.txt").value_or("");
    ASSERT_NE(once.find("Dextérité 12"), std::string::npos) << once;
  }
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    WaitingRun run(directory / "twice.txt");
    ASSERT_TRUE(waiting(run)) << "the program never waited at its question";
    ASSERT_EQ(kill(run.pid(), SIGSTOP), 0);
    ASSERT_TRUE(WaitingRun::within(kDeadline, [&] {
      std::optional<ProcessInfo> info = processInfo(run.pid());
      return info && info->state == 'T';
    }));
    ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
    ASSERT_EQ(kill(run.pid(), SIGHUP), 0);
    ASSERT_EQ(kill(run.pid(), SIGCONT), 0);
    EXPECT_EQ(run.waitForEnd(), 128 + SIGHUP) << "not ended by the first signal taken";
    EXPECT_EQ(readWholeFile(directory / "twice.txt").value_or(""), once)
        << "not the transcript of one signal";
  }
  std::error_code ignored;
  fs::remove_all(directory, ignored);
}

TEST(BlockedEndE2E, TimeoutsSecondSignalLetsTheTranscriptBeWrittenWhole) {
  char pattern[] = "/tmp/quelmar-timeout-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path directory = pattern;
  const std::string out = (directory / "out").string();
  // timeout(1) sends SIGTERM to the program, then to its whole group.
  const std::string command = "timeout 0.5 " + quelmar() + " < /dev/zero > " + shellQuote(out);
  for (int run = 1; run <= 10; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const Finished finished =
        runProgram({"sh", "-c", command}, {.collect = false, .deadline = kRunDeadline});
    EXPECT_EQ(finished.status, 124) << "timeout did not time out the program";
    const std::string transcript = readWholeFile(out).value_or("");
    // The title once, at the top, and the question it was answering, with
    // what was typed (a byte 0 types the character 254) and a line end.
    EXPECT_EQ(transcript.rfind("Quelmar v", 0), 0u) << transcript.substr(0, 200);
    EXPECT_EQ(transcript.find("Quelmar v", 1), std::string::npos) << "the title twice";
    EXPECT_NE(transcript.find("\nDextérité \u25a0"), std::string::npos)
        << transcript.substr(0, 400);
    EXPECT_TRUE(!transcript.empty() && transcript.back() == '\n') << "cut short";
  }
  std::error_code ignored;
  fs::remove_all(directory, ignored);
}

}  // namespace
}  // namespace e2e
