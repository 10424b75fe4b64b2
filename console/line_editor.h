// SPDX-License-Identifier: MIT
// The line a question reads, edited in place on the screen: up to 255
// code-page characters, a cursor index, overwrite or insert mode, and the
// origin cell where character 0 stands. The editor turns keys into edits
// through one key table (key, action, whether it ends insert mode), and
// redraws only from the first changed character to the end of the line.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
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

  // A key already waiting, if any, without waiting for one.
  using ReadyKey = std::function<std::optional<Key>()>;

  // Acts on one key. A key typed as its character takes with it the typing
  // keys already waiting (from `ready`, up to kTypingGroup in all) and types
  // them as one group; the key that ends the group is held back.
  EditResult handle(Key key, const ReadyKey& ready = nullptr);

  // The key held back by the last group, if any; it comes before any other.
  std::optional<Key> takeHeldBack();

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
  void moveCursorTo(int index);

  void backspace();
  void deleteAtCursor();
  void removeRange(int from, int to);
  void wordLeft();
  void wordRight();
  void tab();

  Screen& screen_;
  InputLine line_;
  std::uint64_t scrollsSeen_;
  std::optional<Key> heldBack_;
};
