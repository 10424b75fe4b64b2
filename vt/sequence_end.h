// SPDX-License-Identifier: MIT
// Where the escape sequence or character that a place in the program's
// output falls in ends. An end that cuts an update short writes the rest of
// the sequence being written before its own codes, so that the terminal
// reads them as codes and not as the tail of a cut sequence. Pure, and
// async-signal-safe: the signal handlers use it.
#pragma once

#include <cstddef>
#include <string_view>

// The offset in `bytes` at which whatever `at` falls in is complete: `at`
// itself when a new sequence or character starts there, bytes.size() when
// the one cut is not finished within the bytes. Knows ESC sequences, control
// sequences (ESC [), strings (ESC P, ESC ], ESC X, ESC ^, ESC _, ended by
// ST or BEL) and UTF-8 characters.
std::size_t sequenceEnd(std::string_view bytes, std::size_t at);
