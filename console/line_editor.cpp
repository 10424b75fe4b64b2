#include "console/line_editor.h"

#include <algorithm>

namespace {

bool isWordChar(std::uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Control codes that the keyboard types as their glyphs.
bool isTypedControl(std::uint8_t c) {
  switch (c) {
    case 1: case 4: case 15: case 16: case 17: case 19:
    case 22: case 23: case 24: case 25: case 26:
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

bool LineEditor::isTypingKey(Key key) {
  if (key.code == KeyCode::Typed) return true;
  if (key.code != KeyCode::Char) return false;
  return (key.value >= 32 && key.value != kIgnoredChar) || isTypedControl(key.value);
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

void LineEditor::wordLeft() {
  int i = line_.cursor;
  while (i > 0 && !isWordChar(static_cast<std::uint8_t>(line_.text[i - 1]))) --i;
  while (i > 0 && isWordChar(static_cast<std::uint8_t>(line_.text[i - 1]))) --i;
  line_.cursor = i;
  placeCursor();
}

void LineEditor::wordRight() {
  int i = line_.cursor;
  const int n = line_.length();
  while (i < n && isWordChar(static_cast<std::uint8_t>(line_.text[i]))) ++i;
  while (i < n && !isWordChar(static_cast<std::uint8_t>(line_.text[i]))) ++i;
  line_.cursor = i;
  placeCursor();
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

EditResult LineEditor::handle(Key key) {
  // The keys that return the line to overwrite mode do so before acting.
  auto endInsert = [this] { line_.insertMode = false; };
  auto moveTo = [this](int index) {
    line_.cursor = index;
    placeCursor();
  };

  if (isTypingKey(key)) {
    const char c = static_cast<char>(key.value);
    type(std::string_view(&c, 1));
    return EditResult::Continue;
  }

  switch (key.code) {
    case KeyCode::Char:
      switch (key.value) {
        case 13: endInsert(); return EditResult::Enter;
        case 10: endInsert(); break;
        case 8: backspace(); break;
        case 29: endInsert(); if (line_.cursor > 0) moveTo(line_.cursor - 1); break;
        case 28: return handle(Key::of(KeyCode::Right));
        case 11: endInsert(); moveTo(0); break;
        case 14: endInsert(); moveTo(line_.length()); break;
        case 2: endInsert(); wordLeft(); break;
        case 6: endInsert(); wordRight(); break;
        case 5: return handle(Key::of(KeyCode::CtrlEnd));
        case 27: case 21:
          endInsert();
          line_.cursor = 0;
          removeRange(0, line_.length());
          break;
        case 18: line_.insertMode = !line_.insertMode; break;
        case 9: tab(); break;
        case 20: screen_.toggleLegend(); break;
        case 3: return EditResult::Break;
        case 0: case 7: case 12: case 30: case 31: screen_.beep(); break;
        default: break;  // 253 and anything else: ignored
      }
      break;
    case KeyCode::CtrlBreak:
      return EditResult::Break;
    case KeyCode::CtrlEnter:
      endInsert();
      break;
    case KeyCode::Delete:
      deleteAtCursor();
      break;
    case KeyCode::Left:
      return handle(Key::ch(29));
    case KeyCode::Right:
      endInsert();
      if (line_.cursor < line_.length()) {
        moveTo(line_.cursor + 1);
      } else {
        type(" ");
      }
      break;
    case KeyCode::Home:
      return handle(Key::ch(11));
    case KeyCode::End:
      return handle(Key::ch(14));
    case KeyCode::CtrlLeft:
      return handle(Key::ch(2));
    case KeyCode::CtrlRight:
      return handle(Key::ch(6));
    case KeyCode::CtrlEnd:
      endInsert();
      removeRange(line_.cursor, line_.length());
      break;
    case KeyCode::Insert:
      return handle(Key::ch(18));
    case KeyCode::Up:
    case KeyCode::Down:
    case KeyCode::CtrlHome:
    case KeyCode::CtrlPageDown:
    case KeyCode::PageUp:
    case KeyCode::PageDown:
    case KeyCode::CtrlPageUp:
    case KeyCode::ShiftTab:
    case KeyCode::CtrlPrintScreen:
    case KeyCode::ModifiedFunction:
    case KeyCode::CtrlTwo:
      screen_.beep();
      break;
    case KeyCode::Alt:
      if (altBeeps(key.value)) screen_.beep();
      break;
    case KeyCode::Function:
    case KeyCode::Typed:
    case KeyCode::Other:
      break;
  }
  return EditResult::Continue;
}
