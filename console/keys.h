// One key press as the line editor sees it, whatever its source: the
// terminal's bytes decoded, or a redirected standard input read byte by byte.
#pragma once

#include <cstdint>

enum class KeyCode : std::uint8_t {
  Char,     // a character of the PC keyboard, 0 to 255: control codes act as
            // the key table says (13 Enter, 8 Backspace, 3 break, ...)
  Typed,    // a character typed whatever its code (redirected input, glyphs
            // of control codes arriving as text)
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  Insert,
  Delete,
  PageUp,
  PageDown,
  CtrlLeft,
  CtrlRight,
  CtrlHome,
  CtrlEnd,
  CtrlPageUp,
  CtrlPageDown,
  CtrlEnter,
  CtrlPrintScreen,
  CtrlBreak,
  ShiftTab,
  Function,          // F1 to F12, `value` is the number
  ModifiedFunction,  // Shift, Ctrl or Alt with a function key
  Alt,               // Alt with the character `value`
  CtrlTwo,           // the character 0 from the keyboard
  Other,             // anything else the terminal sent: ignored
};

struct Key {
  KeyCode code = KeyCode::Other;
  std::uint8_t value = 0;

  static constexpr Key ch(std::uint8_t c) { return {KeyCode::Char, c}; }
  static constexpr Key typed(std::uint8_t c) { return {KeyCode::Typed, c}; }
  static constexpr Key of(KeyCode k, std::uint8_t v = 0) { return {k, v}; }
  friend constexpr bool operator==(const Key&, const Key&) = default;
};
