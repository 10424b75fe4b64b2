// SPDX-License-Identifier: MIT
// The line editor on key streams, with the screen model and no terminal.
// Keys are written in a small notation: plain characters are typed, and
// names in braces are keys: {Enter} {BS} {Del} {Left} {Right} {Home} {End}
// {CLeft} {CRight} {CEnd} {Esc} {Ins} {Tab} {Up} {Down} {PgUp} {F1} {AltX}
// {^X} for Ctrl with letter X, {#N} for the character of code N.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/line_editor.h"

namespace {

// Drives the line editor with key streams written as short strings, then checks its line, the
// screen model and the number of beeps. The notation is first turned into a list of keys, which
// are handed to the editor one at a time until it answers with something other than Continue. A
// table of cases covers single keys from one fixed start position; the separate tests after it
// cover grouped typing, the length limit, wrapping, scrolling and the legend row. An editor takes
// its origin from the screen's cursor when it is constructed, so a test that depends on position
// must place the cursor first.
std::vector<Key> keys(std::string_view notation) {
  // Looked up last, after the ^, # and Alt forms: an entry whose name begins with Alt or # would
  // never be reached.
  static const std::map<std::string, Key> named = {
      {"Enter", Key::ch(Control::Enter)},
      {"BS", Key::ch(Control::Backspace)},
      {"Del", Key::of(KeyCode::Delete)},
      {"Left", Key::of(KeyCode::Left)},
      {"Right", Key::of(KeyCode::Right)},
      {"Home", Key::of(KeyCode::Home)},
      {"End", Key::of(KeyCode::End)},
      {"CLeft", Key::of(KeyCode::CtrlLeft)},
      {"CRight", Key::of(KeyCode::CtrlRight)},
      {"CEnd", Key::of(KeyCode::CtrlEnd)},
      {"CHome", Key::of(KeyCode::CtrlHome)},
      {"CEnter", Key::of(KeyCode::CtrlEnter)},
      {"Esc", Key::ch(Control::Esc)},
      {"Ins", Key::of(KeyCode::Insert)},
      {"Tab", Key::ch(Control::Tab)},
      {"Up", Key::of(KeyCode::Up)},
      {"Down", Key::of(KeyCode::Down)},
      {"PgUp", Key::of(KeyCode::PageUp)},
      {"PgDn", Key::of(KeyCode::PageDown)},
      {"STab", Key::of(KeyCode::ShiftTab)},
      {"F1", Key::of(KeyCode::Function, 1)},
      {"F12", Key::of(KeyCode::Function, 12)},
      {"SF1", Key::of(KeyCode::ModifiedFunction, 1)},
      {"Ctrl2", Key::of(KeyCode::CtrlTwo)},
      {"Other", Key::of(KeyCode::Other)},
  };
  std::vector<Key> out;
  for (std::size_t i = 0; i < notation.size(); ++i) {
    if (notation[i] != '{') {
      // The notation is read byte by byte, so a UTF-8 letter such as é would become two keys.
      // Write it by its code, {#130}; an opening brace is {#123}.
      out.push_back(Key::ch(static_cast<std::uint8_t>(notation[i])));
      continue;
    }
    const std::size_t close = notation.find('}', i);
    const std::string name(notation.substr(i + 1, close - i - 1));
    // Leaves i on the closing brace; the loop's own increment then steps past it.
    i = close;
    if (name.size() == 2 && name[0] == '^') {
      // Upper-case letters sit 64 above their control codes: {^C} gives 67 - 64 = 3.
      out.push_back(Key::ch(static_cast<std::uint8_t>(name[1] - '@')));
    } else if (name[0] == '#') {
      out.push_back(Key::ch(static_cast<std::uint8_t>(std::stoi(name.substr(1)))));
    } else if (name.rfind("Alt", 0) == 0) {
      // The character right after "Alt" travels with the key, so {Alt=} carries '='.
      out.push_back(Key::of(KeyCode::Alt, static_cast<std::uint8_t>(name[3])));
    } else {
      auto it = named.find(name);
      // An ASSERT cannot be used in a function that returns a value, so a bad name marks the test
      // as failed and the key is left out of the stream.
      EXPECT_NE(it, named.end()) << "unknown key name " << name;
      if (it != named.end()) out.push_back(it->second);
    }
  }
  return out;
}

// The editor keeps drawing on this screen after its construction, so a run has to be declared
// before its editor and outlive it.
struct EditRun {
  Screen screen;
  EditResult last = EditResult::Continue;
  // Adds up over all typeInto calls on the same run; a test that types twice sees the total.
  int beeps = 0;
};

// Types the stream into a line that starts at row 5, column 10.
void typeInto(EditRun& run, LineEditor& editor, std::string_view notation) {
  for (Key k : keys(notation)) {
    run.last = editor.handle(k);
    // Taking the beeps empties the screen's count, so each one is added once.
    run.beeps += run.screen.takeBeeps();
    // Keys after the one that ends the line are dropped, and the result that ended it stays in
    // last.
    if (run.last != EditResult::Continue) break;
  }
}

struct EditCase {
  const char* name;
  const char* stream;
  // Written in UTF-8 and converted to code page 437 before the comparison, so an accented letter
  // counts as one character.
  const char* text;
  // An index from 0 into the line; the line's length means just after the last character.
  int cursor;
  bool insert;
  int beeps;
};

// Failures name the case rather than dump its fields.
void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

class KeyTable : public ::testing::TestWithParam<EditCase> {};

TEST_P(KeyTable, StreamGivesLine) {
  const EditCase& c = GetParam();
  EditRun run;
  // Must come before the editor is made. From column 10 the longest line of the table, 16
  // characters, ends in column 25, so no case wraps and the cursor's column is simply 10 plus its
  // index.
  run.screen.locate(5, 10);
  LineEditor editor(run.screen);
  typeInto(run, editor, c.stream);
  EXPECT_EQ(editor.line().text, cp437::fromUtf8(c.text)) << c.name;
  EXPECT_EQ(editor.line().cursor, c.cursor) << c.name;
  EXPECT_EQ(editor.line().insertMode, c.insert) << c.name;
  EXPECT_EQ(run.beeps, c.beeps) << c.name;
  // The screen shows the line from its origin and the cursor at its index.
  const std::string shown = run.screen.rowText(5).substr(9, editor.line().text.size());
  // Column 10 is index 9 of the row's text. Just the line's own length is compared, so leftovers
  // of erased text to its right are not noticed here; EscBlanksTheOldTextOnScreen looks for those.
  EXPECT_EQ(shown, editor.line().text) << c.name;
  EXPECT_EQ(run.screen.column(), 10 + editor.line().cursor) << c.name;
}

// The lambda makes each case's name part of the test name, so names must be unique and hold only
// letters and digits. Tab goes to the next multiple of 8: from index 2 it types 6 blanks, which in
// overwrite mode replace the 999 of 15999 and lengthen the line to 8. Word moves stop after any
// separator, a point or an accented letter included: from the end of "ab cd.ef" the first stop is
// index 6, the second 3.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTable,
    ::testing::Values(
        EditCase{"TypingAppends", "12", "12", 2, false, 0},
        EditCase{"BackspaceRemovesBeforeCursor", "123{BS}", "12", 2, false, 0},
        EditCase{"BackspaceAt0RemovesFirstCharacter", "123{Home}{BS}", "23", 0, false, 0},
        EditCase{"BackspaceOnEmptyLineDoesNothing", "{BS}", "", 0, false, 0},
        EditCase{"CtrlHIsBackspace", "12{^H}", "1", 1, false, 0},
        EditCase{"DelRemovesAtCursor", "123{Left}{Left}{Del}", "13", 1, false, 0},
        EditCase{"DelAtEndDoesNothing", "12{Del}", "12", 2, false, 0},
        EditCase{"LeftAt0DoesNothing", "{Left}1", "1", 1, false, 0},
        EditCase{"RightAtEndTypesABlank", "1{Right}", "1 ", 2, false, 0},
        EditCase{"RightInsideMoves", "12{Home}{Right}", "12", 1, false, 0},
        EditCase{"OverwriteReplaces", "123{Home}9", "923", 1, false, 0},
        EditCase{"InsertInserts", "123{Home}{Ins}9", "9123", 1, true, 0},
        EditCase{"ACursorKeyEndsInsert", "123{Home}{Ins}9{Right}8", "9183", 3, false, 0},
        EditCase{"LeftEndsInsert", "12{Ins}{Left}5", "15", 2, false, 0},
        EditCase{"HomeEndsInsert", "12{Ins}{Home}1", "12", 1, false, 0},
        EditCase{"CtrlLeftEndsInsert", "12{Ins}{CLeft}1", "12", 1, false, 0},
        EditCase{"CtrlRightEndsInsert", "1 2{Home}{Ins}{CRight}5", "1 5", 3, false, 0},
        EditCase{"DelKeepsInsertMode", "x5{Home}{Ins}{Del}1", "15", 1, true, 0},
        EditCase{"CtrlTKeepsInsertMode", "5{Home}{Ins}{^T}1", "15", 1, true, 0},
        EditCase{"InsTwiceIsOverwrite", "12{Home}{Ins}{Ins}9", "92", 1, false, 0},
        EditCase{"CtrlRIsIns", "12{Home}{^R}9", "912", 1, true, 0},
        EditCase{"BackspaceKeepsInsertMode", "12{Ins}{BS}3", "13", 2, true, 0},
        EditCase{"TabFrom3Types5Blanks", "abc{Tab}", "abc     ", 8, false, 0},
        EditCase{"TabFrom8Types8Blanks", "abcdefgh{Tab}", "abcdefgh        ", 16, false, 0},
        EditCase{"TabKeepsInsertMode", "ab{Home}{Ins}{Tab}", "        ab", 8, true, 0},
        EditCase{"TabOverwritesInOverwriteMode", "15999{Home}{Right}{Right}{Tab}", "15      ", 8,
                 false, 0},
        EditCase{"EscErasesTheLine", "12345{Esc}", "", 0, false, 0},
        EditCase{"CtrlUErasesTheLine", "12{Home}{Ins}{^U}", "", 0, false, 0},
        EditCase{"CtrlEndCutsToTheEnd", "12345{Left}{Left}{CEnd}", "123", 3, false, 0},
        EditCase{"CtrlECutsToTheEnd", "12345{Home}{^E}", "", 0, false, 0},
        EditCase{"HomeAndEnd", "123{Home}{End}4", "1234", 4, false, 0},
        EditCase{"CtrlKAndCtrlNAreHomeAndEnd", "123{^K}9{^N}4", "9234", 4, false, 0},
        EditCase{"CtrlBracketAndCtrlBackslashMoveLeftAndRight", "123{#29}{#29}{#28}9", "129", 3, false, 0},
        EditCase{"WordLeft", "ab cd.ef{CLeft}", "ab cd.ef", 6, false, 0},
        EditCase{"WordLeftTwice", "ab cd.ef{CLeft}{CLeft}", "ab cd.ef", 3, false, 0},
        EditCase{"WordLeftToLineStart", "  ab{CLeft}{CLeft}", "  ab", 0, false, 0},
        EditCase{"WordRight", "ab cd.ef{Home}{CRight}", "ab cd.ef", 3, false, 0},
        EditCase{"WordRightToEnd", "ab cd  {Home}{CRight}{CRight}", "ab cd  ", 7, false, 0},
        EditCase{"AccentedLettersSeparateWords", "a{#130} b{Home}{^F}", "aé b", 3, false, 0},
        EditCase{"CtrlBEndsInsert", "ab cd{Ins}{^B}x", "ab xd", 4, false, 0},
        EditCase{"CtrlBAndCtrlFMoveByWords", "12 34{^B}{^B}{^F}", "12 34", 3, false, 0},
        EditCase{"CtrlJDoesNothingButEndInsert", "ab{Home}{Ins}{^J}x", "xb", 1, false, 0},
        EditCase{"CtrlEnterDoesNothing", "ab{CEnter}", "ab", 2, false, 0},
        EditCase{"UpDownPageKeysAndCtrlHomeBeep", "1{Up}{Down}{PgUp}{PgDn}{CHome}", "1", 1, false, 5},
        EditCase{"AltLetterAndTopRowBeep", "{AltX}{Alt1}{Alt=}", "", 0, false, 3},
        EditCase{"AltWithOtherKeyIsIgnored", "{Alt/}", "", 0, false, 0},
        EditCase{"CtrlGLCaretAndUnderscoreBeep", "{^G}{^L}{#30}{#31}", "", 0, false, 4},
        EditCase{"ShiftTabModifiedFAndCtrl2Beep", "{STab}{SF1}{Ctrl2}", "", 0, false, 3},
        EditCase{"FunctionKeysDoNothing", "1{F1}{F12}", "1", 1, false, 0},
        EditCase{"ABeepKeepsInsertMode", "1{Home}{Ins}{Up}2", "21", 1, true, 1},
        EditCase{"ControlLettersTypedAsGlyphs", "{^A}{^D}{^O}{^P}{^Q}{^S}{^V}{^W}{^X}{^Y}{^Z}",
                 "\u263A\u2666\u263C\u25BA\u25C4\u203C\u25AC\u21A8\u2191\u2193\u2192", 11,
                 false, 0},
        EditCase{"Code253IgnoredWithoutBeep", "1{#253}2", "12", 2, false, 0},
        EditCase{"Code127AndHighCharactersAreTyped", "{#127}{#130}", "\u2302é", 2, false, 0},
        EditCase{"UnknownKeysIgnored", "1{Other}", "1", 1, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Passes handle a second argument, a source of further keys, which a typing key may draw on to put
// a whole group into the line at once.
TEST(LineEditor, ATypingKeyTakesTheTypingKeysWaitingAndHoldsBackTheOneThatEndsTheGroup) {
  struct Case {
    const char* name;
    const char* first;
    const char* waiting;
    const char* text;       // the line after the one key
    const char* heldBack;   // empty: none
    std::size_t keysLeft;   // still waiting
  };
  // In the first case 19 keys wait and 15 of them join the first key to make 16, which leaves 4. A
  // full group does not fetch one more key, so nothing is held back. In the second, 2 and 3 join,
  // Enter is fetched but held back, and only the 4 is left.
  const Case cases[] = {
      {"a group is 16 characters at most", "1", "2345678901234567890", "1234567890123456", "", 4},
      {"the key that ends a group is held back", "1", "23{Enter}4", "123", "{Enter}", 1},
      {"control glyphs join, 253 ends the group", "1", "{^A}{#253}2", "1\u263A", "{#253}", 1},
      {"a key not typed takes nothing", "{Home}", "12", "", "", 2},
      {"nothing waiting", "7", "", "7", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditRun run;
    LineEditor editor(run.screen);
    std::vector<Key> waiting = keys(c.waiting);
    // Counts the keys fetched. A held back key has been fetched too, so it is not among the
    // keysLeft.
    std::size_t next = 0;
    editor.handle(keys(c.first).at(0), [&]() -> std::optional<Key> {
      // An empty result tells the editor that no key is waiting, and the group ends there.
      if (next == waiting.size()) return std::nullopt;
      return waiting[next++];
    });
    EXPECT_EQ(editor.line().text, cp437::fromUtf8(c.text));
    EXPECT_EQ(waiting.size() - next, c.keysLeft);
    std::optional<Key> held = editor.takeHeldBack();
    if (std::string(c.heldBack).empty()) {
      EXPECT_FALSE(held);
    } else {
      // Stops the test here when there is no key, since the next line reads through the optional.
      ASSERT_TRUE(held);
      EXPECT_EQ(*held, keys(c.heldBack).at(0));
    }
    EXPECT_FALSE(editor.takeHeldBack()) << "a held key is given once";
  }
}

TEST(LineEditor, EnterEndsWhereverTheCursorIsAndBreakIsReported) {
  EditRun run;
  LineEditor editor(run.screen);
  // Home and Ins leave the cursor at 0 in insert mode, so the test shows that Enter keeps the text
  // to the right of the cursor and switches insert off.
  typeInto(run, editor, "123{Home}{Ins}{Enter}");
  EXPECT_EQ(run.last, EditResult::Enter);
  EXPECT_EQ(editor.line().text, "123");
  EXPECT_FALSE(editor.line().insertMode);

  EditRun run2;
  LineEditor editor2(run2.screen);
  typeInto(run2, editor2, "12{^C}");
  EXPECT_EQ(run2.last, EditResult::Break);
  // CtrlBreak has no name in the notation, so it is given directly. The editor has already
  // reported one Break and still answers the next key.
  EXPECT_EQ(editor2.handle(Key::of(KeyCode::CtrlBreak)), EditResult::Break);
}

TEST(LineEditor, LineNeverPasses255Characters) {
  EditRun run;
  LineEditor editor(run.screen);
  const std::string full(255, '7');
  // type puts the text in as one piece, without going through handle.
  editor.type(full);
  EXPECT_EQ(editor.line().length(), 255);
  typeInto(run, editor, "8");
  EXPECT_EQ(run.beeps, 1);
  EXPECT_EQ(editor.line().text, full);
  // Right at the end would type one blank, and Tab from 255 would go to 256, also one blank. Both
  // are refused with a beep each, on top of the first.
  typeInto(run, editor, "{Right}{Tab}");
  EXPECT_EQ(run.beeps, 3) << "right at the end and tab would grow the line";
  // Overwriting inside a full line still works.
  typeInto(run, editor, "{Home}12");
  EXPECT_EQ(editor.line().text.substr(0, 3), "127");
  EXPECT_EQ(editor.line().length(), 255);
  // A group that would pass 255 is refused whole, with one beep.
  EditRun run2;
  LineEditor editor2(run2.screen);
  // 250 and 6 make 256, one too many, so none of the six b's goes in; 250 and 5 make exactly 255
  // and fit.
  editor2.type(std::string(250, 'a'));
  editor2.type("bbbbbb");
  // type was called without typeInto, so the beeps are still on the screen and not in run2.beeps.
  EXPECT_EQ(run2.screen.takeBeeps(), 1);
  EXPECT_EQ(editor2.line().length(), 250);
  editor2.type("ccccc");
  EXPECT_EQ(editor2.line().length(), 255);
}

TEST(LineEditor, EscBlanksTheOldTextOnScreen) {
  EditRun run;
  // Six of the ten characters fill columns 75 to 80 and four go on to row 4, so Esc has to blank
  // cells on both rows and bring the cursor back to the origin.
  run.screen.locate(3, 75);
  LineEditor editor(run.screen);
  typeInto(run, editor, "1234567890{Esc}");
  for (int c = 75; c <= 80; ++c) EXPECT_EQ(run.screen.cell(3, c).ch, ' ') << c;
  for (int c = 1; c <= 4; ++c) EXPECT_EQ(run.screen.cell(4, c).ch, ' ') << c;
  EXPECT_EQ(run.screen.row(), 3);
  EXPECT_EQ(run.screen.column(), 75);
}

TEST(LineEditor, PromptEndingInColumn80PutsOriginOnNextRow) {
  EditRun run;
  // Ten characters from column 71 end exactly in column 80, which leaves the cursor waiting to
  // wrap. The editor must settle that wrap when it is made, or its origin would lie outside the
  // row.
  run.screen.locate(7, 71);
  run.screen.writeText("0123456789");
  ASSERT_EQ(run.screen.column(), kPendingWrapColumn);
  LineEditor editor(run.screen);
  EXPECT_EQ(editor.line().originRow, 8);
  EXPECT_EQ(editor.line().originColumn, 1);
  typeInto(run, editor, "5");
  EXPECT_EQ(run.screen.cell(8, 1).ch, '5');
}

TEST(LineEditor, CursorNeverLeftAtPendingWrap) {
  EditRun run;
  // The three characters take columns 78, 79 and 80.
  run.screen.locate(10, 78);
  LineEditor editor(run.screen);
  typeInto(run, editor, "abc");
  // The c filled column 80: the cursor shows at once on the next row.
  EXPECT_EQ(run.screen.row(), 11);
  EXPECT_EQ(run.screen.column(), 1);
  // Index 2 is the c, so moving left goes back over the row boundary to column 80.
  typeInto(run, editor, "{Left}");
  EXPECT_EQ(run.screen.row(), 10);
  EXPECT_EQ(run.screen.column(), 80);
  typeInto(run, editor, "{End}d");
  EXPECT_EQ(run.screen.cell(11, 1).ch, 'd');
  EXPECT_EQ(run.screen.column(), 2);
}

TEST(LineEditor, TypingPastRow24ScrollsAndKeepsTheOriginInStep) {
  EditRun run;
  run.screen.locate(1, 1);
  run.screen.writeText("top");
  run.screen.locate(24, 70);
  LineEditor editor(run.screen);
  // Eleven characters fill columns 70 to 80; the cursor's next cell lies
  // below the window, which scrolls at once.
  typeInto(run, editor, "0123456789A");
  EXPECT_EQ(run.screen.scrollCount(), 1u);
  EXPECT_EQ(run.screen.row(), 24);
  EXPECT_EQ(run.screen.column(), 1);
  typeInto(run, editor, "X");
  // The scroll already made room for this cell, so filling it must not cause a second one.
  EXPECT_EQ(run.screen.scrollCount(), 1u);
  EXPECT_EQ(run.screen.cell(24, 1).ch, 'X');
  EXPECT_EQ(run.screen.cell(23, 70).ch, '0');
  // The text moved up a row with the scroll, and the origin has to move from 24 to 23 with it;
  // otherwise later redraws would land a row too low.
  EXPECT_EQ(editor.line().originRow, 23);
  // Editing at the start redraws in the right place after the scroll.
  typeInto(run, editor, "{Home}{Del}");
  EXPECT_EQ(run.screen.cell(23, 70).ch, '1');
  // Twelve characters less one leave eleven, which fill columns 70 to 80 again. The X moves up
  // from row 24, and its old cell must be blanked.
  EXPECT_EQ(run.screen.cell(23, 80).ch, 'X');
  EXPECT_EQ(run.screen.cell(24, 1).ch, ' ');
  EXPECT_EQ(run.screen.row(), 23);
  EXPECT_EQ(run.screen.column(), 70);
}

TEST(LineEditor, LineFillingColumn80OfRow24BringsTheNextRowOnScreen) {
  EditRun run;
  // Only two cells are left on the row: the b takes column 80, and the cursor's next cell needs a
  // scroll.
  run.screen.locate(24, 79);
  LineEditor editor(run.screen);
  typeInto(run, editor, "ab");
  EXPECT_EQ(run.screen.scrollCount(), 1u);
  EXPECT_EQ(run.screen.row(), 24);
  EXPECT_EQ(run.screen.column(), 1);
  EXPECT_EQ(run.screen.cell(23, 80).ch, 'b');
}

TEST(LineEditor, MoveToLineEndLeavesCursorAfterLastCharacter) {
  EditRun run;
  run.screen.locate(2, 1);
  LineEditor editor(run.screen);
  typeInto(run, editor, "12345{Home}");
  // Five characters from column 1 put the end in column 6, although Home had left the cursor at
  // the start.
  editor.moveToLineEnd();
  EXPECT_EQ(run.screen.row(), 2);
  EXPECT_EQ(run.screen.column(), 6);
}

TEST(LineEditor, CursorShapeFollowsMode) {
  EditRun run;
  LineEditor editor(run.screen);
  EXPECT_EQ(editor.cursorShape(), CursorShape::Underline);
  typeInto(run, editor, "{Ins}");
  EXPECT_EQ(editor.cursorShape(), CursorShape::LowerHalf);
}

TEST(LineEditor, LegendKeyTogglesRow25AndLeavesTheLine) {
  EditRun run;
  run.screen.setColor(11);
  run.screen.locate(4, 1);
  LineEditor editor(run.screen);
  // The 3 typed after the legend key shows that the key neither adds a glyph to the line nor moves
  // the place where typing goes on.
  typeInto(run, editor, "12{^T}3");
  EXPECT_TRUE(run.screen.legendShown());
  EXPECT_EQ(run.screen.cell(25, 9).ch, '2');
  EXPECT_EQ(editor.line().text, "123");
  typeInto(run, editor, "{^T}");
  EXPECT_FALSE(run.screen.legendShown());
  EXPECT_EQ(run.screen.cell(25, 9).ch, ' ');
  // Column 4 follows the three characters: drawing and clearing row 25 must put the cursor back in
  // the line.
  EXPECT_EQ(run.screen.column(), 4);
}

}  // namespace
