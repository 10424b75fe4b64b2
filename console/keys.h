// SPDX-License-Identifier: MIT
// One key press as the line editor sees it, whatever its source: the
// terminal's bytes decoded, or a redirected standard input read byte by byte.
#pragma once

#include <cstdint>

// The control codes 0 to 31, as the PC keyboard types them: Ctrl with a
// letter gives its place in the alphabet, and a few keys of their own give
// the code of a Ctrl letter (Backspace is Ctrl+H, Tab Ctrl+I, Enter Ctrl+M,
// Esc Ctrl+[). The line editor's key table says what each one does.
enum class Control : std::uint8_t {
  CtrlAt = 0,
  CtrlA,
  CtrlB,
  CtrlC,      // the break key
  CtrlD,
  CtrlE,
  CtrlF,
  CtrlG,
  Backspace,  // Ctrl+H
  Tab,        // Ctrl+I
  CtrlJ,
  CtrlK,
  CtrlL,
  Enter,      // Ctrl+M
  CtrlN,
  CtrlO,
  CtrlP,
  CtrlQ,
  CtrlR,
  CtrlS,
  CtrlT,
  CtrlU,
  CtrlV,
  CtrlW,
  CtrlX,
  CtrlY,
  CtrlZ,
  Esc,               // Ctrl+[
  CtrlBackslash,     // Ctrl and the backslash
  CtrlRightBracket,  // Ctrl+]
  CtrlCaret,         // Ctrl+^
  CtrlUnderscore,    // Ctrl+_
};

enum class KeyCode : std::uint8_t {
  Char,     // a character of the PC keyboard, 0 to 255: a control code acts
            // as the key table says for its `Control`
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
  static constexpr Key ch(Control c) { return {KeyCode::Char, static_cast<std::uint8_t>(c)}; }
  static constexpr Key typed(std::uint8_t c) { return {KeyCode::Typed, c}; }
  static constexpr Key of(KeyCode k, std::uint8_t v = 0) { return {k, v}; }
  friend constexpr bool operator==(const Key&, const Key&) = default;
};
