// SPDX-License-Identifier: MIT
// Text written whole to a standard handle: UTF-8 bytes to a file or a pipe
// as they are (the same bytes as on any system, line feeds included), and
// to the console as UTF-16 (WriteConsoleW), whatever its code page.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string_view>

namespace text_out {

bool toFile(HANDLE handle, std::string_view bytes);
bool toConsole(HANDLE handle, std::string_view utf8);
// To the console when the handle is one, otherwise to the file.
bool toHandle(HANDLE handle, std::string_view utf8);

// The same without taking memory, for the end after memory ran out: the
// text goes out in pieces of a buffer on the stack.
bool toHandleWithoutMemory(HANDLE handle, std::string_view utf8);

// The length of the longest start of `utf8`, at most `most` bytes, that
// ends between two characters: the pieces of a text written without memory.
std::size_t wholeCharacters(std::string_view utf8, std::size_t most);

}  // namespace text_out
