// SPDX-License-Identifier: MIT
// Fuzz target for the line editor: any stream of keys, typed groups
// included, on a line that starts anywhere on the screen, prompt-end
// column 81 included. After every key the line, the cursor and the screen
// must agree: the line holds at most 255 characters, the cursor lies inside
// it, the screen cursor stands on the cell of the line's cursor (never at
// the held wrap of column 81), the cells from the origin show the line's
// text in the current colour, the cells the line gave up are blank, and the
// origin follows the scrolls of the text window. A plain model of the key
// table tells what the text, cursor, mode, legend and beeps must be.
//
// Input layout: row, column, colour, then the keys (see nextAction). Run the
// binary with LINE_EDITOR_FUZZ_TRACE=1 in the environment to print the keys
// of an input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/keys.h"
#include "console/line_editor.h"
#include "console/screen.h"

namespace {

bool gTrace = false;

const char* codeName(KeyCode c) {
  static constexpr const char* kNames[] = {
      "Char", "Typed", "Up", "Down", "Left", "Right", "Home", "End", "Insert", "Delete",
      "PageUp", "PageDown", "CtrlLeft", "CtrlRight", "CtrlHome", "CtrlEnd", "CtrlPageUp",
      "CtrlPageDown", "CtrlEnter", "CtrlPrintScreen", "CtrlBreak", "ShiftTab", "Function",
      "ModifiedFunction", "Alt", "CtrlTwo", "Other"};
  const auto i = static_cast<std::size_t>(c);
  return i < sizeof kNames / sizeof kNames[0] ? kNames[i] : "?";
}

struct Start {
  int row;
  int column;
  int color;
};

Start gStart;
std::string gLastStep;

[[noreturn]] void fail(const char* what, const InputLine& line, const Screen& screen) {
  std::fprintf(stderr,
               "line_editor_fuzz: %s\n  start row %d column %d colour %d\n  after: %s\n"
               "  line length %d cursor %d insert %d origin %d,%d\n  screen cursor %d,%d\n",
               what, gStart.row, gStart.column, gStart.color, gLastStep.c_str(), line.length(),
               line.cursor, line.insertMode ? 1 : 0, line.originRow, line.originColumn,
               screen.row(), screen.column());
  std::abort();
}

// ---- the key table, as a plain model of the line

struct Model {
  std::string text;
  int cursor = 0;
  bool insertMode = false;
  bool legend = false;
  int beeps = 0;  // since the last check

  int length() const { return static_cast<int>(text.size()); }

  void type(std::string_view chars) {
    const int n = static_cast<int>(chars.size());
    const int newLength = insertMode ? length() + n : std::max(length(), cursor + n);
    if (newLength > kMaxLineLength) {
      ++beeps;
      return;
    }
    if (insertMode) {
      text.insert(static_cast<std::size_t>(cursor), chars);
    } else {
      text.resize(static_cast<std::size_t>(newLength));
      text.replace(static_cast<std::size_t>(cursor), chars.size(), chars);
    }
    cursor += n;
  }

  static bool wordChar(char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  }

  void erase(int from, int count) {
    text.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(count));
  }

