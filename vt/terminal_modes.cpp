// SPDX-License-Identifier: MIT
#include "vt/terminal_modes.h"

#include <iterator>

namespace {

// Builds the strings that set, set again and undo the terminal's modes by filtering kTerminalModes
// by family and condition. Setting walks the table backwards and undoing walks it forwards, so the
// modes nest. modeCodes and undoCodes work from a run's mode and take in the palette and Alt rows;
// drawingModes and drawingUndo need just a family and go through eachDrawingCode, which passes
// over those rows.
bool sets(const TerminalMode& row, const TerminalFamily& family, bool altKeys,
          palette::Codes palette) {
  if ((row.families & family.bit) == 0) return false;
  switch (row.when) {
    case ModeWhen::Always: return true;
    case ModeWhen::AltKeys: return altKeys;
    case ModeWhen::Palette: return palette != palette::Codes::None;
  }
  return false;
}

// The start and the return codes, the rows taken from the last.
ModeCodes setCodes(const TerminalFamily& family, bool altKeys, palette::Codes palette,
                   bool asks, const palette::PlayerColours& player) {
  ModeCodes codes;
  for (auto row = std::rbegin(kTerminalModes); row != std::rend(kTerminalModes); ++row) {
    if (!sets(*row, family, altKeys, palette)) continue;
    if (row->when == ModeWhen::Palette) {
      // The questions before the change, so that the answers carry the
      // player's colours.
      if (asks) codes.start += palette::questions(palette);
      const std::string colours = player.pcColours(palette, asks);
      codes.start += colours;
      // The questions go into `start` alone: asked again after a stop, they would come when the PC
      // colours may already be set.
      codes.again += colours;
    } else {
      codes.start += row->start;
      codes.again += row->again;
    }
  }
  return codes;
}

// `asks` must be the value setCodes was given, as it tells `player` whether the colours were asked
// for; both callers pass mode.asksColours.
std::string givenBack(const TerminalFamily& family, bool altKeys, palette::Codes palette,
                      bool asks, const palette::PlayerColours& player) {
  std::string codes;
  for (const TerminalMode& row : kTerminalModes) {
    if (!sets(row, family, altKeys, palette)) continue;
    codes += row.when == ModeWhen::Palette ? player.restoreCodes(palette, asks)
             : row.asReported             ? player.cursorStyleCodes(row.undo)
                                          : std::string(row.undo);
  }
  return codes;
}

}  // namespace

ModeCodes modeCodes(const RunMode& mode, const palette::PlayerColours& player) {
  if (mode.output != RunMode::Output::Escapes) return {};
  // The family is dereferenced here, so a mode whose output is Escapes must have one; for the
  // other outputs the pointer is not touched.
  return setCodes(*mode.family, mode.altSendsEscape, mode.palette, mode.asksColours, player);
}

std::string undoCodes(const RunMode& mode, const palette::PlayerColours& player) {
  if (mode.output != RunMode::Output::Escapes) return {};
  return givenBack(*mode.family, mode.altSendsEscape, mode.palette, mode.asksColours, player);
}

ModeCodes drawingModes(const TerminalFamily& family) {
  ModeCodes codes;
  eachDrawingCode(
      family,
      [&](std::string_view start, std::string_view again) {
        codes.start += start;
        codes.again += again;
      },
      [](std::string_view) {});
  return codes;
}

std::string drawingUndo(const TerminalFamily& family) {
  std::string undo;
  // eachDrawingCode walks both directions, so the half not wanted gets an empty callback. For
  // vt100 the result is ESC [ 0 m, then ESC [ ? 7 h.
  eachDrawingCode(
      family, [](std::string_view, std::string_view) {}, [&](std::string_view code) { undo += code; });
  return undo;
}
