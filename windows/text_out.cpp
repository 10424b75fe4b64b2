// SPDX-License-Identifier: MIT
#include "windows/text_out.h"

#include <algorithm>
#include <string>

namespace text_out {
namespace {

// Writes text whole, looping over partial writes, with the handle's kind choosing between UTF-16
// console output and raw bytes. The console has two paths: one converts the text in a single
// allocated string, the other piece by piece in a stack buffer. This size serves as both byte
// limit and buffer length, as UTF-8 never yields more UTF-16 units than it has bytes.
constexpr std::size_t kPieceBytes = 1024;

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

bool writeWide(HANDLE handle, const wchar_t* text, DWORD length) {
  while (length > 0) {
    DWORD written = 0;
    // A success that wrote nothing counts as failure, or the loop would never end.
    if (!WriteConsoleW(handle, text, length, &written, nullptr) || written == 0) return false;
    text += written;
    length -= written;
  }
  return true;
}

bool piecesToConsole(HANDLE handle, std::string_view utf8) {
  wchar_t wide[kPieceBytes];
  while (!utf8.empty()) {
    // At least one byte is taken, so malformed text made of continuation bytes cannot stall the
    // loop.
    const std::size_t take = std::max<std::size_t>(wholeCharacters(utf8, kPieceBytes), 1);
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(take), wide,
                                           static_cast<int>(kPieceBytes));
    if (length <= 0 || !writeWide(handle, wide, static_cast<DWORD>(length))) return false;
    utf8.remove_prefix(take);
  }
  return true;
}

}  // namespace

std::size_t wholeCharacters(std::string_view utf8, std::size_t most) {
  if (utf8.size() <= most) return utf8.size();
  // Steps back from the cut while it falls on a continuation byte. With `most` 4 and "abcé" (5
  // bytes), byte 4 is the second of "é", so the result is 3.
  std::size_t end = most;
  while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
  return end;
}

bool toFile(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
    if (!WriteFile(handle, bytes.data(), want, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

bool toConsole(HANDLE handle, std::string_view utf8) {
  // Converting zero bytes is an error for MultiByteToWideChar, so empty text succeeds here first.
  if (utf8.empty()) return true;
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (length <= 0) return false;
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return writeWide(handle, wide.data(), static_cast<DWORD>(length));
}

bool toHandle(HANDLE handle, std::string_view utf8) {
  return isConsole(handle) ? toConsole(handle, utf8) : toFile(handle, utf8);
}

bool toHandleWithoutMemory(HANDLE handle, std::string_view utf8) {
  return isConsole(handle) ? piecesToConsole(handle, utf8) : toFile(handle, utf8);
}

}  // namespace text_out