  // What a key does; Enter and Break end the line.
  EditResult handle(Key key) {
    switch (key.code) {
      case KeyCode::Typed:
        type(std::string(1, static_cast<char>(key.value)));
        return EditResult::Continue;
      case KeyCode::Char:
        break;
      case KeyCode::Left: return handle(Key::ch(29));
      case KeyCode::Right: return handle(Key::ch(28));
      case KeyCode::Home: return handle(Key::ch(11));
      case KeyCode::End: return handle(Key::ch(14));
      case KeyCode::CtrlLeft: return handle(Key::ch(2));
      case KeyCode::CtrlRight: return handle(Key::ch(6));
      case KeyCode::CtrlEnd: return handle(Key::ch(5));
      case KeyCode::Insert: return handle(Key::ch(18));
      case KeyCode::CtrlBreak: return handle(Key::ch(3));
      case KeyCode::CtrlEnter: return handle(Key::ch(10));
      case KeyCode::Delete:
        if (cursor < length()) erase(cursor, 1);
        return EditResult::Continue;
      case KeyCode::Up: case KeyCode::Down: case KeyCode::CtrlHome:
      case KeyCode::CtrlPageDown: case KeyCode::PageUp: case KeyCode::PageDown:
      case KeyCode::CtrlPageUp: case KeyCode::ShiftTab: case KeyCode::CtrlPrintScreen:
      case KeyCode::ModifiedFunction: case KeyCode::CtrlTwo:
        ++beeps;
        return EditResult::Continue;
      case KeyCode::Alt: {
        const unsigned char c = key.value;
        if ((c >= '0' && c <= '9') || c == '-' || c == '=' || (c >= 'A' && c <= 'Z') ||
            (c >= 'a' && c <= 'z'))
          ++beeps;
        return EditResult::Continue;
      }
      case KeyCode::Function:
      case KeyCode::Other:
        return EditResult::Continue;
    }
    const std::uint8_t c = key.value;
    switch (c) {
      case 1: case 4: case 15: case 16: case 17: case 19:
      case 22: case 23: case 24: case 25: case 26:
        type(std::string(1, static_cast<char>(c)));
        return EditResult::Continue;
      case 13: insertMode = false; return EditResult::Enter;
      case 10: insertMode = false; return EditResult::Continue;
      case 8:
        if (length() == 0) return EditResult::Continue;
        if (cursor == 0) {
          erase(0, 1);
        } else {
          --cursor;
          erase(cursor, 1);
        }
        return EditResult::Continue;
      case 29:
        insertMode = false;
        if (cursor > 0) --cursor;
        return EditResult::Continue;
      case 28:
        insertMode = false;
        if (cursor < length()) ++cursor;
        else type(" ");
        return EditResult::Continue;
      case 11: insertMode = false; cursor = 0; return EditResult::Continue;
      case 14: insertMode = false; cursor = length(); return EditResult::Continue;
      case 2:
        insertMode = false;
        while (cursor > 0 && !wordChar(text[cursor - 1])) --cursor;
        while (cursor > 0 && wordChar(text[cursor - 1])) --cursor;
        return EditResult::Continue;
      case 6:
        insertMode = false;
        while (cursor < length() && wordChar(text[cursor])) ++cursor;
        while (cursor < length() && !wordChar(text[cursor])) ++cursor;
        return EditResult::Continue;
      case 5: insertMode = false; erase(cursor, length() - cursor); return EditResult::Continue;
      case 27: case 21: insertMode = false; text.clear(); cursor = 0; return EditResult::Continue;
      case 18: insertMode = !insertMode; return EditResult::Continue;
      case 9: type(std::string(static_cast<std::size_t>(8 - cursor % 8), ' ')); return EditResult::Continue;
      case 20: legend = !legend; return EditResult::Continue;
      case 3: return EditResult::Break;
      case 0: case 7: case 12: case 30: case 31: ++beeps; return EditResult::Continue;
      default:
        if (c >= 32 && c != 253) type(std::string(1, static_cast<char>(c)));
        return EditResult::Continue;
    }
  }
};

// ---- the checks

struct Place {
  int row;
  int column;
};

Place placeOf(const InputLine& line, int index) {
  const int cell = (line.originRow - 1) * kScreenColumns + (line.originColumn - 1) + index;
  // Rows above the screen count down from 0; division rounds toward zero.
  const int row = cell >= 0 ? cell / kScreenColumns + 1 : -((-cell - 1) / kScreenColumns);
  return {row, cell - (row - 1) * kScreenColumns + 1};
}

struct Checker {
  Screen& screen;
  int originRow0;
  int originColumn0;
  std::uint64_t scrolls0;
  int widest = 0;  // the longest the line has been

  void check(const LineEditor& editor, Model& model, bool cursorPlaced) {
    const InputLine& line = editor.line();
    if (line.length() > kMaxLineLength) fail("line longer than 255", line, screen);
    if (line.cursor < 0 || line.cursor > line.length()) fail("cursor outside the line", line, screen);

    if (line.text != model.text) fail("text differs from the key table", line, screen);
    if (line.cursor != model.cursor) fail("cursor differs from the key table", line, screen);
    if (line.insertMode != model.insertMode) fail("mode differs from the key table", line, screen);
    if (editor.cursorShape() != (line.insertMode ? CursorShape::LowerHalf : CursorShape::Underline))
      fail("cursor shape does not show the mode", line, screen);
    if (screen.legendShown() != model.legend) fail("legend differs from the key table", line, screen);
    const int beeps = screen.takeBeeps();
    if (beeps != model.beeps) fail("beeps differ from the key table", line, screen);
    model.beeps = 0;

    const auto scrolled = static_cast<int>(screen.scrollCount() - scrolls0);
    if (line.originRow != originRow0 - scrolled) fail("origin row out of step with the scrolls", line, screen);
    if (line.originColumn != originColumn0) fail("origin column moved", line, screen);

    if (screen.row() < 1 || screen.row() > kWindowRows) fail("screen cursor row outside 1-24", line, screen);
    if (screen.column() < 1 || screen.column() > kScreenColumns) {
      if (cursorPlaced || screen.column() != kPendingWrapColumn)
        fail("screen cursor column outside 1-80 while editing", line, screen);
    }
    const Place at = placeOf(line, line.cursor);
    if (cursorPlaced && (screen.row() != at.row || screen.column() != at.column))
      fail("screen cursor not on the line's cursor", line, screen);

    const std::uint8_t attr = screen.attribute();
    widest = std::max(widest, line.length());
    for (int i = 0; i < widest; ++i) {
      const Place p = placeOf(line, i);
      if (p.row < 1) continue;  // scrolled off the top
      if (p.row > kWindowRows) {
        // Writing a character below the window scrolls it up, so every
        // character of the line stands on the screen.
        if (i < line.length()) fail("a character of the line lies below the window", line, screen);
        continue;
      }
      const Cell& cell = screen.cell(p.row, p.column);
      if (i < line.length()) {
        if (cell.ch != static_cast<std::uint8_t>(line.text[i]) || cell.attr != attr)
          fail("a cell of the line does not show its character", line, screen);
      } else if (cell.ch != ' ') {
        fail("a cell the line gave up is not blank", line, screen);
      }
    }
  }
};

