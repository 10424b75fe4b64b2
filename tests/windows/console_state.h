// SPDX-License-Identifier: MIT
// A Windows console as the dump tool (console_dump.exe) prints it, read
// back on the test's side: the console's modes, code pages, colour table,
// text attribute, cursor and sizes, and the cells of its window.
//
// A cell's attribute holds its colours as the PC numbers them: foreground in
// the low four bits, background in the next four (the console's blue, green,
// red and intensity bits are the PC's order). A console has no blinking
// attribute, so a program draws a blinking cell in two phases; a single dump
// shows one of them. `mergedSnapshot` reads a run of dumps taken over more
// than one period: a cell that goes between a drawn form and a hidden one
// (its foreground on its background, or its character a blank) is blinking,
// in the drawn form's colour. That is the snapshot the golden screens are
// compared with.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../e2e/pane_snapshot.h"

namespace e2e::windows {

struct ConsoleCell {
  char16_t character = u' ';
  std::uint8_t attribute = 0x07;
  friend bool operator==(const ConsoleCell&, const ConsoleCell&) = default;
};

class ConsoleDump {
 public:
  // Throws std::runtime_error on text that is not a dump, or a dump that
  // reports an error of the tool.
  static ConsoleDump parse(std::string_view text);

  // A fact of the dump by its name ("input-mode", "colours" ...; and
  // "window-size", the window's columns and rows); empty when absent.
  std::string fact(const std::string& name) const;
  // Every fact that a program must give back at its end: modes, code pages,
  // attribute, cursor size and visibility, buffer size and window size,
  // colour table and title; one line each, for a failure message.
  std::string givenBack() const;

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  // 1-based, in the window.
  const ConsoleCell& cell(int row, int column) const;
  int cursorRow() const;
  int cursorColumn() const;
  bool cursorVisible() const { return fact("cursor-info").ends_with(" 1"); }
  // The exit code once the program has ended.
  std::optional<unsigned long> exitCode() const;
  // The 16 colours of the table, "RRGGBB" each.
  std::vector<std::string> colourTable() const;
  const std::string& text() const { return text_; }

  // The window as a snapshot, every cell steady (see mergedSnapshot).
  PaneSnapshot snapshot() const;

 private:
  std::map<std::string, std::string> facts_;
  std::vector<ConsoleCell> cells_;
  int rows_ = 0;
  int columns_ = 0;
  std::string text_;
};

// The snapshot of dumps taken over at least one blinking period, the last
// one's cursor and steady cells. `steady` says whether every cell either
// stayed or blinked: false when some cell changed otherwise (the program was
// drawing).
PaneSnapshot mergedSnapshot(const std::vector<ConsoleDump>& samples, bool* steady = nullptr);

// The UTF-8 of one UTF-16 code unit (the console's cells hold one each).
std::string utf8(char16_t character);

}  // namespace e2e::windows
