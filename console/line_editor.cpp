// SPDX-License-Identifier: MIT
#include "console/line_editor.h"

#include <algorithm>
#include <utility>

namespace {

bool isWordChar(std::uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Control codes that the keyboard types as their glyphs.
bool isTypedControl(std::uint8_t c) {
  switch (static_cast<Control>(c)) {
    case Control::CtrlA: case Control::CtrlD: case Control::CtrlO: case Control::CtrlP:
    case Control::CtrlQ: case Control::CtrlS: case Control::CtrlV: case Control::CtrlW:
    case Control::CtrlX: case Control::CtrlY: case Control::CtrlZ:
      return true;
    default:
      return false;
  }
}

// Alt with a key of the top row or a letter beeps; other Alt keys do nothing.
bool altBeeps(std::uint8_t c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '=' || (c >= 'a' && c <= 'z') ||
         (c >= 'A' && c <= 'Z');
}

constexpr std::uint8_t kIgnoredChar = 253;
constexpr int kTabStop = 8;

// Whether the key is typed as its character, `value`.
bool isTypingKey(Key key) {
  if (key.code == KeyCode::Typed) return true;
  if (key.code != KeyCode::Char) return false;
  return (key.value >= 32 && key.value != kIgnoredChar) || isTypedControl(key.value);
}

}  // namespace

LineEditor::LineEditor(Screen& screen) : screen_(screen), scrollsSeen_(screen.scrollCount()) {
  if (screen_.column() == kPendingWrapColumn) {
    screen_.writeChar(' ');
    screen_.moveCursor(screen_.row(), 1);
  }
  scrollsSeen_ = screen_.scrollCount();
  line_.originRow = screen_.row();
  line_.originColumn = screen_.column();
}


CursorShape LineEditor::cursorShape() const {
  return line_.insertMode ? CursorShape::LowerHalf : CursorShape::Underline;
}

// The origin moves up with every scroll of the text window since it was set.
void LineEditor::syncOrigin() {
  const std::uint64_t scrolls = screen_.scrollCount();
  line_.originRow -= static_cast<int>(scrolls - scrollsSeen_);
  scrollsSeen_ = scrolls;
}

LineEditor::Place LineEditor::placeOf(int index) const {
  const int cell = (line_.originRow - 1) * kScreenColumns + (line_.originColumn - 1) + index;
  const int row = cell >= 0 ? cell / kScreenColumns + 1 : -((-cell - 1) / kScreenColumns);
  const int column = cell - (row - 1) * kScreenColumns + 1;
  return {row, column};
}

// Writes the line's character (or a blank past its end) at its place with
// writeChar, which wraps and scrolls as printed text does.
void LineEditor::writeAt(int index, std::uint8_t ch) {
  syncOrigin();
  const Place p = placeOf(index);
  if (p.row < 1) return;  // scrolled off the top: nothing to show
  if (p.column == 1 && p.row > 1 && index > 0) {
    // Reach column 1 through the held-back wrap of the row above, so a row
    // below the window scrolls it exactly as typed text would.
    screen_.moveCursor(p.row - 1, kPendingWrapColumn);
  } else if (p.row > kWindowRows && line_.originRow <= kWindowRows) {
    screen_.moveCursor(kWindowRows, kPendingWrapColumn);
  } else {
    screen_.moveCursor(p.row, p.column);
  }
  screen_.writeChar(ch);
  syncOrigin();
}

void LineEditor::placeCursor() {
  syncOrigin();
  Place p = placeOf(line_.cursor);
  if (p.row > kWindowRows && line_.originRow <= kWindowRows) {
    // The cursor's cell lies below the window: bring its row on screen by
    // writing the character that belongs there, then step back onto it.
    const std::uint8_t ch =
        line_.cursor < line_.length() ? static_cast<std::uint8_t>(line_.text[line_.cursor]) : ' ';
    writeAt(line_.cursor, ch);
    p = placeOf(line_.cursor);
  }
  screen_.moveCursor(std::max(p.row, 1), p.column);
}

void LineEditor::redrawFrom(int first, int oldLength) {
  for (int i = first; i < line_.length(); ++i) {
    writeAt(i, static_cast<std::uint8_t>(line_.text[i]));
  }
  for (int i = std::max(first, line_.length()); i < oldLength; ++i) writeAt(i, ' ');
  placeCursor();
}

void LineEditor::type(std::string_view chars) {
  const int n = static_cast<int>(chars.size());
  const int start = line_.cursor;
  const int oldLength = line_.length();
  const int newLength = line_.insertMode ? oldLength + n : std::max(oldLength, start + n);
  if (newLength > kMaxLineLength) {
    screen_.beep();
    return;
  }
  if (line_.insertMode) {
    line_.text.insert(static_cast<std::size_t>(start), chars);
  } else {
    line_.text.resize(static_cast<std::size_t>(newLength));
    line_.text.replace(static_cast<std::size_t>(start), chars.size(), chars);
  }
  line_.cursor = start + n;
  redrawFrom(start, oldLength);
}

void LineEditor::removeRange(int from, int to) {
  if (from >= to) return;
  const int oldLength = line_.length();
  line_.text.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
  redrawFrom(from, oldLength);
}

void LineEditor::backspace() {
  if (line_.length() == 0) return;
  if (line_.cursor == 0) {
    removeRange(0, 1);
    return;
  }
  --line_.cursor;
  removeRange(line_.cursor, line_.cursor + 1);
}

void LineEditor::deleteAtCursor() {
  if (line_.cursor < line_.length()) removeRange(line_.cursor, line_.cursor + 1);
}

void LineEditor::moveCursorTo(int index) {
  line_.cursor = index;
  placeCursor();
}

void LineEditor::wordLeft() {
  int i = line_.cursor;
  while (i > 0 && !isWordChar(static_cast<std::uint8_t>(line_.text[i - 1]))) --i;
  while (i > 0 && isWordChar(static_cast<std::uint8_t>(line_.text[i - 1]))) --i;
  moveCursorTo(i);
}

void LineEditor::wordRight() {
  int i = line_.cursor;
  const int n = line_.length();
  while (i < n && isWordChar(static_cast<std::uint8_t>(line_.text[i]))) ++i;
  while (i < n && !isWordChar(static_cast<std::uint8_t>(line_.text[i]))) ++i;
  moveCursorTo(i);
}

void LineEditor::tab() {
  const int blanks = kTabStop - line_.cursor % kTabStop;
  type(std::string(static_cast<std::size_t>(blanks), ' '));
}

void LineEditor::moveToLineEnd() {
  for (int i = line_.cursor; i < line_.length(); ++i) {
    writeAt(i, static_cast<std::uint8_t>(line_.text[i]));
  }
  if (line_.cursor == line_.length()) placeCursor();
  line_.cursor = line_.length();
}

namespace {

enum class Action {
  Enter,         // the line is done
  Break,         // the break key
  Backspace,
  Delete,        // the character under the cursor
  Left,
  Right,         // at the end of the line it types a blank
  Home,
  End,
  WordLeft,
  WordRight,
  CutToEnd,      // from the cursor to the end of the line
  EraseLine,
  ToggleInsert,
  Tab,           // blanks up to the next multiple of 8
  ToggleLegend,  // the function-key legend on row 25
  Beep,
  Nothing,       // nothing but what ending insert mode does
};

struct Binding {
  Key key;
  Action action;
  bool endsInsert;  // the line returns to overwrite mode before the action
};

// Every key that is not typed as its character. A Char row matches its code;
// a row of any other KeyCode matches that key whatever its value (the
// modified function keys are all one row). Keys in no row do nothing.
constexpr Binding kKeyTable[] = {
    {Key::ch(Control::Enter), Action::Enter, true},
    {Key::ch(Control::CtrlC), Action::Break, false},
    {Key::of(KeyCode::CtrlBreak), Action::Break, false},
    {Key::ch(Control::Backspace), Action::Backspace, false},
    {Key::of(KeyCode::Delete), Action::Delete, false},
    {Key::ch(Control::CtrlRightBracket), Action::Left, true},
    {Key::of(KeyCode::Left), Action::Left, true},
    {Key::ch(Control::CtrlBackslash), Action::Right, true},
    {Key::of(KeyCode::Right), Action::Right, true},
    {Key::ch(Control::CtrlK), Action::Home, true},
    {Key::of(KeyCode::Home), Action::Home, true},
    {Key::ch(Control::CtrlN), Action::End, true},
    {Key::of(KeyCode::End), Action::End, true},
    {Key::ch(Control::CtrlB), Action::WordLeft, true},
    {Key::of(KeyCode::CtrlLeft), Action::WordLeft, true},
    {Key::ch(Control::CtrlF), Action::WordRight, true},
    {Key::of(KeyCode::CtrlRight), Action::WordRight, true},
    {Key::ch(Control::CtrlE), Action::CutToEnd, true},
    {Key::of(KeyCode::CtrlEnd), Action::CutToEnd, true},
    {Key::ch(Control::Esc), Action::EraseLine, true},
    {Key::ch(Control::CtrlU), Action::EraseLine, true},
    {Key::ch(Control::CtrlR), Action::ToggleInsert, false},
    {Key::of(KeyCode::Insert), Action::ToggleInsert, false},
    {Key::ch(Control::Tab), Action::Tab, false},
    {Key::ch(Control::CtrlT), Action::ToggleLegend, false},
    {Key::ch(Control::CtrlJ), Action::Nothing, true},
    {Key::of(KeyCode::CtrlEnter), Action::Nothing, true},
    {Key::ch(Control::CtrlAt), Action::Beep, false},
    {Key::ch(Control::CtrlG), Action::Beep, false},
    {Key::ch(Control::CtrlL), Action::Beep, false},
    {Key::ch(Control::CtrlCaret), Action::Beep, false},
    {Key::ch(Control::CtrlUnderscore), Action::Beep, false},
    {Key::of(KeyCode::Up), Action::Beep, false},
    {Key::of(KeyCode::Down), Action::Beep, false},
    {Key::of(KeyCode::PageUp), Action::Beep, false},
    {Key::of(KeyCode::PageDown), Action::Beep, false},
    {Key::of(KeyCode::CtrlHome), Action::Beep, false},
    {Key::of(KeyCode::CtrlPageUp), Action::Beep, false},
    {Key::of(KeyCode::CtrlPageDown), Action::Beep, false},
    {Key::of(KeyCode::ShiftTab), Action::Beep, false},
    {Key::of(KeyCode::CtrlPrintScreen), Action::Beep, false},
    {Key::of(KeyCode::ModifiedFunction), Action::Beep, false},
    {Key::of(KeyCode::CtrlTwo), Action::Beep, false},
};

const Binding* bindingOf(Key key) {
  for (const Binding& b : kKeyTable) {
    if (b.key.code == key.code && (key.code != KeyCode::Char || b.key.value == key.value))
      return &b;
  }
  return nullptr;
}

}  // namespace

std::optional<Key> LineEditor::takeHeldBack() { return std::exchange(heldBack_, std::nullopt); }

EditResult LineEditor::handle(Key key, const ReadyKey& ready) {
  if (isTypingKey(key)) {
    std::string group(1, static_cast<char>(key.value));
    while (ready && group.size() < static_cast<std::size_t>(kTypingGroup)) {
      std::optional<Key> more = ready();
      if (!more) break;
      if (!isTypingKey(*more)) {
        heldBack_ = more;
        break;
      }
      group += static_cast<char>(more->value);
    }
    type(group);
    return EditResult::Continue;
  }
  if (key.code == KeyCode::Alt) {
    if (altBeeps(key.value)) screen_.beep();
    return EditResult::Continue;
  }
  const Binding* binding = bindingOf(key);
  if (binding == nullptr) return EditResult::Continue;  // 253, function keys ...
  if (binding->endsInsert) line_.insertMode = false;
  switch (binding->action) {
    case Action::Enter:
      return EditResult::Enter;
    case Action::Break:
      return EditResult::Break;
    case Action::Backspace:
      backspace();
      break;
    case Action::Delete:
      deleteAtCursor();
      break;
    case Action::Left:
      if (line_.cursor > 0) moveCursorTo(line_.cursor - 1);
      break;
    case Action::Right:
      if (line_.cursor < line_.length()) {
        moveCursorTo(line_.cursor + 1);
      } else {
        type(" ");
      }
      break;
    case Action::Home:
      moveCursorTo(0);
      break;
    case Action::End:
      moveCursorTo(line_.length());
      break;
    case Action::WordLeft:
      wordLeft();
      break;
    case Action::WordRight:
      wordRight();
      break;
    case Action::CutToEnd:
      removeRange(line_.cursor, line_.length());
      break;
    case Action::EraseLine:
      line_.cursor = 0;
      removeRange(0, line_.length());
      break;
    case Action::ToggleInsert:
      line_.insertMode = !line_.insertMode;
      break;
    case Action::Tab:
      tab();
      break;
    case Action::ToggleLegend:
      screen_.toggleLegend();
      break;
    case Action::Beep:
      screen_.beep();
      break;
    case Action::Nothing:
      break;
  }
  return EditResult::Continue;
}