// Fills the screen with a pattern so that stale or misplaced cells show.
void paintBackground(Screen& screen) {
  for (int row = 1; row <= kWindowRows; ++row) {
    screen.locate(row, 1);
    std::string text;
    for (int column = 1; column <= kScreenColumns; ++column)
      text += static_cast<char>('a' + (row * 7 + column) % 26);
    screen.writeText(text);
  }
}

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos = 0;
  bool more() const { return pos < size; }
  std::uint8_t byte() { return pos < size ? data[pos++] : 0; }
};

// One step of the stream: a single key, or a group of typed characters.
// 0x00-0x7F: Char with that code. 0x80-0x9A: the key code (byte - 0x80)
// with the next byte as its value. 0x9B-0xBF: a group of up to 16
// characters from the next bytes. 0xC0-0xFF: Char with that code.
struct Action {
  bool group = false;
  Key key;
  std::string chars;
};

Action nextAction(Reader& in) {
  Action a;
  const std::uint8_t b = in.byte();
  constexpr int kCodes = static_cast<int>(KeyCode::Other) + 1;
  if (b < 0x80 || b >= 0xC0) {
    a.key = Key::ch(b);
  } else if (b < 0x80 + kCodes) {
    a.key = Key{static_cast<KeyCode>(b - 0x80), in.byte()};
  } else {
    a.group = true;
    const int n = (b - 0x80 - kCodes) % kTypingGroup + 1;
    for (int i = 0; i < n && in.more(); ++i) a.chars += static_cast<char>(in.byte());
    if (a.chars.empty()) a.chars = "x";
  }
  return a;
}

std::string describe(const Action& a) {
  char buf[64];
  if (a.group) {
    std::string s = "type(\"";
    for (unsigned char c : a.chars) {
      if (c >= 32 && c < 127 && c != '"' && c != '\\') {
        s += static_cast<char>(c);
      } else {
        std::snprintf(buf, sizeof buf, "\\x%02X", c);
        s += buf;
      }
    }
    return s + "\")";
  }
  std::snprintf(buf, sizeof buf, "%s %u", codeName(a.key.code), a.key.value);
  return buf;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gTrace = std::getenv("LINE_EDITOR_FUZZ_TRACE") != nullptr;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // libFuzzer may run a replayed input more than once: trace the first run.
  struct TraceOnce {
    ~TraceOnce() { gTrace = false; }
  } traceOnce;
  Reader in{data, size};
  gStart.row = 1 + in.byte() % kWindowRows;
  gStart.column = 1 + in.byte() % kPendingWrapColumn;
  gStart.color = in.byte() % (kHighestColor + 1);
  gLastStep = "start";

  Screen screen;
  paintBackground(screen);
  screen.setColor(gStart.color);
  screen.locate(gStart.row, 1);
  // The prompt brings the cursor to its column, 81 being the held wrap
  // after a prompt that ends in column 80.
  screen.writeText(std::string(static_cast<std::size_t>(gStart.column - 1), '?'));
  if (gTrace) std::printf("start row %d column %d colour %d\n", gStart.row, gStart.column, gStart.color);

  LineEditor editor(screen);
  Checker checker{screen, editor.line().originRow, editor.line().originColumn, screen.scrollCount()};
  Model model;
  if (gStart.column == kPendingWrapColumn &&
      (editor.line().originColumn != 1 ||
       editor.line().originRow != std::min(gStart.row + 1, kWindowRows)))
    fail("a prompt ending in column 80 does not put the line on the next row", editor.line(), screen);
  checker.check(editor, model, true);

  while (in.more()) {
    const Action a = nextAction(in);
    gLastStep = describe(a);
    if (gTrace) std::printf("%s\n", gLastStep.c_str());
    EditResult result = EditResult::Continue;
    EditResult expected = EditResult::Continue;
    if (a.group) {
      editor.type(a.chars);
      model.type(a.chars);
    } else {
      result = editor.handle(a.key);
      expected = model.handle(a.key);
    }
    if (result != expected) fail("the key's result differs from the key table", editor.line(), screen);
    if (result == EditResult::Break) {
      // The break key: the rest of the line is written out and the cursor
      // stands after the line's last character.
      editor.moveToLineEnd();
      model.cursor = model.length();
      checker.check(editor, model, false);
      const Place end = placeOf(editor.line(), editor.line().length());
      const bool there = (screen.row() == end.row && screen.column() == end.column) ||
                         (end.column == 1 && screen.row() == end.row - 1 &&
                          screen.column() == kPendingWrapColumn);
      if (!there) fail("after the break key the cursor is not after the line", editor.line(), screen);
      break;
    }
    checker.check(editor, model, true);
    if (result == EditResult::Enter) break;
  }
  return 0;
}
