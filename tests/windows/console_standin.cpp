// SPDX-License-Identifier: MIT
// The harness's own subject: a console program whose screen is known, so the
// Windows harness can check what it reads and types without the game.
//
// It draws the picture of tests/e2e/fixtures/selftest_colours.screen with
// the console API (each PC colour, a blinking row redrawn on a timer the way
// a console without a blink attribute must), leaves the cursor at row 7,
// column 5, and then names every key record it reads on row 10 as
// "VK=hh CH=hhhh CTRL=hhhh". Esc ends it, giving back the console's input
// mode, colour table, attribute and cursor as it found them; F12 makes it
// crash, as a program under test might.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

HANDLE out;

void put(SHORT row, SHORT column, const std::wstring& text, WORD attribute) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    CHAR_INFO cell{};
    cell.Char.UnicodeChar = text[i];
    cell.Attributes = attribute;
    SMALL_RECT where{static_cast<SHORT>(column + i), row, static_cast<SHORT>(column + i), row};
    WriteConsoleOutputW(out, &cell, COORD{1, 1}, COORD{0, 0}, &where);
  }
}

// The hidden phase keeps the characters and draws them in the background's
// colour, so that a blinking blank differs between its phases too.
void blinkRow(bool shown) {
  put(2, 0, L"Quelmar v1.4", shown ? 3 : 0);
  put(2, 13, L"Tobrel", shown ? 8 : 0);
}

}  // namespace

int wmain() {
  out = GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD inputMode = 0;
  GetConsoleMode(in, &inputMode);
  SetConsoleMode(in, ENABLE_EXTENDED_FLAGS);
  CONSOLE_SCREEN_BUFFER_INFOEX found{};
  found.cbSize = sizeof found;
  GetConsoleScreenBufferInfoEx(out, &found);
  CONSOLE_CURSOR_INFO cursorFound{};
  GetConsoleCursorInfo(out, &cursorFound);

  static const COLORREF kPc[16] = {
      RGB(0, 0, 0),       RGB(0, 0, 170),     RGB(0, 170, 0),     RGB(0, 170, 170),
      RGB(170, 0, 0),     RGB(170, 0, 170),   RGB(170, 85, 0),    RGB(170, 170, 170),
      RGB(85, 85, 85),    RGB(85, 85, 255),   RGB(85, 255, 85),   RGB(85, 255, 255),
      RGB(255, 85, 85),   RGB(255, 85, 255),  RGB(255, 255, 85),  RGB(255, 255, 255)};
  CONSOLE_SCREEN_BUFFER_INFOEX pc = found;
  for (int i = 0; i < 16; ++i) pc.ColorTable[i] = kPc[i];
  pc.srWindow.Right += 1;  // the call takes the window one cell too small
  pc.srWindow.Bottom += 1;
  SetConsoleScreenBufferInfoEx(out, &pc);

  const std::wstring digits = L"0123456789ABCDEF";
  for (SHORT i = 0; i < 16; ++i) {
    put(0, i, digits.substr(static_cast<std::size_t>(i), 1), static_cast<WORD>(i));
    put(1, i, digits.substr(static_cast<std::size_t>(i), 1), static_cast<WORD>(i));
  }
  put(3, 0, L"Dextérité", 9);
  put(3, 9, L" ", 9);
  SetConsoleCursorPosition(out, COORD{4, 6});
  CONSOLE_CURSOR_INFO shown{25, TRUE};
  SetConsoleCursorInfo(out, &shown);

  bool blinkShown = true;
  blinkRow(blinkShown);
  for (;;) {
    if (WaitForSingleObject(in, 267) == WAIT_TIMEOUT) {
      blinkShown = !blinkShown;
      blinkRow(blinkShown);
      continue;
    }
    INPUT_RECORD record{};
    DWORD got = 0;
    if (!ReadConsoleInputW(in, &record, 1, &got) || got == 0) break;
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    if (key.wVirtualKeyCode == VK_ESCAPE) break;
    if (key.wVirtualKeyCode == VK_F12) RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
    wchar_t text[64];
    std::swprintf(text, 64, L"VK=%02X CH=%04X CTRL=%04lX      ", key.wVirtualKeyCode,
                  static_cast<unsigned>(key.uChar.UnicodeChar), key.dwControlKeyState & 0x1FF);
    put(9, 0, text, 7);
    SetConsoleCursorPosition(out, COORD{4, 6});
  }
  found.srWindow.Right += 1;
  found.srWindow.Bottom += 1;
  SetConsoleScreenBufferInfoEx(out, &found);
  SetConsoleCursorInfo(out, &cursorFound);
  SetConsoleMode(in, inputMode);
  return 0;
}
