// SPDX-License-Identifier: MIT
// How many bytes an update costs beyond the glyphs that changed. Each case
// renders a first picture, changes the model, and bounds the second render:
// the glyph bytes of the cells that look different plus an allowance for the
// cursor moves, colour codes and cursor display that the change needs. The
// picture is checked through the emulator too.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/cp437.h"
#include "console/line_editor.h"
#include "tests/render/render_rig.h"
#include "tests/support/changed_glyphs.h"

namespace {

struct SizeCase {
  std::string name;
  std::function<void(Screen&)> before;
  std::function<void(Screen&)> change;
  std::size_t allowance;  // bytes beyond the changed glyphs
  bool cursorStaysShown;  // no hide and show around the update
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

void fullScreen(Screen& s) {
  for (int r = 1; r <= kScreenRows; ++r) {
    s.setColor(r % 7 + 9);
    s.locate(r, 1);
    std::string text;
    for (int c = 0; c < kScreenColumns; ++c) text += static_cast<char>('a' + (r + c) % 26);
    s.writeText(text);
  }
  s.setColor(kStartColor);
}

std::vector<SizeCase> cases() {
  std::vector<SizeCase> all;
  all.push_back({"NothingChanged", fullScreen, [](Screen&) {}, 0, true});
  all.push_back({"OneScrollWithANewLine", fullScreen,
                 [](Screen& s) {
                   s.locate(24, 1);
                   s.setColor(10);
                   s.printText("Total :", PrintSeparator::Comma);
                   s.printNumber(36, PrintSeparator::LineEnd);
                 },
                 // region set, scroll, reset: 14; a move to row 23: 5; colour: 6
                 26, false});
  all.push_back({"OneScrollRow25Blank",
                 [](Screen& s) {
                   fullScreen(s);
                   s.locate(25, 1);
                   s.writeText(std::string(kScreenColumns, ' '));
                 },
                 [](Screen& s) {
                   s.locate(24, 1);
                   s.setColor(10);
                   s.printText("Total :", PrintSeparator::Comma);
                   s.printNumber(36, PrintSeparator::LineEnd);
                 },
                 // the whole terminal scrolled: 3; a move to row 23: 5; colour: 6
                 15, false});
  all.push_back({"ClearOfAFullScreen", fullScreen, [](Screen& s) { s.clearScreen(); }, 4, false});
  all.push_back({"NewColourSameText",
                 [](Screen& s) {
                   s.locate(3, 10);
                   s.printText("Capacit\x82 de transport", PrintSeparator::LineEnd);
                 },
                 [](Screen& s) {
                   s.setColor(12);
                   s.locate(3, 10);
                   s.printText("Capacit\x82 de transport", PrintSeparator::LineEnd);
                 },
                 // a move (6), one colour code (5), and the two blanks between
                 // the words written again rather than stepped over
                 13, false});
  all.push_back({"ShortTextOverALongOne", fullScreen,
                 [](Screen& s) {
                   s.locate(9, 1);
                   s.printText("court", PrintSeparator::Semicolon);
                   s.writeText(std::string(75, ' '));
                 },
                 // a move (4), the colour (5), blanking the rest of the row (3)
                 12, false});
  all.push_back({"TwoCellsApart",
                 [](Screen& s) {
                   s.locate(5, 1);
                   s.writeText("abcdef");
                 },
                 [](Screen& s) {
                   s.locate(5, 1);
                   s.writeChar('X');
                   s.locate(5, 4);
                   s.writeChar('Y');
                 },
                 // a move to the row (4), then "bc" again: shorter than ESC [ 2 C
                 6, false});
  all.push_back({"LinesBelowEachOther", [](Screen&) {},
                 [](Screen& s) {
                   s.locate(10, 1);
                   for (int i = 0; i < 5; ++i) s.printText("ligne", PrintSeparator::LineEnd);
                 },
                 // a move to row 10 (5), then CR LF from row to row (3 each)
                 5 + 4 * 3, false});
  return all;
}

class RenderSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(RenderSize, UpdateCostsLittleBeyondTheChangedGlyphs) {
  const SizeCase& c = GetParam();
  RenderRig rig({25, 80});
  c.before(rig.screen());
  rig.render();
  ASSERT_TRUE(rig.faults().empty());
  const Screen before = rig.screen();
  c.change(rig.screen());
  const std::string bytes = rig.render();
  const auto faults = rig.faults();
  EXPECT_TRUE(faults.empty()) << describe(faults);
  const std::size_t glyphs = changedGlyphBytes(before, rig.screen());
  EXPECT_LE(bytes.size(), glyphs + c.allowance)
      << "changed glyphs: " << glyphs << " bytes; written: " << ::testing::PrintToString(bytes);
  if (c.cursorStaysShown) {
    EXPECT_EQ(bytes.find("\x1b[?25"), std::string::npos) << ::testing::PrintToString(bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, RenderSize, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

// Edits of a typed line, each rendered on its own as keys arrive one by one.
struct EditCase {
  std::string name;
  std::string typed;
  std::vector<Key> keysBefore;
  std::vector<Key> edit;
  std::size_t allowance;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class RenderEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(RenderEdit, EditCostsLittleBeyondTheRedrawnGlyphs) {
  const EditCase& c = GetParam();
  RenderRig rig({25, 80});
  Screen& s = rig.screen();
  s.locate(6, 1);
  s.setColor(14);
  s.writeText("Force ? ");
  LineEditor editor(s);
  editor.type(c.typed);
  for (Key k : c.keysBefore) editor.handle(k);
  s.setCursorShape(editor.cursorShape());
  rig.render();
  const Screen before = s;
  for (Key k : c.edit) editor.handle(k);
  s.setCursorShape(editor.cursorShape());
  const std::string bytes = rig.render();
  const auto faults = rig.faults();
  EXPECT_TRUE(faults.empty()) << describe(faults);
  const std::size_t glyphs = changedGlyphBytes(before, s);
  EXPECT_LE(bytes.size(), glyphs + c.allowance)
      << "changed glyphs: " << glyphs << " bytes; written: " << ::testing::PrintToString(bytes);
  // The cursor stays on the typed row: no reason to hide it.
  EXPECT_EQ(bytes.find("\x1b[?25"), std::string::npos) << ::testing::PrintToString(bytes);
}

const Key kLeft = Key::of(KeyCode::Left);
const Key kInsert = Key::of(KeyCode::Insert);

INSTANTIATE_TEST_SUITE_P(
    Table, RenderEdit,
    ::testing::Values(
        EditCase{"TypedAtTheEnd", "123", {}, {Key::ch('4')}, 0},
        EditCase{"OverwriteInTheMiddle", "1234567890", {kLeft, kLeft, kLeft, kLeft, kLeft},
                 {Key::ch('x')}, 0},
        // the tail written again, then back: ESC [ n D
        EditCase{"InsertInTheMiddle", "1234567890", {kLeft, kLeft, kLeft, kLeft, kLeft, kInsert},
                 {Key::ch('x')}, 4},
        // one step left, the tail and a blank written, back again
        EditCase{"BackspaceInTheMiddle", "1234567890", {kLeft, kLeft, kLeft, kLeft, kLeft},
                 {Key::ch(8)}, 7},
        // the shape changes: ESC [ 1 SP q
        EditCase{"InsertKey", "1234567890", {kLeft}, {kInsert}, 5},
        EditCase{"CursorLeft", "1234567890", {}, {kLeft}, 3},
        EditCase{"WordLeft", "12 345 67890", {}, {Key::of(KeyCode::CtrlLeft)}, 4},
        // ESC [ 1 0 D, or CR and ESC [ 8 C
        EditCase{"Home", "1234567890", {}, {Key::of(KeyCode::Home)}, 5}),
    [](const auto& info) { return info.param.name; });

}  // namespace
