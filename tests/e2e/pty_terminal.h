// SPDX-License-Identifier: MIT
// A terminal of the test's own: the program runs in a pseudo-terminal whose
// other side is this object, which reads everything the program writes and
// answers the program's questions as a terminal would, with a palette of its
// own, only the device attributes, or nothing. What tmux cannot do: answer
// the colour questions with chosen colours, keep its answers back to send
// them among typed keys.
#pragma once

#include <sys/types.h>

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

class PtyTerminal {
 public:
  struct Answers {
    // The reports of colours 0 to 15 ("rgb:1d1d/1f1f/2121"); none: the
    // colour questions get no answer.
    std::optional<std::array<std::string, 16>> colours;
    std::optional<std::string> cursor;
    bool deviceAttributes = true;  // ESC [ ? 62 ; 22 c to ESC [ c
    // The answers are kept back, for the test to send with takeHeld().
    bool hold = false;
  };

  // Runs argv[0] with the tests' environment changed by `environment`
  // ("NAME=value" set, "NAME" unset), in a terminal of 25 x 80.
  PtyTerminal(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
              Answers answers);
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Bytes typed at the keyboard.
  void send(std::string_view bytes);
  // The answers kept back so far.
  std::string takeHeld();

  // Reads, answering as it goes, until the output holds `text` after
  // position `from`, or 10 s have passed.
  bool waitFor(std::string_view text, std::size_t from = 0);
  // Reads until the program has ended; its status (128 + n after signal
  // n), nothing if it had not ended within 10 s.
  std::optional<int> waitForExit() { return waitForExitWithin(10000); }
  std::optional<int> waitForExitWithin(int ms);
  void signal(int sig);

  const std::string& output() const { return output_; }
  pid_t pid() const { return pid_; }

 private:
  bool pump(int timeoutMs);  // false once the output has ended
  void answerQuestions();

  Answers answers_;
  int master_ = -1;
  pid_t pid_ = -1;
  std::optional<int> status_;
  bool outputEnded_ = false;
  std::string output_;
  std::size_t scanned_ = 0;  // the questions before this are answered
  std::string held_;
};

}  // namespace e2e
