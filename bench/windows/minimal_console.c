/* SPDX-License-Identifier: MIT */
/* The yardstick for the Windows start-up time: a C program that draws the
   cells of Quelmar's first screen (the title in its colours, the warning
   line wrapped at the 80th column, the first question) in one
   WriteConsoleOutputW at the window's top left, puts the cursor after the
   question, and waits for a key as Quelmar waits for its first answer. */
#include <windows.h>

static const wchar_t *const kRows[5] = {
    L"Quelmar v1.4",
    L"Programe de Tobrel",
    L"!un attribut doit \u00eatre compris entre 2 et 18 pour \u00eatre pris en compte dans le to",
    L"tal",
    L"Dext\u00e9rit\u00e9 ",
};
static const WORD kColours[5] = {11, 8, 9, 9, 9};

int main(void) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info;
  CHAR_INFO cells[5][80];
  COORD size = {80, 5};
  COORD from = {0, 0};
  SMALL_RECT region;
  INPUT_RECORD record;
  DWORD read;
  int row, column;
  if (!GetConsoleScreenBufferInfo(out, &info)) return 1;
  for (row = 0; row < 5; ++row) {
    int ended = 0;
    for (column = 0; column < 80; ++column) {
      if (kRows[row][column] == 0) ended = 1;
      cells[row][column].Char.UnicodeChar = ended ? L' ' : kRows[row][column];
      cells[row][column].Attributes = kColours[row];
    }
  }
  region.Left = info.srWindow.Left;
  region.Top = info.srWindow.Top;
  region.Right = (SHORT)(info.srWindow.Left + 79);
  region.Bottom = (SHORT)(info.srWindow.Top + 4);
  WriteConsoleOutputW(out, &cells[0][0], size, from, &region);
  {
    COORD at;
    at.X = (SHORT)(info.srWindow.Left + 10);
    at.Y = (SHORT)(info.srWindow.Top + 4);
    SetConsoleCursorPosition(out, at);
  }
  for (;;) ReadConsoleInputW(GetStdHandle(STD_INPUT_HANDLE), &record, 1, &read);
}
