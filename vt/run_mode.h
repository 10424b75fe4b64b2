// SPDX-License-Identifier: MIT
// What a run does with its terminal, decided once at the start from what the
// start sees: whether standard input and output are terminals, TERM, NO_COLOR
// and the options. The mode says which screen output and which key reader
// the run gets, the terminal family whose codes it sends, and what it does
// to the terminal's modes. Pure: the terminal backend looks at the world and
// builds its output and reader from the mode.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/cp437.h"
#include "console/start_options.h"
#include "vt/palette.h"
#include "vt/terminal_family.h"

// What the start sees. A variable unset is nothing; set but empty is "".
struct StartSight {
  bool inputIsTerminal = false;
  bool outputIsTerminal = false;
  // Both are terminals and the same one: the terminal's answers to what
  // the output asks come on the input.
  bool sameTerminal = true;
  std::optional<std::string_view> term;
  std::optional<std::string_view> noColor;
  StartOptions options;
  // The locale's character set, as nl_langinfo(CODESET) names it.
  std::string_view codeset = "UTF-8";
};

struct RunMode {
  // What the screen goes out as.
  enum class Output {
    Escapes,     // the renderer: escape codes to a terminal that takes them
    Lines,       // plain lines as the run goes, to a terminal (LineScreen)
    Transcript,  // the plain record, to an output that is not a terminal
  };
  enum class Keys {
    Decoder,     // a keyboard in raw mode, through the key decoder
    Lines,       // a keyboard read a line at a time (LineKeys)
    Redirected,  // a file or a pipe, a key for each byte
  };
  // Where the terminal's modes are changed: the keyboard's terminal when
  // standard input is one; otherwise the terminal the screen goes to.
  enum class ModesOn { Nowhere, Input, Output };
  enum class ModesChange {
    Keep,    // nothing: there is no terminal
    Raw,     // each key as typed: no echo, no line editing, no signals
    Lines,   // a line at a time with the terminal's own echo and erase
    NoEcho,  // keys pressed meanwhile do not print over the screen
  };

  Output output;
  Keys keys;
  const TerminalFamily* family;  // by TERM: its codes, and those that undo them
  bool colors;                   // colour codes wanted (no NO_COLOR)
  ModesOn modesOn;
  ModesChange modesChange;
  // Standard input and output are both the terminal: the abnormal end shows
  // its message and waits for a key.
  bool interactive;
  // How the PC palette and the cursor colour are set for the run (None: the
  // terminal's own are kept), and whether the player's colours are asked
  // first: only where the answers can be read, from a keyboard in raw mode
  // on the terminal asked.
  palette::Codes palette;
  bool asksColours;
  // xterm is asked to send ESC before a key pressed with Alt.
  bool altSendsEscape;
  // What the screen is written in and the keys typed in: the locale's set.
  cp437::Charset charset;

  // Only a keyboard types ahead, and only a raw one's keys are read before
  // the first question.
  bool keyboard() const { return keys != Keys::Redirected; }
  bool takesEarlyKeys() const { return keys == Keys::Decoder; }
};

RunMode runMode(const StartSight& sight);
