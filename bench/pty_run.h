// SPDX-License-Identifier: MIT
// A program run in a pseudo-terminal of its own, as a terminal emulator would
// run it: a new session with the terminal as its controlling terminal, a
// window of 80 x 25, TERM=xterm-256color. Standard input is the terminal or a
// file. Between the bench and the program stands a reaper process that
// waits for the program and passes back its peak memory.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <sys/types.h>

class PtyRun {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts `path`; `inputFile` empty: standard input is the terminal.
  PtyRun(const std::string& path, const std::string& inputFile = {}, int rows = 25,
         int columns = 80);
  ~PtyRun();
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  Clock::time_point started() const { return started_; }

  void send(const std::string& bytes);

  // Answers the program's colour questions as a terminal with a palette of
  // its own does (bench/pty_run.cpp, terminalColour()), or leaves them
  // unanswered, the device attributes included, as a terminal that answers
  // nothing. Off until said.
  void answerQuestions(bool on) { answer_ = on; }

  // Reads what the program writes: until at least `atLeast` bytes have come
  // and then nothing for `quietMs`, or nothing for `giveUpMs` at all, or the
  // end of the output. Returns the bytes read by this call.
  std::size_t readSome(std::size_t atLeast, int quietMs, int giveUpMs);
  // Reads and throws away everything up to the end of the output.
  void drain();
  // Waits for the first byte of output; returns when it came.
  Clock::time_point firstByte(int giveUpMs);

  // Ends the program with SIGTERM (by its process id).
  void terminate();
  // Waits for the end; the program's peak resident memory in KiB.
  long finish();

  std::size_t bytes() const { return bytes_; }
  std::size_t reads() const { return reads_; }
  bool ended() const { return ended_; }
  const std::string& kept() const { return kept_; }
  void keepOutput(bool on) { keep_ = on; }

 private:
  std::size_t readAvailable(int timeoutMs);

  int master_ = -1;
  pid_t reaper_ = -1;
  pid_t program_ = -1;
  int reportFd_ = -1;
  Clock::time_point started_;
  std::size_t bytes_ = 0;
  std::size_t reads_ = 0;
  bool ended_ = false;
  bool keep_ = false;
  std::string kept_;
  bool answer_ = false;
  std::string tail_;  // the last bytes read, for a question cut across two reads
};

// The colour the bench's terminal reports for colour `index` (0-15), or for
// the cursor (-1): xterm's default palette.
std::string terminalColour(int index);
