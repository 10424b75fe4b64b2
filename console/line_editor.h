// The line a question reads, edited in place on the screen: up to 255
// code-page characters, a cursor index, overwrite or insert mode, and the
// origin cell where character 0 stands. The editor turns keys into edits and
// redraws only from the first changed character to the end of the line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/keys.h"
#include "console/screen.h"

inline constexpr int kMaxLineLength = 255;
// Printable keys already waiting are typed together, this many at most.
inline constexpr int kTypingGroup = 16;

struct InputLine {
  std::string text;  // code-page characters
  int cursor = 0;
  bool insertMode = false;
  int originRow = 1;
  int originColumn = 1;
  int length() const { return static_cast<int>(text.size()); }
};

enum class EditResult { Continue, Enter, Break };

class LineEditor {
 public:
  // Starts an empty line at the screen's cursor. A cursor held at column 81
  // first brings the next row onto the screen, so the line starts there.
  explicit LineEditor(Screen& screen);

  EditResult handle(Key key);

  // Whether the key is typed as its character, `value` (the keys grouped
  // when several are waiting).
  static bool isTypingKey(Key key);

  // Types the characters as one group: all taken with one redraw, or none
  // and one beep when the line would pass 255 characters.
  void type(std::string_view chars);

  // The break key: the rest of the line is written out so the cursor stands
  // after its last character.
  void moveToLineEnd();

  // The cursor shape that shows the current mode.
  CursorShape cursorShape() const;

  const InputLine& line() const { return line_; }

 private:
  struct Place {
    int row;
    int column;
  };
  Place placeOf(int index) const;
  void syncOrigin();
  void placeCursor();
  void redrawFrom(int first, int oldLength);
  void writeAt(int index, std::uint8_t ch);

  void backspace();
  void deleteAtCursor();
  void removeRange(int from, int to);
  void wordLeft();
  void wordRight();
  void tab();

  Screen& screen_;
  InputLine line_;
  std::uint64_t scrollsSeen_;
};
