// The program entry: runs the flow once on the real console and ends the
// run. Every way a run ends comes back here as RunEnded; the terminal is
// restored and the exit status is 0.
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <string_view>
#include <unistd.h>

#include "console/console.h"
#include "console/run_end.h"
#include "terminal/terminal.h"
#include "terminal/write_all.h"
#include "creation/program_flow.h"

namespace {

constexpr const char* kVersion = "Quelmar v1.4";

// Returns the exit status when the arguments end the program at once.
int handleArguments(int argc, char** argv) {
  if (argc <= 1) return -1;
  const bool help = std::strcmp(argv[1], "--help") == 0;
  const bool version = std::strcmp(argv[1], "--version") == 0;
  if (argc == 2 && help) {
    std::cout << "Usage: quelmar\n"
                 "Crée un personnage pas à pas : attributs, race, niveaux et feuille de personnage.\n"
                 "Le programme ne prend aucun argument ; il lit ses réponses au clavier\n"
                 "ou sur l'entrée standard, une par ligne.\n"
                 "  --help     affiche cette aide\n"
                 "  --version  affiche la version\n";
    return 0;
  }
  if (argc == 2 && version) {
    std::cout << kVersion << '\n';
    return 0;
  }
  // The word named is the first one not understood: "extra" in
  // "--help extra".
  const char* unexpected = help || version ? argv[2] : argv[1];
  std::cerr << "quelmar: argument inattendu : " << unexpected << " (voir quelmar --help)\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (const int status = handleArguments(argc, argv); status >= 0) return status;

  std::unique_ptr<Terminal> terminal;
  std::unique_ptr<Console> console;
  try {
    terminal = std::make_unique<Terminal>();
    console = std::make_unique<Console>(*terminal);
  } catch (const std::bad_alloc&) {
    terminal.reset();  // restores the terminal
    constexpr std::string_view kNoMemory = "\r\nMémoire insuffisante\r\n";
    (void)writeAll(STDOUT_FILENO, kNoMemory);
    return 0;
  }

  try {
    ProgramFlow flow(*console);
    flow.run();
    console->endProgram();
  } catch (const RunEnded&) {
  } catch (const std::bad_alloc&) {
    // Nothing more can be shown safely; the terminal is put back below.
  }
  terminal->finish(console->screen());
  return 0;
}
