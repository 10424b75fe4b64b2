// The IBM PC character set (code page 437) that every text of the console is
// made of. One byte is one character is one screen cell; the terminal is fed
// the UTF-8 form of each byte's glyph, control codes included, so no byte of
// a text can ever act on the terminal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cp437 {

// The glyph of one code as UTF-8 (1 to 3 bytes).
std::string_view glyph(std::uint8_t code);

// The code whose glyph is the Unicode scalar value, if the set has one.
std::optional<std::uint8_t> fromCodePoint(char32_t cp);

// Program texts are written in UTF-8 in the sources; this turns one into
// code-page bytes. Characters the set lacks become '?'.
std::string fromUtf8(std::string_view utf8);

// The UTF-8 form of a code-page text.
std::string toUtf8(std::string_view text);

}  // namespace cp437
