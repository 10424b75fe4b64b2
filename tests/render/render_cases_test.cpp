// SPDX-License-Identifier: MIT
// The terminal shows exactly the model after every render, through a table of
// model changes: scrolls of the text window with row 25 kept, the held-back
// wrap, comma blanks over text, colours and blinking, the legend, clears in
// another colour, redraws after the picture is lost and after resizes, and
// terminals of other sizes.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/line_editor.h"
#include "tests/render/render_rig.h"

namespace {

using Change = std::function<void(RenderRig&)>;

// The test renders once after each step, so everything inside one change reaches the renderer as a
// single update. The text labels a failure.
struct Step {
  std::string what;
  Change change;
};

// The name becomes part of the test's name, so it must be unique and hold nothing but letters,
// digits and underscores. The size gives rows first, then columns.
struct RenderCase {
  std::string name;
  TerminalSize size;
  bool colors;
  std::vector<Step> steps;
};

// GoogleTest finds this by argument lookup; without it a failing parameter would be printed as raw
// bytes.
void PrintTo(const RenderCase& c, std::ostream* os) { *os << c.name; }

// A change of the model only.
Step model(std::string what, std::function<void(Screen&)> change) {
  // The change is copied into the step, which outlives the call. Rendering is left to the test's
  // loop.
  return {std::move(what), [change](RenderRig& rig) { change(rig.screen()); }};
}

// 80 characters that differ from row to row and from column to column.
std::string rowText(int row) {
  // The letter at 0-based index i is (i + row) % 26 places after 'a'. Row 3 starts with 8
  // characters, "ligne 3 ", so its first letter is 11 places on, 'l'. Each row is shifted by one
  // against its neighbour, which makes a row or column that is off by one show up.
  std::string text = "ligne " + std::to_string(row) + " ";
  while (text.size() < static_cast<std::size_t>(kScreenColumns)) {
    text += static_cast<char>('a' + (text.size() + static_cast<std::size_t>(row)) % 26);
  }
  return text;
}

// Rows `from` to `to` full of text, each in its own colour.
void fillRows(Screen& s, int from, int to) {
  for (int r = from; r <= to; ++r) {
    // Gives colours 1 to 15 and never 0: row 14 gets 15, row 15 gets 1.
    s.setColor(r % 15 + 1);
    s.locate(r, 1);
    s.writeText(rowText(r));
  }
  // The start colour is put back, not the one in force before the call, so a step that needs
  // another must set it afterwards.
  s.setColor(kStartColor);
}

// `count` printed lines ending on row 24, each scrolling the window once.
void scrollLines(Screen& s, int count) {
  // Starting on row 24 makes each line end scroll. The colours run from 9 to 14 and the last one
  // stays in force: after three lines it is 11.
  s.locate(24, 1);
  for (int i = 0; i < count; ++i) {
    s.setColor(9 + i % 6);
    s.printText("défilement " + std::to_string(i), PrintSeparator::LineEnd);
  }
}

// A line editor that lives across the steps of a case.
class Typing {
 public:
  // The lambda takes its own copy of the shared pointer, because the step runs after this Typing
  // object is gone. A second start replaces the editor of the first.
  Step start(std::string what, int row, int column) const {
    auto editor = editor_;
    return model(std::move(what), [editor, row, column](Screen& s) {
      s.locate(row, column);
      s.writeText("Force ? ");
      *editor = std::make_unique<LineEditor>(s);
      s.setCursorShape((*editor)->cursorShape());
    });
  }
  // All the keys are handled before one render. A start step must have run earlier in the case, as
  // the editor pointer is null until then.
  Step keys(std::string what, std::vector<Key> keys) const {
    auto editor = editor_;
    return model(std::move(what), [editor, keys](Screen& s) {
      for (Key k : keys) (*editor)->handle(k);
      // The shape is copied to the screen after every step, so a key that switches the editor's
      // mode also shows in the cursor.
      s.setCursorShape((*editor)->cursorShape());
    });
  }
  Step text(std::string what, std::string chars) const {
    auto editor = editor_;
    return model(std::move(what), [editor, chars](Screen& s) {
      (*editor)->type(chars);
      s.setCursorShape((*editor)->cursorShape());
    });
  }

