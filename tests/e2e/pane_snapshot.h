// SPDX-License-Identifier: MIT
// What the end-to-end tests see of the program: one snapshot of the tmux pane,
// decoded cell by cell, and the golden screens they compare it with. A
// PaneSnapshot and its PaneCells are what tmux shows, read from outside the
// program; the console's own Screen and Cell are not used here.
//
// A snapshot is built from the output of `capture-pane -p -e -N` (one line of
// text per row, with SGR escapes wherever the attributes change; the SGR state
// carries over from one line to the next, and cells never written are left
// out at the end of a line) and from the cursor that `display-message`
// reports. Rows and columns are numbered from 1, as in the program: rows 1 to
// 25, columns 1 to 80. The cursor column can be 81: tmux reports the cursor
// past column 80 while a wrap is held back, exactly as the console models it.
//
// Colours are PC text colours 0 to 15 (0 black, 1 blue, 2 green, 3 cyan,
// 4 red, 5 magenta, 6 brown, 7 light grey, 8 to 15 their bright forms). The
// terminal numbers them in ANSI order, so SGR 30 to 37 give 0 4 2 6 1 5 3 7,
// 90 to 97 give 8 plus the same, and 38;5;N for N below 16 follows the same
// rule. The terminal's default foreground counts as 7 and its default
// background as 0, which is what a PC console starts with.
//
// Golden screen files (tests/e2e/fixtures/*.screen) are plain text, in the
// format tests/e2e/fixtures/FORMAT.md gives: the cursor, the rows' texts and
// under each, optionally, a colour code per cell. The browser tests read the
// same files (web/tests/golden.mjs).
//
// A snapshot's dump() writes this same format, so a failure message can be
// pasted into a fixture once it has been checked by eye.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace e2e {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;

struct PaneCell {
  std::string glyph = " ";  // one character, UTF-8
  int fg = 7;               // PC colour 0-15, -1 for one outside the 16
  int bg = 0;               // PC colour 0-15, -1 for one outside the 16
  bool blink = false;
  bool bold = false;
  bool reverse = false;
  bool defaultFg = true;    // the terminal's default colours, not set by SGR
  bool defaultBg = true;

  bool blank() const { return glyph == " "; }
  // The colour as the program names it: foreground, plus 16 when blinking.
  int colorNumber() const { return fg < 0 ? -1 : fg + (blink ? 16 : 0); }
  friend bool operator==(const PaneCell&, const PaneCell&) = default;
};

// The PC colour of an ANSI colour index 0-15 (the order of SGR 30-37, 90-97
// and of the first 16 entries of 38;5;N).
int pcColorOfAnsi(int ansi);
// "light blue", "cyan" ...; for failure messages.
std::string colorName(int pcColor);
// The code of a colour number 0-31 in golden files; '?' for anything else.
char colorCode(int colorNumber);

// Splits UTF-8 text into the glyphs that fill one cell each; a combining
// accent stays with the character before it.
std::vector<std::string> splitGlyphs(std::string_view text);

class PaneSnapshot {
 public:
  PaneSnapshot();

  // Decodes capture-pane output; the cursor is 1-based.
  static PaneSnapshot parse(std::string_view capture, int cursorRow, int cursorColumn,
                      bool cursorVisible);

  const PaneCell& cell(int row, int column) const;
  PaneCell& cell(int row, int column);

  // The 80 glyphs of a row, trailing blanks kept.
  std::string rowText(int row) const;
  // The same without its trailing blanks.
  std::string rowTextTrimmed(int row) const;
  // Every row trimmed, joined with line feeds, trailing empty rows dropped.
  std::string text() const;
  // The first place, row and column, where a text stands within one row.
  std::optional<std::pair<int, int>> find(std::string_view text) const;
  bool contains(std::string_view text) const { return find(text).has_value(); }
  // The colour code of every cell of a row, as in golden files; a blank cell
  // that looks like nothing (light grey, steady, on black) gives a blank.
  std::string rowColors(int row) const;

  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  bool cursorVisible() const { return cursorVisible_; }

  // The screen in the golden format: cursor line and every non-blank row.
  std::string dump() const;

 private:
  std::vector<PaneCell> cells_;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool cursorVisible_ = true;
};

class Golden {
 public:
  // Throws std::runtime_error naming the line when the text is malformed.
  static Golden parse(std::string_view text, std::string name = "golden");
  static Golden load(const std::string& path);
  // A file of tests/e2e/fixtures.
  static Golden fixture(const std::string& fileName);

  // Nothing when the screen matches; otherwise where and how it first
  // differs, in reading order, the cursor last.
  std::optional<std::string> firstDifference(const PaneSnapshot& screen) const;
  const std::string& name() const { return name_; }
  // The text it was read from, and the file (empty when not read from one).
  const std::string& source() const { return source_; }
  const std::string& path() const { return path_; }

 private:
  struct Row {
    std::vector<std::string> glyphs;
    std::string colors;
    bool prefixOnly = false;
  };
  enum class Visibility { Any, Shown, Hidden };

  std::string name_;
  std::string source_;
  std::string path_;
  std::vector<std::optional<Row>> rows_ = std::vector<std::optional<Row>>(kRows);
  bool othersBlank_ = true;
  std::optional<std::pair<int, int>> cursor_;
  Visibility cursorVisibility_ = Visibility::Any;
};

// Whether `shown` shows the top left rows x columns of `full`: the same
// glyphs, and non-blank cells in the same colour and blinking; every cell of
// `shown` outside that part blank; the cursor at the same place. Nothing when
// it does, else the first cell or the cursor that differs.
std::optional<std::string> topLeftDifference(const PaneSnapshot& shown, const PaneSnapshot& full,
                                             int rows, int columns);

// For EXPECT_TRUE / ASSERT_TRUE: the first difference and the whole screen
// on failure. With QUELMAR_UPDATE_GOLDENS=1 a golden read from a file that
// differs is written again from the screen instead (golden_update.h).
::testing::AssertionResult matchesGolden(const PaneSnapshot& screen, const Golden& golden);

}  // namespace e2e
