// SPDX-License-Identifier: MIT
// What a run does with its console, decided once at the start from what the
// start sees: whether standard input and output are the console, whether
// the console is the program's own (a double click opened it), NO_COLOR and
// the options. Pure: the backend looks at the world and builds from this.
//
// Whether the console takes virtual-terminal sequences is never asked: a
// console may accept ENABLE_VIRTUAL_TERMINAL_PROCESSING and show them raw
// (wine's does), so the screen is written as cells, whatever the answer.
#pragma once

#include <optional>
#include <string_view>

#include "console/start_options.h"

struct ConsoleSight {
  bool inputIsConsole = false;
  bool outputIsConsole = false;
  // No other process shares the console: it was opened for the program,
  // and closes with it.
  bool ownConsole = false;
  std::optional<std::string_view> noColor;  // unset: nothing
  StartOptions options;
};

struct ConsoleRun {
  enum class Screen {
    Cells,       // the screen drawn cell by cell (WriteConsoleOutputW)
    Lines,       // plain lines as the run goes (WriteConsoleW), --lignes
    Transcript,  // the plain record, to an output that is not the console
  };
  enum class Keys {
    Records,     // the console's key records, one key at a time
    Lines,       // whole lines, with the console's own echo and editing
    Redirected,  // a file or a pipe, a key for each byte
  };
  Screen screen;
  Keys keys;
  bool colours;     // PC colours (no NO_COLOR): otherwise light grey, blinking kept
  bool pcPalette;   // the console's colour table set to the PC's for the run
  // Standard input and output are both the console: the abnormal end shows
  // its message and waits for a key.
  bool interactive;
  // The console closes with the program: the end waits for a key, so that
  // the player can read the last screen.
  bool holdsWindow;

  bool keyboard() const { return keys != Keys::Redirected; }
};

ConsoleRun consoleRun(const ConsoleSight& sight);
