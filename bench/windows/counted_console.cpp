// SPDX-License-Identifier: MIT
// The wrappers of counted_console.h and their trace, one line a call:
//
//   write TOP LEFT BOTTOM RIGHT CCCC:AA ...   WriteConsoleOutputW: the region
//                                            (0-based, inclusive, in the
//                                            buffer) and its cells, row by row
//   cursor ROW COLUMN                        SetConsoleCursorPosition
//   cursor-info SIZE VISIBLE                 SetConsoleCursorInfo
//   text N                                   WriteConsoleW of N characters
//   fill-characters N ROW COLUMN WIDTH CCCC  FillConsoleOutputCharacterW: N
//   fill-attributes N ROW COLUMN WIDTH AA    cells from there, rows WIDTH
//                                            wide (the buffer's)
//   attribute HEX                            SetConsoleTextAttribute
//   wait                                     the key wait begins (the
//                                            program is idle; the trace is
//                                            flushed here)
//   woke timeout|N                           it ended: its timer ran out (a
//                                            blinking turn may follow), or
//                                            handle N (from 0) was signalled
//   read N                                   ReadConsoleInputW gave N records
#include "counted_console.h"

#include <cstdio>
#include <cstdlib>

#undef WriteConsoleOutputW
#undef SetConsoleCursorPosition
#undef SetConsoleCursorInfo
#undef WriteConsoleW
#undef FillConsoleOutputCharacterW
#undef FillConsoleOutputAttribute
#undef SetConsoleTextAttribute
#undef WaitForMultipleObjects
#undef ReadConsoleInputW

namespace counted {

namespace {

std::FILE* trace() {
  static std::FILE* file = [] {
    const char* path = std::getenv("QUELMAR_CONSOLE_TRACE");
    return path != nullptr && *path != '\0' ? std::fopen(path, "wb") : nullptr;
  }();
  return file;
}

int bufferWidth(HANDLE output) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  return GetConsoleScreenBufferInfo(output, &info) ? info.dwSize.X : 0;
}

}  // namespace

BOOL writeConsoleOutputW(HANDLE output, const CHAR_INFO* cells, COORD size, COORD from,
                         PSMALL_RECT region) {
  const SMALL_RECT asked = *region;
  const BOOL done = WriteConsoleOutputW(output, cells, size, from, region);
  if (std::FILE* file = trace()) {
    std::fprintf(file, "write %d %d %d %d", asked.Top, asked.Left, asked.Bottom, asked.Right);
    for (int row = 0; row <= asked.Bottom - asked.Top; ++row)
      for (int column = 0; column <= asked.Right - asked.Left; ++column) {
        const CHAR_INFO& cell = cells[(from.Y + row) * size.X + from.X + column];
        std::fprintf(file, " %04x:%02x", static_cast<unsigned>(cell.Char.UnicodeChar),
                     static_cast<unsigned>(cell.Attributes & 0xFF));
      }
    std::fputc('\n', file);
  }
  return done;
}

BOOL setConsoleCursorPosition(HANDLE output, COORD at) {
  if (std::FILE* file = trace()) std::fprintf(file, "cursor %d %d\n", at.Y, at.X);
  return SetConsoleCursorPosition(output, at);
}

BOOL setConsoleCursorInfo(HANDLE output, const CONSOLE_CURSOR_INFO* info) {
  if (std::FILE* file = trace())
    std::fprintf(file, "cursor-info %lu %d\n", info->dwSize, info->bVisible ? 1 : 0);
  return SetConsoleCursorInfo(output, info);
}

BOOL writeConsoleW(HANDLE output, const VOID* text, DWORD length, LPDWORD written,
                   LPVOID reserved) {
  if (std::FILE* file = trace()) std::fprintf(file, "text %lu\n", length);
  return WriteConsoleW(output, text, length, written, reserved);
}

BOOL fillConsoleOutputCharacterW(HANDLE output, WCHAR c, DWORD length, COORD at, LPDWORD done) {
  if (std::FILE* file = trace())
    std::fprintf(file, "fill-characters %lu %d %d %d %04x\n", length, at.Y, at.X,
                 bufferWidth(output), static_cast<unsigned>(c));
  return FillConsoleOutputCharacterW(output, c, length, at, done);
}

BOOL fillConsoleOutputAttribute(HANDLE output, WORD attribute, DWORD length, COORD at,
                                LPDWORD done) {
  if (std::FILE* file = trace())
    std::fprintf(file, "fill-attributes %lu %d %d %d %02x\n", length, at.Y, at.X,
                 bufferWidth(output), static_cast<unsigned>(attribute & 0xFF));
  return FillConsoleOutputAttribute(output, attribute, length, at, done);
}

BOOL setConsoleTextAttribute(HANDLE output, WORD attribute) {
  if (std::FILE* file = trace()) std::fprintf(file, "attribute %x\n", attribute);
  return SetConsoleTextAttribute(output, attribute);
}

DWORD waitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL all, DWORD milliseconds) {
  std::FILE* file = trace();
  if (file != nullptr) {
    std::fputs("wait\n", file);
    std::fflush(file);
  }
  const DWORD result = WaitForMultipleObjects(count, handles, all, milliseconds);
  if (file != nullptr) {
    if (result == WAIT_TIMEOUT)
      std::fputs("woke timeout\n", file);
    else
      std::fprintf(file, "woke %lu\n", result - WAIT_OBJECT_0);
  }
  return result;
}

BOOL readConsoleInputW(HANDLE input, PINPUT_RECORD records, DWORD length, LPDWORD read) {
  const BOOL done = ReadConsoleInputW(input, records, length, read);
  if (std::FILE* file = trace()) std::fprintf(file, "read %lu\n", done ? *read : 0);
  return done;
}

}  // namespace counted
