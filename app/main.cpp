// SPDX-License-Identifier: MIT
// The program entry: runs the flow once on the real console and ends the
// run. Every way a run ends comes back here as RunEnded; the terminal is put
// back, then the run ends with status 0, or by the signal that asked for the
// end, or, when the output took no more writes, as a failed write calls
// for: a reader gone ends it as SIGPIPE would, anything else is said in one
// line on standard error with status 1. A run that runs out of memory, from
// the first allocation on, ends with "Mémoire insuffisante" and status 0.
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <unistd.h>

#include "app/screen_reader_sign.h"
#include "app/write_failure.h"
#include "console/console.h"
#include "console/run_end.h"
#include "creation/memory_reserve.h"
#include "creation/program_arguments.h"
#include "creation/program_flow.h"
#include "creation/program_run.h"
#include "posix/handler_flags.h"
#include "posix/terminal.h"
#include "posix/terminal_state.h"
#include "posix/write_all.h"

namespace {

// The end of a run that ran out of memory, once the terminal is put back:
// nothing is allocated to say so.
int outOfMemory() {
  (void)writeAll(STDOUT_FILENO, kOutOfMemoryReport);
  return 0;
}

// Descriptors 0 to 2 found closed are held by /dev/null from now on, so that
// nothing the program opens later takes their place: the screen never goes
// into whatever happened to get descriptor 1. Returns whether standard
// output was open.
bool holdStandardDescriptors() {
  bool outputOpen = true;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == STDOUT_FILENO) outputOpen = false;
    // The lowest free descriptor: this one, the ones below being open.
    const int held = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (held >= 0 && held != fd) {
      ::dup2(held, fd);
      ::close(held);
    }
  }
  return outputOpen;
}

// The end of a run whose standard output failed with `error`.
int writeFailed(int error) {
  if (error == EPIPE && !terminal_state::pipeSignalInheritedIgnored())
    return terminal_state::endBySignal(SIGPIPE);
  (void)writeAll(STDERR_FILENO, writeFailedLine(writeFailureText(error)));
  return kWriteFailedStatus;
}

}  // namespace

int main(int argc, char** argv) {
  const bool outputOpen = holdStandardDescriptors();
  // The first allocation of all: without it nothing else could be had.
  if (!memory_reserve::take()) return outOfMemory();
  if (!outputOpen) return writeFailed(EBADF);

  StartOptions options;
  try {
    if (const std::optional<ArgumentAnswer> answer =
            answerArguments(std::vector<std::string_view>(argv + 1, argv + argc), options)) {
      const int fd = answer->toErrorOutput ? STDERR_FILENO : STDOUT_FILENO;
      const int error = writeAll(fd, answer->text);
      if (error != 0 && !answer->toErrorOutput) return writeFailed(error);
      return answer->status;
    }
  } catch (const std::bad_alloc&) {
    return outOfMemory();
  }

  std::unique_ptr<Terminal> terminal;
  std::unique_ptr<Console> console;
  try {
    terminal = std::make_unique<Terminal>(options);
    console = std::make_unique<Console>(*terminal);
    // Where a screen reader is likely, the drawn screen says how to have
    // lines instead, before it is drawn.
    if (terminal->drawsScreen()) {
      if (const std::string sign = screenReaderSign(systemSigns()); !sign.empty())
        (void)writeAll(STDERR_FILENO, screenReaderNote(sign, terminal->charset()));
    }
  } catch (const std::bad_alloc&) {
    // The terminal's modes are put back from its first change on.
    terminal_state::restore();
    return outOfMemory();
  }

  const RunOutcome outcome = runProgram(*console);
  bool memoryRanOut = outcome.memoryRanOut;
  try {
    terminal->finish(console->screen());
  } catch (const std::bad_alloc&) {
    terminal_state::restore();
    memoryRanOut = true;
  }
  // A signal that asked for the end while the last screen was written counts
  // as well; it comes before a failed write, which it may have caused.
  const int sig =
      outcome.ending.signal != 0 ? outcome.ending.signal : handler_flags::endRequested();
  if (sig != 0) return terminal_state::endBySignal(sig);
  // An output given up (ETIMEDOUT) after the break key came as a signal
  // ends as the break key ends the run; nothing is said of it, on a standard
  // error that may be the same output.
  if (const int error = terminal->writeError();
      error != 0 && !(error == ETIMEDOUT && handler_flags::breakAsked()))
    return writeFailed(error);
  if (memoryRanOut) return outOfMemory();
  return 0;
}
