// SPDX-License-Identifier: MIT
// The console calls of quelmar.exe, counted: the counting build of the
// program (bench/windows/CMakeLists.txt) compiles every source of windows/
// with this header forced in first, so each call below goes through a
// wrapper that makes the real call and, when QUELMAR_CONSOLE_TRACE names a
// file, appends one line for it (counted_console.cpp says which). The
// program is otherwise the same: the same sources, the same diff, the same
// calls in the same order. The benchmark reads the trace; quelmar.exe
// itself has no trace.
#pragma once

#include <windows.h>

namespace counted {

BOOL writeConsoleOutputW(HANDLE output, const CHAR_INFO* cells, COORD size, COORD from,
                         PSMALL_RECT region);
BOOL setConsoleCursorPosition(HANDLE output, COORD at);
BOOL setConsoleCursorInfo(HANDLE output, const CONSOLE_CURSOR_INFO* info);
BOOL writeConsoleW(HANDLE output, const VOID* text, DWORD length, LPDWORD written,
                   LPVOID reserved);
BOOL fillConsoleOutputCharacterW(HANDLE output, WCHAR c, DWORD length, COORD at, LPDWORD done);
BOOL fillConsoleOutputAttribute(HANDLE output, WORD attribute, DWORD length, COORD at,
                                LPDWORD done);
BOOL setConsoleTextAttribute(HANDLE output, WORD attribute);
DWORD waitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL all, DWORD milliseconds);
BOOL readConsoleInputW(HANDLE input, PINPUT_RECORD records, DWORD length, LPDWORD read);

}  // namespace counted

#define WriteConsoleOutputW counted::writeConsoleOutputW
#define SetConsoleCursorPosition counted::setConsoleCursorPosition
#define SetConsoleCursorInfo counted::setConsoleCursorInfo
#define WriteConsoleW counted::writeConsoleW
#define FillConsoleOutputCharacterW counted::fillConsoleOutputCharacterW
#define FillConsoleOutputAttribute counted::fillConsoleOutputAttribute
#define SetConsoleTextAttribute counted::setConsoleTextAttribute
#define WaitForMultipleObjects counted::waitForMultipleObjects
#define ReadConsoleInputW counted::readConsoleInputW
