// SPDX-License-Identifier: MIT
#include "vt/run_mode.h"

#include "vt/program_modes.h"

namespace {

// TERM dumb, empty or unset: a terminal that cannot place its cursor.
bool placesCursor(const std::optional<std::string_view>& term) {
  return term && !term->empty() && *term != "dumb";
}

RunMode::Screen screenFor(const StartSight& sight) {
  if (!sight.outputIsTerminal) return RunMode::Screen::Transcript;
  if (sight.options.lines || !placesCursor(sight.term)) return RunMode::Screen::Lines;
  return RunMode::Screen::Escapes;
}

RunMode::Keys keysFor(const StartSight& sight, RunMode::Screen screen) {
  if (!sight.inputIsTerminal) return RunMode::Keys::Redirected;
  if (screen == RunMode::Screen::Lines) return RunMode::Keys::Lines;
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
  mode.screen = screenFor(sight);
  mode.keys = keysFor(sight, mode.screen);
  mode.family = &terminalFamily(sight.term.value_or(""));
  mode.colors = !sight.noColor || sight.noColor->empty();
  mode.modesOn = sight.inputIsTerminal    ? RunMode::ModesOn::Input
                 : sight.outputIsTerminal ? RunMode::ModesOn::Output
                                          : RunMode::ModesOn::Nowhere;
  mode.modesChange = changeFor(sight, mode.keys);
  mode.interactive = sight.inputIsTerminal && sight.outputIsTerminal;
  // NO_COLOR, a transcript and the line mode touch no palette, nor does a
  // player who asked to keep the terminal's.
  const bool drawn = mode.screen == RunMode::Screen::Escapes;
  mode.palette = drawn && mode.colors && !sight.options.terminalColours ? mode.family->palette
                                                                        : palette::Codes::None;
  mode.asksColours = mode.palette == palette::Codes::Osc && mode.keys == RunMode::Keys::Decoder;
  mode.altSendsEscape =
      drawn && mode.keys == RunMode::Keys::Decoder && mode.family->altSendsEscape;
  mode.charset = cp437::charsetNamed(sight.codeset);
  return mode;
}

namespace {
constexpr std::string_view kSaveAltMode = "\x1b[?1036s";
constexpr std::string_view kAltSendsEscape = "\x1b[?1036h";
constexpr std::string_view kRestoreAltMode = "\x1b[?1036r";
}  // namespace

ModeCodes modeCodes(const RunMode& mode) {
  if (mode.screen != RunMode::Screen::Escapes) return {};
  ModeCodes codes;
  codes.again = kProgramModes;
  if (mode.altSendsEscape) {
    codes.again += kSaveAltMode;
    codes.again += kAltSendsEscape;
  }
  codes.start = codes.again;
  // The questions before the change, so that the answers carry the
  // player's colours.
  if (mode.asksColours) codes.start += palette::questions(mode.palette);
  const std::string colours = palette::pcColours(mode.palette);
  codes.start += colours;
  codes.again += colours;
  return codes;
}

std::string undoCodes(const RunMode& mode, const palette::PlayerColours& player) {
  if (mode.screen != RunMode::Screen::Escapes) return {};
  std::string codes = player.restoreCodes(mode.palette);
  if (mode.altSendsEscape) codes += kRestoreAltMode;
  codes += mode.family->undo;
  return codes;
}
