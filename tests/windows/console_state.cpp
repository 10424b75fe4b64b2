// SPDX-License-Identifier: MIT
#include "console_state.h"

#include <charconv>
#include <sstream>
#include <stdexcept>

namespace e2e::windows {

namespace {

// The facts a program changes for its run and must give back.
// The window's place in the buffer is not among them: text written a line
// at a time moves it down as any console program's does; its size is.
constexpr const char* kGivenBack[] = {"input-mode", "output-mode", "input-cp", "output-cp",
                                      "attribute",  "cursor-info", "buffer",   "window-size",
                                      "colours",    "title"};

// Reading stops at the first word that is not an integer, so an absent fact gives an empty vector;
// callers check the size or use at(), which then throws std::out_of_range.
std::vector<int> numbers(const std::string& text) {
  std::vector<int> values;
  std::istringstream in(text);
  for (int value = 0; in >> value;) values.push_back(value);
  return values;
}

unsigned hex(std::string_view text) {
  unsigned value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // from_chars stops quietly at the first character it can't use, so the end is checked too:
  // "00zz" would otherwise pass as 0.
  if (error != std::errc() || end != text.data() + text.size())
    throw std::runtime_error("not a hexadecimal number: " + std::string(text));
  return value;
}

// An attribute of 0x33 or 0x00 has equal halves, so its character can't be seen.
bool asBackground(const ConsoleCell& cell) {
  return (cell.attribute & 0x0F) == (cell.attribute >> 4);
}

// A phase in which a blinking cell shows nothing.
bool hidden(const ConsoleCell& cell) { return cell.character == u' ' || asBackground(cell); }

}  // namespace

// One, two or three bytes by the size of the code unit: U+00E9 becomes C3 A9, and U+2591 becomes
// E2 96 91.
std::string utf8(char16_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// Each line is a name and its value, up to "rows N", which takes the next N lines as cells. Facts
// may also follow the cells, as the loop then goes on.
ConsoleDump ConsoleDump::parse(std::string_view text) {
  ConsoleDump dump;
  dump.text_ = std::string(text);
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    // Only the first blank separates, so a title keeps its own blanks.
    const std::size_t blank = line.find(' ');
    const std::string name = line.substr(0, blank);
    const std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
    if (name == "error") throw std::runtime_error("the dump tool: " + rest);
    if (name != "rows") {
      dump.facts_[name] = rest;
      continue;
    }
    dump.rows_ = std::stoi(rest);
    for (int row = 0; row < dump.rows_; ++row) {
      std::string cells;
      if (!std::getline(in, cells)) throw std::runtime_error("a dump cut short:\n" + dump.text_);
      std::istringstream words(cells);
      int columns = 0;
      for (std::string word; words >> word; ++columns) {
        // A cell is four hex digits, a colon and two more, as in "00e9:1e"; the fixed length keeps
        // both substr calls in range and both values within their types.
        if (word.size() != 7 || word[4] != ':') throw std::runtime_error("not a cell: " + word);
        dump.cells_.push_back({static_cast<char16_t>(hex(word.substr(0, 4))),
                               static_cast<std::uint8_t>(hex(word.substr(5, 2)))});
      }
      // The first row sets the width. The others must match it, since cell() finds a row by
      // multiplying by that width.
      if (row == 0) dump.columns_ = columns;
      if (columns != dump.columns_) throw std::runtime_error("rows of different widths");
    }
  }
  if (dump.rows_ == 0 || dump.fact("cursor").empty() || dump.fact("window").empty())
    throw std::runtime_error("not a whole dump:\n" + dump.text_);
  return dump;
}

std::string ConsoleDump::fact(const std::string& name) const {
  if (name == "window-size") {
    // The window is left, top, right, bottom with inclusive edges: "0 10 2 11" gives "3 2".
    const std::vector<int> window = numbers(fact("window"));
    if (window.size() != 4) return {};
    return std::to_string(window[2] - window[0] + 1) + " " +
           std::to_string(window[3] - window[1] + 1);
  }
  auto found = facts_.find(name);
  return found == facts_.end() ? std::string() : found->second;
}

// An absent fact still gets its line, with nothing after the name, so texts of two dumps line up.
std::string ConsoleDump::givenBack() const {
  std::string text;
  for (const char* name : kGivenBack) text += std::string(name) + " " + fact(name) + "\n";
  return text;
}

const ConsoleCell& ConsoleDump::cell(int row, int column) const {
  if (row < 1 || row > rows_ || column < 1 || column > columns_)
    throw std::out_of_range("no console cell at " + std::to_string(row) + "," +
                            std::to_string(column));
  // Cells lie row after row: with 3 columns, row 2, column 1 is index 3.
  return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
}

int ConsoleDump::cursorRow() const {
  // The cursor fact holds row, then column, counted from 0 in the buffer: row 11 in a window whose
  // top is 10 gives 2.
  return numbers(fact("cursor")).at(0) - numbers(fact("window")).at(1) + 1;
}

int ConsoleDump::cursorColumn() const {
  return numbers(fact("cursor")).at(1) - numbers(fact("window")).at(0) + 1;
}

std::optional<unsigned long> ConsoleDump::exitCode() const {
  const std::string code = fact("exit");
  if (code.empty()) return std::nullopt;
  // Read as decimal; a value written with 0x would come out as 0.
  return std::stoul(code);
}

std::vector<std::string> ConsoleDump::colourTable() const {
  std::vector<std::string> colours;
  std::istringstream in(fact("colours"));
  for (std::string colour; in >> colour;) colours.push_back(colour);
  return colours;
}

namespace {

PaneCell paneCell(const ConsoleCell& cell, bool blink) {
  PaneCell pane;
  pane.glyph = utf8(cell.character);
  pane.fg = cell.attribute & 0x0F;
  pane.bg = cell.attribute >> 4;
  pane.blink = blink;
  // A console cell always names both colours, so neither is the pane's default.
  pane.defaultFg = pane.defaultBg = false;
  return pane;
}

}  // namespace

// With a single sample each cell has one form, so none can come out blinking.
PaneSnapshot ConsoleDump::snapshot() const { return mergedSnapshot({*this}); }

// Every sample must cover the last one's window, up to kRows by kColumns, or cell() throws.
PaneSnapshot mergedSnapshot(const std::vector<ConsoleDump>& samples, bool* steady) {
  if (samples.empty()) throw std::invalid_argument("no dump to read");
  const ConsoleDump& last = samples.back();
  PaneSnapshot screen = PaneSnapshot::parse("", last.cursorRow(), last.cursorColumn(),
                                            last.cursorVisible());
  if (steady != nullptr) *steady = true;
  const int rows = std::min(last.rows(), kRows);
  const int columns = std::min(last.columns(), kColumns);
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      // The distinct forms of this cell, in order of first appearance. Their number decides: one
      // is steady, two may be a blink, more are a change.
      std::vector<ConsoleCell> forms;
      for (const ConsoleDump& sample : samples) {
        const ConsoleCell& cell = sample.cell(row, column);
        bool known = false;
        for (const ConsoleCell& form : forms) known = known || form == cell;
        if (!known) forms.push_back(cell);
      }
      const ConsoleCell& now = last.cell(row, column);
      if (forms.size() == 1) {
        screen.cell(row, column) = paneCell(now, false);
      } else if (forms.size() == 2 && hidden(forms[0]) != hidden(forms[1])) {
        // 0051:03 with 0020:03 gives a blinking Q in colour 3, whichever phase came last.
        screen.cell(row, column) = paneCell(hidden(forms[0]) ? forms[1] : forms[0], true);
      } else if (forms.size() == 2 && forms[0].character == forms[1].character &&
                 asBackground(forms[0]) != asBackground(forms[1])) {
        // A blinking blank: drawn in its colour, hidden as its background.
        screen.cell(row, column) =
            paneCell(asBackground(forms[0]) ? forms[1] : forms[0], true);
      } else {
        // Two drawn forms, such as 0051:03 then 0051:04, are no blink: the latest is kept, and
        // this one cell makes the whole result unsteady.
        screen.cell(row, column) = paneCell(now, false);
        if (steady != nullptr) *steady = false;
      }
    }
  }
  return screen;
}

}  // namespace e2e::windows
