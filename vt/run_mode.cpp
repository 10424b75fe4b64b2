// SPDX-License-Identifier: MIT
#include "vt/run_mode.h"


namespace {

// TERM dumb, empty or unset: a terminal that cannot place its cursor.
bool placesCursor(const std::optional<std::string_view>& term) {
  return term && !term->empty() && *term != "dumb";
}

RunMode::Output outputFor(const StartSight& sight) {
  if (!sight.outputIsTerminal) return RunMode::Output::Transcript;
  if (sight.options.lines || !placesCursor(sight.term)) return RunMode::Output::Lines;
  return RunMode::Output::Escapes;
}

RunMode::Keys keysFor(const StartSight& sight, RunMode::Output output) {
  if (!sight.inputIsTerminal) return RunMode::Keys::Redirected;
  if (output == RunMode::Output::Lines) return RunMode::Keys::Lines;
  return RunMode::Keys::Decoder;
}

RunMode::ModesChange changeFor(const StartSight& sight, RunMode::Keys keys) {
  if (sight.inputIsTerminal) {
    return keys == RunMode::Keys::Lines ? RunMode::ModesChange::Lines : RunMode::ModesChange::Raw;
  }
  return sight.outputIsTerminal ? RunMode::ModesChange::NoEcho : RunMode::ModesChange::Keep;
}

}  // namespace

RunMode runMode(const StartSight& sight) {
  RunMode mode{};
  mode.output = outputFor(sight);
  mode.keys = keysFor(sight, mode.output);
  mode.family = &terminalFamily(sight.term.value_or(""));
  mode.colors = !sight.noColor || sight.noColor->empty();
  mode.modesOn = sight.inputIsTerminal    ? RunMode::ModesOn::Input
                 : sight.outputIsTerminal ? RunMode::ModesOn::Output
                                          : RunMode::ModesOn::Nowhere;
  mode.modesChange = changeFor(sight, mode.keys);
  mode.interactive = sight.inputIsTerminal && sight.outputIsTerminal;
  // NO_COLOR, a transcript and the line mode touch no palette, nor does a
  // player who asked to keep the terminal's.
  const bool drawn = mode.output == RunMode::Output::Escapes;
  mode.palette = drawn && mode.colors && !sight.options.terminalColours ? mode.family->palette
                                                                        : palette::Codes::None;
  // Asked on another terminal than the keyboard's, the answers would land
  // in that terminal's shell.
  mode.asksColours = mode.palette == palette::Codes::Osc && mode.keys == RunMode::Keys::Decoder &&
                     sight.sameTerminal;
  mode.altSendsEscape =
      drawn && mode.keys == RunMode::Keys::Decoder && mode.family->altSendsEscape;
  mode.charset = cp437::charsetNamed(sight.codeset);
  return mode;
}