 private:
  // Two levels are needed: the shared slot exists while the table is built, but the editor can be
  // made only when a step runs and has a screen to work on. Every step of the case reaches the
  // editor through this one slot.
  std::shared_ptr<std::unique_ptr<LineEditor>> editor_ =
      std::make_shared<std::unique_ptr<LineEditor>>();
};

// n must not be negative, as the cast would turn it into a huge count.
std::vector<Key> repeat(Key k, int n) { return std::vector<Key>(static_cast<std::size_t>(n), k); }

const Key kLeft = Key::of(KeyCode::Left);
const Key kInsert = Key::of(KeyCode::Insert);
// Backspace arrives as the character with code 8, unlike the other keys here, which have key
// codes.
const Key kBackspace = Key::ch(8);
const Key kWordLeft = Key::of(KeyCode::CtrlLeft);
const Key kWordRight = Key::of(KeyCode::CtrlRight);
const Key kDelete = Key::of(KeyCode::Delete);
const Key kEnd = Key::of(KeyCode::End);

// Builds the whole table. Within a case the steps share one screen and many set no position or
// colour of their own, so moving or removing a step changes what the later ones test.
std::vector<RenderCase> cases() {
  std::vector<RenderCase> all;
  const TerminalSize standard{25, 80};

  {
    RenderCase c{"ScrollsKeepRow25", standard, true, {}};
    c.steps.push_back(model("rows 1 to 25 full", [](Screen& s) { fillRows(s, 1, 25); }));
    c.steps.push_back(model("a line end on row 24", [](Screen& s) {
      s.locate(24, 1);
      s.newLine();
    }));
    for (int n : {1, 2, 23, 24, 30}) {
      c.steps.push_back(model(std::to_string(n) + " scrolls between renders",
                              [n](Screen& s) { scrollLines(s, n); }));
    }
    // The same kind of scroll, but with a render after each. No locate is needed, because
    // scrollLines leaves the cursor at the start of row 24.
    for (int i = 0; i < 4; ++i) {
      c.steps.push_back(model("one scroll, render " + std::to_string(i), [i](Screen& s) {
        s.printText("encore " + std::to_string(i), PrintSeparator::LineEnd);
      }));
    }
    c.steps.push_back(model("a line end on row 25", [](Screen& s) {
      s.locate(25, 30);
      s.printText("bas de page", PrintSeparator::LineEnd);
    }));
    c.steps.push_back(model("scrolls in another colour with the cursor shown", [](Screen& s) {
      s.setColor(13);
      s.newLine();
      s.newLine();
      s.writeText("Choix :");
      s.setCursorShape(CursorShape::Underline);
    }));
    // The three printed lines end on rows 21 to 23 and are overwritten before the render, so the
    // terminal must never show them. Rows 1 to 19 hold what was on rows 4 to 22.
    c.steps.push_back(model("scrolled rows refilled at once", [](Screen& s) {
      fillRows(s, 1, 24);
      scrollLines(s, 3);
      fillRows(s, 20, 24);
    }));
    all.push_back(std::move(c));
  }
  {
    RenderCase c{"PendingWrap", standard, true, {}};
    c.steps.push_back(model("80 characters on row 3, cursor shown", [](Screen& s) {
      s.locate(3, 1);
      s.writeText(rowText(3));
      s.setCursorShape(CursorShape::Underline);
    }));
    // Sets no position: it goes on from the wrap that the full row 3 left held back.
    c.steps.push_back(model("more text goes on at row 4", [](Screen& s) { s.writeText("suite"); }));
    c.steps.push_back(model("80 characters on row 24", [](Screen& s) {
      s.locate(24, 1);
      s.writeText(rowText(24));
    }));
    c.steps.push_back(model("the 81st scrolls and lands on row 24", [](Screen& s) {
      s.writeChar('x');
    }));
    // The number takes four cells, columns 77 to 80, and so leaves the wrap held back for the next
    // step.
    c.steps.push_back(model("a number that fits exactly at column 77", [](Screen& s) {
      s.locate(10, 77);
      s.printNumber(66, PrintSeparator::Semicolon);
    }));
    c.steps.push_back(model("a comma from the held-back wrap", [](Screen& s) {
      s.printText("zone", PrintSeparator::Comma);
      s.printText("suivante", PrintSeparator::Semicolon);
    }));
    // Column 80 is written twice before the render: Z first, then the X of "YX". The terminal has
    // to end with Y in column 79 and X in column 80, without wrapping to row 6.
    c.steps.push_back(model("column 80 rewritten in place, cursor hidden", [](Screen& s) {
      s.setCursorShape(CursorShape::Hidden);
      s.setColor(12);
      s.locate(5, 80);
      s.writeChar('Z');
      s.locate(5, 79);
      s.writeText("YX");
    }));
    all.push_back(std::move(c));
  }
  {
    RenderCase c{"CommaBlanksOverText", standard, true, {}};
    c.steps.push_back(model("rows full", [](Screen& s) { fillRows(s, 1, 25); }));
    // The row is full of letters, so the blanks that a comma writes must erase old text on the
    // terminal too.
    c.steps.push_back(model("zones over text", [](Screen& s) {
      s.locate(5, 1);
      s.printText("Dextérité :", PrintSeparator::Semicolon);
      s.printNumber(10, PrintSeparator::Comma);
      s.printText("Niveau :", PrintSeparator::Semicolon);
      s.printNumber(5, PrintSeparator::Comma);
      s.printText("dé :", PrintSeparator::Semicolon);
      s.printText("1D8", PrintSeparator::LineEnd);
    }));
    c.steps.push_back(model("a short text and blanks to the end", [](Screen& s) {
      s.locate(8, 1);
      s.printText("court", PrintSeparator::Comma);
      s.printText("", PrintSeparator::Comma);
      s.printText("", PrintSeparator::Comma);
      s.printText("", PrintSeparator::Comma);
      // With zones of 14 columns the four commas lead to column 57, and 24 blanks fill the row
      // exactly to column 80.
      s.writeText(std::string(24, ' '));
    }));
    c.steps.push_back(model("a blank row in the middle", [](Screen& s) {
      s.locate(12, 1);
      s.writeText(std::string(80, ' '));
    }));
    c.steps.push_back(model("blanks and text alternate", [](Screen& s) {
      s.locate(15, 1);
      for (int i = 0; i < 10; ++i) s.printText(i % 2 ? "" : "ab", PrintSeparator::Comma);
    }));
    all.push_back(std::move(c));
  }
  {
    RenderCase c{"ColourChanges", standard, true, {}};
    c.steps.push_back(model("every colour 0 to 31", [](Screen& s) {
      for (int n = 0; n <= kHighestColor; ++n) {
        s.setColor(n);
        // Colours 0 to 23 go down rows 1 to 24 from column 1, and 24 to 31 down rows 1 to 8 from
        // column 41. The semicolon ends no line, so row 24 does not scroll.
        s.locate(n % 24 + 1, n / 24 * 40 + 1);
        s.printText("couleur " + std::to_string(n), PrintSeparator::Semicolon);
      }
    }));
    // The characters stay as they were and just their colour changes, so comparing glyphs alone
    // would miss this update.
    c.steps.push_back(model("the same texts in one colour", [](Screen& s) {
      s.setColor(14);
      for (int n = 0; n <= kHighestColor; ++n) {
        s.locate(n % 24 + 1, n / 24 * 40 + 1);
        s.printText("couleur " + std::to_string(n), PrintSeparator::Semicolon);
      }
    }));
    c.steps.push_back(model("blinking title", [](Screen& s) {
      // 19 is colour 3 with blinking, 16 added. The next step writes the same text in 3, so
      // blinking is all that differs.
      s.setColor(19);
      s.locate(1, 1);
      s.printText("Quelmar v1.4", PrintSeparator::LineEnd);
    }));
    c.steps.push_back(model("blink off, same cyan", [](Screen& s) {
      s.setColor(3);
      s.locate(1, 1);
      s.printText("Quelmar v1.4", PrintSeparator::LineEnd);
    }));
    // Two runs on one row: "Quelmar" blinks in 24, and the rest follows in 8, the same grey held
    // steady.
    c.steps.push_back(model("blink on again, grey", [](Screen& s) {
      s.setColor(24);
      s.locate(1, 1);
      s.printText("Quelmar", PrintSeparator::Semicolon);
      s.setColor(8);
      s.printText(" v1.4", PrintSeparator::LineEnd);
    }));
    c.steps.push_back(model("one cell in the middle of a row changes colour", [](Screen& s) {
      s.setColor(12);
      // This is row 7. Column 45 lies inside the text for colour 30, which starts at column 41, so
      // one cell of colour 12 splits a run of colour 14.
      s.locate(30 % 24 + 1, 45);
      s.writeChar('u');
    }));
    all.push_back(std::move(c));
  }
  {
    RenderCase c{"LegendOnAndOff", standard, true, {}};
    c.steps.push_back(model("rows full", [](Screen& s) { fillRows(s, 1, 25); }));
    c.steps.push_back(model("legend on", [](Screen& s) {
      s.setColor(10);
      s.toggleLegend();
    }));
    c.steps.push_back(model("clear with the legend on", [](Screen& s) {
      s.setColor(11);
      s.clearScreen();
      s.printText("après effacement", PrintSeparator::LineEnd);
    }));
    c.steps.push_back(model("scrolls leave the legend", [](Screen& s) { scrollLines(s, 5); }));
    c.steps.push_back(model("legend off", [](Screen& s) { s.toggleLegend(); }));
    // The two toggles cancel out before the render, so the legend must stay off on the terminal.
    c.steps.push_back(model("on and off between renders", [](Screen& s) {
      s.toggleLegend();
      s.toggleLegend();
    }));
    all.push_back(std::move(c));
  }
  {
    RenderCase c{"ClearScreenInAnotherColour", standard, true, {}};
    c.steps.push_back(model("rows full", [](Screen& s) { fillRows(s, 1, 25); }));
    c.steps.push_back(model("clear in colour 13, then text", [](Screen& s) {
      s.setColor(13);
      s.clearScreen();
      s.printText("magenta clair", PrintSeparator::LineEnd);
    }));
    c.steps.push_back(model("clear in blinking grey, then a sheet", [](Screen& s) {
      s.setColor(24);
      s.clearScreen();
      // The colour changes after the clear, so the sheet's text and the cleared cells around it
      // differ in colour and blinking.
      s.setColor(15);
      for (int r = 1; r <= 20; ++r) {
        s.printText("Attribut " + std::to_string(r), PrintSeparator::Comma);
        s.printNumber(static_cast<float>(r), PrintSeparator::LineEnd);
      }
    }));
    c.steps.push_back(model("clear and nothing else", [](Screen& s) { s.clearScreen(); }));
    all.push_back(std::move(c));
  }
  {
    RenderCase c{"RedrawAfterPictureLost", standard, true, {}};
    c.steps.push_back(model("rows full, cursor shown", [](Screen& s) {
      fillRows(s, 1, 25);
      s.locate(12, 40);
      s.setCursorShape(CursorShape::Underline);
    }));
    // The model does not change here; the terminal does. The bytes clear it, write shell text, and
    // leave a red background, a scroll region of rows 5 to 9, the cursor shown and wrapping on.
    c.steps.push_back({"a shell wrote during a stop", [](RenderRig& rig) {
                         rig.scribble("\x1b[0m\x1b[2J\x1b[H$ jobs\r\n[1]+ Stopped\x1b[41m\x1b[5;9r"
                                      "\x1b[0 q\x1b[?25h\x1b[?7h");
                         // Turns wrapping off and hides the cursor again. The red background and
                         // the scroll region stay, so the next render has to cope with both.
                         rig.terminal().feed("\x1b[?7l\x1b[?25l");
                       }});
    c.steps.push_back(model("the edit goes on", [](Screen& s) {
      s.setColor(14);
      s.writeText("abc");
      s.setCursorShape(CursorShape::LowerHalf);
    }));
    all.push_back(std::move(c));
  }
  {
    RenderCase c{"ResizeSmallerAndBack", standard, true, {}};
    c.steps.push_back(model("rows full, cursor shown right of column 60", [](Screen& s) {
      fillRows(s, 1, 25);
      s.locate(10, 70);
      s.setCursorShape(CursorShape::Underline);
    }));
    c.steps.push_back({"60 columns by 20 rows", [](RenderRig& rig) { rig.resize({20, 60}); }});
    // EdgeWatch accepts no scroll on a terminal this small, so the moved rows have to be written
    // again.
    c.steps.push_back(model("scrolls on the small terminal", [](Screen& s) { scrollLines(s, 3); }));
    c.steps.push_back(model("cursor in view again", [](Screen& s) { s.locate(5, 30); }));
    // The first text runs from column 55 to 75 and is cut after column 60. Row 22 is wholly out of
    // view. The "i" of "coin" falls in the last cell of the terminal, row 20, column 60, and its
    // "n" is outside.
    c.steps.push_back(model("writes across column 60 and on hidden rows", [](Screen& s) {
      s.setColor(12);
      s.locate(6, 55);
      s.writeText("au-delà du bord droit");
      s.locate(22, 1);
      s.writeText("caché");
      s.locate(20, 58);
      s.writeText("coin");
    }));
    c.steps.push_back(model("held-back wrap on a row of the small terminal", [](Screen& s) {
      s.locate(7, 1);
      s.writeText(rowText(7));
    }));
    // Cells written while they were out of view must now appear.
    c.steps.push_back({"back to 80 by 25", [](RenderRig& rig) { rig.resize({25, 80}); }});
    c.steps.push_back(model("a scroll at full size", [](Screen& s) { scrollLines(s, 1); }));
    c.steps.push_back({"100 columns by 30 rows", [](RenderRig& rig) { rig.resize({30, 100}); }});
    // A terminal of 100 columns does not wrap after column 80, so "suite" must be sent to row 10
    // by moving the cursor.
    c.steps.push_back(model("column 80 written on the wide terminal", [](Screen& s) {
      s.locate(9, 1);
      s.writeText(rowText(9));
      s.writeText("suite");
    }));
    all.push_back(std::move(c));
  }
  {
    // The model still has its row 25, which this terminal cannot show. 24 by 80 is also the
    // smallest size on which EdgeWatch accepts a scroll.
    RenderCase c{"TerminalOf24Rows", {24, 80}, true, {}};
    c.steps.push_back(model("rows 1 to 25 full", [](Screen& s) { fillRows(s, 1, 25); }));
    for (int n : {1, 5, 30}) {
      c.steps.push_back(model(std::to_string(n) + " scrolls", [n](Screen& s) { scrollLines(s, n); }));
    }
    // The cursor is on in the model but has no place on this terminal, and moving it to row 25
    // would be a fault. The next step brings it back into view.
    c.steps.push_back(model("cursor shown on row 25, out of view", [](Screen& s) {
      s.locate(25, 3);
      s.setCursorShape(CursorShape::Underline);
    }));
    c.steps.push_back(model("cursor shown on row 24", [](Screen& s) { s.locate(24, 3); }));
    all.push_back(std::move(c));
  }
  {
    RenderCase c{"WithoutColours", standard, false, {}};
    c.steps.push_back(model("rows full", [](Screen& s) { fillRows(s, 1, 25); }));
    c.steps.push_back(model("blink on and off", [](Screen& s) {
      s.setColor(19);
      s.locate(1, 1);
      s.printText("Quelmar v1.4", PrintSeparator::LineEnd);
      s.setColor(3);
      // Lands on row 2, after the line end, so the blinking title on row 1 stays.
      s.printText("Programe", PrintSeparator::LineEnd);
    }));
    c.steps.push_back(model("scrolls and a clear", [](Screen& s) {
      scrollLines(s, 4);
      s.setColor(24);
      s.clearScreen();
      s.printText("gris clignotant", PrintSeparator::LineEnd);
    }));
    all.push_back(std::move(c));
  }
  {
    RenderCase c{"EveryGlyph", standard, true, {}};
    c.steps.push_back(model("codes 0 to 255", [](Screen& s) {
      s.setColor(15);
      // The counter is an int because an 8-bit one would wrap from 255 to 0 and never end the
      // loop.
      for (int code = 0; code < 256; ++code) s.writeChar(static_cast<std::uint8_t>(code));
    }));
    c.steps.push_back(model("again, shifted, in another colour", [](Screen& s) {
      s.setColor(10);
      s.locate(6, 2);
      for (int code = 255; code >= 0; --code) s.writeChar(static_cast<std::uint8_t>(code));
    }));
    all.push_back(std::move(c));
  }
  {
    const Typing typing;
    RenderCase c{"LineEditing", standard, true, {}};
    // Stops at row 22, so rows 23 and 24 are blank for the second prompt.
    c.steps.push_back(model("rows full", [](Screen& s) { fillRows(s, 1, 22); }));
    c.steps.push_back(typing.start("prompt on row 10", 10, 1));
    c.steps.push_back(typing.text("typed", "12345 67890"));
    // Puts the cursor on the 8. Overwriting gives "12345 67x90"; going left and inserting gives
    // "12345 67yx90", and the backspace takes the y out again.
    c.steps.push_back(typing.keys("left 3", repeat(kLeft, 3)));
    c.steps.push_back(typing.text("overwrite one", "x"));
    c.steps.push_back(typing.keys("left, insert mode", {kLeft, kInsert}));
    c.steps.push_back(typing.text("insert one", "y"));
    c.steps.push_back(typing.keys("backspace", {kBackspace}));
    c.steps.push_back(typing.keys("word left, delete", {kWordLeft, kDelete}));
    c.steps.push_back(typing.keys("word right, end", {kWordRight, kEnd}));
    c.steps.push_back(typing.start("prompt on row 23", 23, 60));
    // The prompt ends in column 67, so 13 letters fit on row 23, 80 fill row 24, and the remaining
    // 27 force a scroll. The input then covers rows 22 to 24.
    c.steps.push_back(typing.text("a long line wraps and scrolls", std::string(120, 'w')));
    // The letters hold no blank, so one word-left crosses all 120.
    c.steps.push_back(typing.keys("back into the first row", repeat(kWordLeft, 1)));
    c.steps.push_back(typing.keys("insert mode", {kLeft, kInsert}));
    c.steps.push_back(typing.text("insert shifts both rows", "ab"));
    // One backspace more than the two letters just inserted.
    c.steps.push_back(typing.keys("backspace both rows", {kBackspace, kBackspace, kBackspace}));
    c.steps.push_back(model("enter: cursor hidden", [](Screen& s) {
      s.setCursorShape(CursorShape::Hidden);
      s.newLine();
    }));
    all.push_back(std::move(c));
  }
  {
    RenderCase c{"CursorShapes", standard, true, {}};
    c.steps.push_back(model("underline at row 1", [](Screen& s) {
      s.setCursorShape(CursorShape::Underline);
    }));
    c.steps.push_back(model("block", [](Screen& s) { s.setCursorShape(CursorShape::LowerHalf); }));
    c.steps.push_back(model("moved down and right", [](Screen& s) { s.moveCursor(20, 44); }));
    // Column 81 stands for the held-back wrap. The terminal has no such column, so its cursor must
    // stay within 80.
    c.steps.push_back(model("at column 81 of row 24", [](Screen& s) { s.moveCursor(24, 81); }));
    c.steps.push_back(model("row 25", [](Screen& s) { s.moveCursor(25, 1); }));
    c.steps.push_back(model("hidden", [](Screen& s) { s.setCursorShape(CursorShape::Hidden); }));
    // Neither the position nor the text has changed since the cursor was hidden, so showing it is
    // the whole update.
    c.steps.push_back(model("shown again at the same place", [](Screen& s) {
      s.setCursorShape(CursorShape::Underline);
    }));
    all.push_back(std::move(c));
  }
  return all;
}

class RenderCases : public ::testing::TestWithParam<RenderCase> {};

TEST_P(RenderCases, TerminalShowsTheModelAfterEveryRender) {
  const RenderCase& c = GetParam();
  RenderRig rig(c.size, c.colors);
  rig.render();
  auto faults = rig.faults();
  // Stops the case when the first paint is wrong, since every step builds on it. Faults after a
  // step only mark the test as failed, so the later steps still run.
  ASSERT_TRUE(faults.empty()) << "first paint:" << describe(faults);
  for (const Step& step : c.steps) {
    step.change(rig);
    rig.render();
    faults = rig.faults();
    EXPECT_TRUE(faults.empty()) << step.what << ":" << describe(faults);
  }
}

// Names each test after its case; without this function they would be numbered.
INSTANTIATE_TEST_SUITE_P(Table, RenderCases, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
