// SPDX-License-Identifier: MIT
#include "windows/console_keys.h"

#include <cstdint>

#include "console/cp437.h"

namespace {

constexpr DWORD kCtrl = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;
constexpr DWORD kAlt = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;

struct NamedKey {
  WORD virtualKey;
  Key alone;
  Key withCtrl;  // Other: the editor has no row for it
};

constexpr Key kOther = Key::of(KeyCode::Other);

// The keys without a character of their own, and Enter, Backspace, Tab and
// Esc, whose characters change with Ctrl.
constexpr NamedKey kNamedKeys[] = {
    {VK_RETURN, Key::ch(Control::Enter), Key::of(KeyCode::CtrlEnter)},
    {VK_BACK, Key::ch(Control::Backspace), Key::ch(Control::Backspace)},
    {VK_TAB, Key::ch(Control::Tab), kOther},
    {VK_ESCAPE, Key::ch(Control::Esc), kOther},
    {VK_LEFT, Key::of(KeyCode::Left), Key::of(KeyCode::CtrlLeft)},
    {VK_RIGHT, Key::of(KeyCode::Right), Key::of(KeyCode::CtrlRight)},
    {VK_UP, Key::of(KeyCode::Up), kOther},
    {VK_DOWN, Key::of(KeyCode::Down), kOther},
    {VK_HOME, Key::of(KeyCode::Home), Key::of(KeyCode::CtrlHome)},
    {VK_END, Key::of(KeyCode::End), Key::of(KeyCode::CtrlEnd)},
    {VK_PRIOR, Key::of(KeyCode::PageUp), Key::of(KeyCode::CtrlPageUp)},
    {VK_NEXT, Key::of(KeyCode::PageDown), Key::of(KeyCode::CtrlPageDown)},
    {VK_INSERT, Key::of(KeyCode::Insert), kOther},
    {VK_DELETE, Key::of(KeyCode::Delete), kOther},
    {VK_CANCEL, Key::of(KeyCode::CtrlBreak), Key::of(KeyCode::CtrlBreak)},
    {VK_PAUSE, kOther, Key::of(KeyCode::CtrlBreak)},
    {VK_SNAPSHOT, kOther, Key::of(KeyCode::CtrlPrintScreen)},
    {VK_CLEAR, kOther, kOther},  // the keypad's 5 with Num Lock off
};

// Keys that are only held with others, or switch a lock.
bool isModifierAlone(WORD vk) {
  switch (vk) {
    case VK_SHIFT: case VK_CONTROL: case VK_MENU: case VK_LSHIFT: case VK_RSHIFT:
    case VK_LCONTROL: case VK_RCONTROL: case VK_LMENU: case VK_RMENU: case VK_CAPITAL:
    case VK_NUMLOCK: case VK_SCROLL: case VK_LWIN: case VK_RWIN: case VK_APPS:
      return true;
    default:
      return false;
  }
}

// A character the player typed, as the editor takes it; nothing when the
// code page has no glyph for it.
std::optional<Key> typedCharacter(wchar_t c) {
  if (c >= 32 && c < 127) return Key::ch(static_cast<std::uint8_t>(c));
  const std::optional<std::uint8_t> code = cp437::fromCodePoint(static_cast<char32_t>(c));
  if (!code) return std::nullopt;
  if (*code < 32 || *code == 127) return Key::typed(*code);
  return Key::ch(*code);
}

std::optional<Key> keyOf(const KEY_EVENT_RECORD& record) {
  const WORD vk = record.wVirtualKeyCode;
  const wchar_t c = record.uChar.UnicodeChar;
  const DWORD state = record.dwControlKeyState;
  const bool ctrl = (state & kCtrl) != 0;
  const bool alt = (state & kAlt) != 0;
  const bool shift = (state & SHIFT_PRESSED) != 0;

  if (!record.bKeyDown) return std::nullopt;
  if (isModifierAlone(vk)) return std::nullopt;

  for (const NamedKey& named : kNamedKeys) {
    if (named.virtualKey != vk) continue;
    if (alt && !ctrl && vk == VK_BACK) return Key::of(KeyCode::Alt, 8);
    if (alt || (shift && vk != VK_TAB && vk != VK_RETURN && vk != VK_BACK)) return kOther;
    if (shift && vk == VK_TAB) return ctrl ? kOther : Key::of(KeyCode::ShiftTab);
    return ctrl ? named.withCtrl : named.alone;
  }
  if (vk >= VK_F1 && vk <= VK_F12) {
    const auto number = static_cast<std::uint8_t>(vk - VK_F1 + 1);
    return Key::of(ctrl || alt || shift ? KeyCode::ModifiedFunction : KeyCode::Function, number);
  }
  // Ctrl with 2 (or @) types the character 0, which the console gives as no
  // character at all.
  if (ctrl && !alt && c == 0 && vk == '2') return Key::of(KeyCode::CtrlTwo);
  if (c == 0) return kOther;
  if (ctrl && alt) return c >= 32 ? typedCharacter(c) : std::nullopt;  // AltGr
  if (alt) {
    if (c >= 32 && c < 127) return Key::of(KeyCode::Alt, static_cast<std::uint8_t>(c));
    const std::optional<Key> typed = typedCharacter(c);
    if (!typed) return std::nullopt;
    return Key::of(KeyCode::Alt, typed->value);
  }
  if (c < 32) return Key::ch(static_cast<std::uint8_t>(c));
  if (c == 127) return Key::ch(Control::Backspace);
  return typedCharacter(c);
}

// A key of the keypad's digits: VK_NUMPAD0-9 with Num Lock on, the grey
// keys' codes without the enhanced flag with it off.
bool isKeypadDigit(const KEY_EVENT_RECORD& record) {
  const WORD vk = record.wVirtualKeyCode;
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return true;
  if ((record.dwControlKeyState & ENHANCED_KEY) != 0) return false;
  switch (vk) {
    case VK_INSERT: case VK_END: case VK_DOWN: case VK_NEXT: case VK_LEFT: case VK_CLEAR:
    case VK_RIGHT: case VK_HOME: case VK_UP: case VK_PRIOR:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::optional<ConsoleKey> ConsoleKeys::of(const KEY_EVENT_RECORD& record) {
  const WORD vk = record.wVirtualKeyCode;
  if (!record.bKeyDown) {
    // Alt held while digits are typed on the keypad: the character they
    // make comes with Alt's release. Wine also gives Alt's release the
    // character of a key pressed with Alt, already taken as Alt with it.
    if (vk != VK_MENU) return std::nullopt;
    const bool madeOnTheKeypad = keypadDigitsWithAlt_;
    keypadDigitsWithAlt_ = false;
    if (!madeOnTheKeypad || record.uChar.UnicodeChar == 0) return std::nullopt;
    const std::optional<Key> key = typedCharacter(record.uChar.UnicodeChar);
    if (!key) return std::nullopt;
    return ConsoleKey{*key, 1};
  }
  if (isModifierAlone(vk)) return std::nullopt;
  const bool alt = (record.dwControlKeyState & kAlt) != 0;
  const bool ctrl = (record.dwControlKeyState & kCtrl) != 0;
  if (alt && !ctrl && isKeypadDigit(record)) {
    // A digit of a character's number: nothing yet.
    keypadDigitsWithAlt_ = true;
    return std::nullopt;
  }
  keypadDigitsWithAlt_ = false;
  const std::optional<Key> key = keyOf(record);
  if (!key) return std::nullopt;
  const int count = record.bKeyDown && record.wRepeatCount > 1 ? record.wRepeatCount : 1;
  return ConsoleKey{*key, count};
}

std::vector<Key> lineKeys(std::wstring_view line) {
  std::vector<Key> keys;
  bool afterCarriageReturn = false;
  for (const wchar_t c : line) {
    const bool afterCr = afterCarriageReturn;
    afterCarriageReturn = c == L'\r';
    if (c == L'\r' || (c == L'\n' && !afterCr)) {
      keys.push_back(Key::ch(Control::Enter));
    } else if (c == L'\n') {
      continue;
    } else if (c == L'\t') {
      keys.push_back(Key::ch(Control::Tab));
    } else if (c < 32 || c == 127) {
      keys.push_back(Key::typed('^'));
      keys.push_back(Key::typed(static_cast<std::uint8_t>(c ^ 0x40)));
    } else if (const std::optional<Key> key = typedCharacter(c)) {
      keys.push_back(*key);
    }
  }
  return keys;
}

void KeyQueue::feed(std::string_view bytes, std::int64_t) {
  for (const char byte : bytes) keys_.push_back(Key::typed(static_cast<std::uint8_t>(byte)));
}

std::optional<Key> KeyQueue::next(std::int64_t) {
  if (keys_.empty()) return std::nullopt;
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}
