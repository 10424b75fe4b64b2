// SPDX-License-Identifier: MIT
// A program run in a pseudo-terminal whose other side the caller holds, as a
// terminal emulator runs it: a new session with the terminal as its
// controlling terminal and its standard streams, a window of 25 x 80 unless
// said. The one pseudo-terminal launcher of the tests and the benchmark.
//
// The caller's side reads what the program writes (and keeps it), types
// keys, and may answer the program's questions as a terminal would: with a
// palette of its own, only the device attributes, or nothing, at once or
// kept back for the caller to send among typed keys. What tmux cannot do.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pty {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

// How the program starts.
struct Start {
  std::vector<std::string> argv{};  // argv[0] is the path of the program
  // Changes to the caller's environment: "NAME=value" set, "NAME" unset.
  std::vector<std::string> environment{};
  // Standard input: empty, the terminal; otherwise a file opened for reading.
  std::string input{};
  // Standard error on the terminal, or thrown away (/dev/null).
  bool errorsOnTerminal = true;
  // The terminal's output already full when the program starts, as a
  // terminal that reads nothing leaves it: the program's first write waits.
  bool outputFull = false;
  int rows = 25;
  int columns = 80;
  // What the program writes is kept (output()), or only counted (bytes()):
  // a long run's output would otherwise stay in the caller's memory, which
  // the next program started inherits until its exec.
  bool keepOutput = true;
};

// What the terminal answers to the program's questions.
struct Answers {
  // The reports of colours 0 to 15 ("rgb:1d1d/1f1f/2121"); none: the
  // colour questions get no answer.
  std::optional<std::array<std::string, 16>> colours;
  std::optional<std::string> cursor;  // the report of the cursor colour
  bool deviceAttributes = true;       // ESC [ ? 62 ; 22 c to ESC [ c
  // The answers are kept back, for the caller to send with takeHeld().
  bool hold = false;
  // The answers come once the whole read is taken, with the colours as the
  // read left them (alacritty): a colour set in the same read is reported.
  bool afterTheWrite = false;
  // The cursor's style reported to DECRQSS (ESC P $ q SP q); none: not
  // answered, as by a terminal that does not know the question.
  std::optional<int> cursorStyle = std::nullopt;
};

// A terminal that answers nothing, not even the device attributes.
inline Answers noAnswers() { return {std::nullopt, std::nullopt, false, false}; }
// xterm's default palette and a black cursor, with the device attributes.
Answers xtermAnswers();

// Finds the questions in what the program writes, as it comes in pieces,
// and makes the answers a terminal gives, in the order asked.
class Answerer {
 public:
  explicit Answerer(Answers answers) : answers_(std::move(answers)) {}
  // The answers to the questions that `bytes` completes.
  std::string answer(std::string_view bytes);
  const Answers& answers() const { return answers_; }

 private:
  void takeColoursSet(std::string_view bytes);
  Answers answers_;
  std::string pending_;  // the start of a question cut at the end of a read
};

// Whether a wait reads the terminal meanwhile, or leaves it unread as a
// terminal that stops reading does.
enum class Output { Read, LeftUnread };

class Program {
 public:
  // Throws std::runtime_error when the terminal cannot be made or the
  // process cannot be started.
  Program(const Start& start, Answers answers);
  // Ends the program with SIGKILL if it still runs.
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  pid_t pid() const { return pid_; }
  // The program's side of the terminal (/dev/pts/N).
  const std::string& tty() const { return tty_; }
  Clock::time_point started() const { return started_; }
  // The terminal's modes before the program started.
  const termios& modesAtStart() const { return modesAtStart_; }
  // The terminal's modes now; nothing when they cannot be read.
  std::optional<termios> modes() const;
  // Whether the modes now are those before the start (the line discipline's
  // input, output and local modes).
  bool modesAsAtStart() const;

  // Bytes typed at the keyboard, all of them (waiting while the terminal is
  // full). Throws when the terminal takes them no more.
  void send(std::string_view bytes);
  // What the terminal takes of `bytes` now, without waiting.
  std::size_t offer(std::string_view bytes);
  // The answers kept back so far (Answers::hold).
  std::string takeHeld();
  void signal(int sig) const;

  // One read of what the program wrote, waiting up to `timeoutMs` for it,
  // the questions in it answered. The bytes read: 0 at the timeout or once
  // the output has ended.
  std::size_t read(int timeoutMs);
  // Reads until `text` comes after position `from` of the output, or the
  // deadline passes, or the output ends. Whether it came.
  bool waitFor(std::string_view text, std::size_t from = 0, Milliseconds deadline = kDeadline);
  // Reads until at least `atLeast` bytes have come and then nothing for
  // `quietMs`, or nothing for `giveUpMs` at all, or the end of the output.
  // The bytes read by this call.
  std::size_t readSome(std::size_t atLeast, int quietMs, int giveUpMs);
  // Reads up to the end of the output, or until the deadline.
  void readToTheEnd(Milliseconds deadline = kDeadline);
  // Waits for the first byte of output (up to `giveUpMs`), reads it, and
  // returns when it came.
  Clock::time_point firstByte(int giveUpMs);

  // Waits for the program's end up to `deadline`, reading meanwhile and then
  // what it wrote last, unless told. Its status (128 + n after signal n),
  // nothing if it had not ended.
  std::optional<int> waitForExit(Milliseconds deadline = kDeadline,
                                 Output output = Output::Read);
  // The status once ended, without waiting.
  std::optional<int> status() const { return status_; }
  // Whether the program has ended by now, without waiting (what it wrote
  // last may still be unread: readToTheEnd()).
  bool ended() { return reap(WNOHANG); }
  // The program's peak resident memory in KiB once it has ended, -1 before.
  long peakKiB() const { return peakKiB_; }

  // Everything the program wrote so far (Start::keepOutput), and how many
  // bytes that was, kept or not.
  const std::string& output() const { return output_; }
  std::size_t bytes() const { return bytes_; }
  std::size_t reads() const { return reads_; }
  bool outputEnded() const { return outputEnded_; }

  static constexpr Milliseconds kDeadline{10000};

 private:
  bool reap(int options);  // true once the program has ended

  Answerer answerer_;
  int master_ = -1;
  std::string tty_;
  termios modesAtStart_{};
  pid_t pid_ = -1;
  Clock::time_point started_;
  std::optional<int> status_;
  long peakKiB_ = -1;
  bool outputEnded_ = false;
  bool keepOutput_ = true;
  std::string output_;
  std::size_t bytes_ = 0;
  std::size_t reads_ = 0;
  std::string held_;
};

}  // namespace pty
