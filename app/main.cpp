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
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

#include "app/screen_reader_sign.h"
#include "app/write_failure.h"
#include "console/console.h"
#include "console/run_end.h"
#include "creation/memory_reserve.h"
#include "creation/program_flow.h"
#include "creation/program_run.h"
#include "posix/terminal.h"
#include "posix/terminal_state.h"
#include "posix/write_all.h"

namespace {

constexpr int kWriteFailedStatus = 1;
constexpr int kBadArgumentStatus = 2;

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
  const std::string line = "quelmar: écriture impossible : " +
                           writeFailureText(error) + "\n";
  (void)writeAll(STDERR_FILENO, line);
  return kWriteFailedStatus;
}

// What the arguments say, when they end the program at once: the text, the
// descriptor it goes to and the exit status.
struct ArgumentAnswer {
  std::string text;
  int fd;
  int status;
};

constexpr std::string_view kLines = "--lignes";
constexpr std::string_view kTerminalColours = "--couleurs-du-terminal";

// The arguments: --help or --version alone answer at once; the options
// (each once, in any order) go to the run; anything else is refused.
std::optional<ArgumentAnswer> answerArguments(int argc, char** argv, StartOptions& options) {
  if (argc <= 1) return std::nullopt;
  const bool help = std::strcmp(argv[1], "--help") == 0;
  const bool version = std::strcmp(argv[1], "--version") == 0;
  if (argc == 2 && help) {
    return ArgumentAnswer{
        "Usage: quelmar [--lignes] [--couleurs-du-terminal] (lecteur d'écran : --lignes)\n"
        "Crée un personnage pas à pas : attributs, race, niveaux, feuille de personnage.\n"
        "Les réponses se lisent au clavier ou sur l'entrée standard, une par ligne.\n"
        "  --lignes                écrit la partie ligne par ligne sans dessiner l'écran,\n"
        "                          pour un lecteur d'écran ou une plage braille (Orca,\n"
        "                          NVDA, speakup, BRLTTY) ; chaque réponse se tape comme\n"
        "                          une ligne du terminal\n"
        "  --couleurs-du-terminal  garde les couleurs du terminal au lieu de celles du PC\n"
        "  --help                  affiche cette aide\n"
        "  --version               affiche la version\n",
        STDOUT_FILENO, 0};
  }
  if (argc == 2 && version)
    return ArgumentAnswer{std::string(kVersionText) + "\n", STDOUT_FILENO, 0};
  // The word named is the first one not understood: "extra" in
  // "--help extra".
  const char* unexpected = nullptr;
  if (help || version) {
    unexpected = argv[2];
  } else {
    for (int i = 1; i < argc && unexpected == nullptr; ++i) {
      if (argv[i] == kLines && !options.lines) {
        options.lines = true;
      } else if (argv[i] == kTerminalColours && !options.terminalColours) {
        options.terminalColours = true;
      } else {
        unexpected = argv[i];
      }
    }
  }
  if (unexpected == nullptr) return std::nullopt;
  return ArgumentAnswer{std::string("quelmar: argument inattendu : ") + unexpected +
                            " (voir quelmar --help)\n",
                        STDERR_FILENO, kBadArgumentStatus};
}

}  // namespace

int main(int argc, char** argv) {
  const bool outputOpen = holdStandardDescriptors();
  // The first allocation of all: without it nothing else could be had.
  if (!memory_reserve::take()) return outOfMemory();
  if (!outputOpen) return writeFailed(EBADF);

  StartOptions options;
  try {
    if (const std::optional<ArgumentAnswer> answer = answerArguments(argc, argv, options)) {
      const int error = writeAll(answer->fd, answer->text);
      if (error != 0 && answer->fd == STDOUT_FILENO) return writeFailed(error);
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
  } catch (const std::bad_alloc&) {
    terminal_state::restore();
    return outOfMemory();
  }

  // Where a screen reader is likely, the drawn screen says how to have lines
  // instead, before it is drawn.
  if (terminal->drawsScreen()) {
    if (const std::string sign = screenReaderSign(systemSigns()); !sign.empty())
      (void)writeAll(STDERR_FILENO, screenReaderNote(sign, terminal->charset()));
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
      outcome.ending.signal != 0 ? outcome.ending.signal : terminal_state::endRequested();
  if (sig != 0) return terminal_state::endBySignal(sig);
  if (const int error = terminal->writeError(); error != 0) return writeFailed(error);
  if (memoryRanOut) return outOfMemory();
  return 0;
}
