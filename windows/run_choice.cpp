// SPDX-License-Identifier: MIT
#include "windows/run_choice.h"

// Turns what the start saw into the run's settings. The screen is chosen first because the keys
// and the palette depend on it: console input gives Lines keys only with a Lines screen, and
// Records even beside a Transcript.
ConsoleRun consoleRun(const ConsoleSight& sight) {
  ConsoleRun run{};
  run.screen = !sight.outputIsConsole ? ConsoleRun::Screen::Transcript
               : sight.options.lines  ? ConsoleRun::Screen::Lines
                                      : ConsoleRun::Screen::Cells;
  run.keys = !sight.inputIsConsole                   ? ConsoleRun::Keys::Redirected
             : run.screen == ConsoleRun::Screen::Lines ? ConsoleRun::Keys::Lines
                                                       : ConsoleRun::Keys::Records;
  // An empty NO_COLOR counts as unset and keeps the colours.
  run.colours = !sight.noColor || sight.noColor->empty();
  run.pcPalette =
      run.screen == ConsoleRun::Screen::Cells && run.colours && !sight.options.terminalColours;
  run.interactive = sight.inputIsConsole && sight.outputIsConsole;
  run.holdsWindow = run.interactive && sight.ownConsole;
  return run;
}
