// SPDX-License-Identifier: MIT
// The IBM PC character set (code page 437) that every text of the console is
// made of. One byte is one character is one screen cell; the terminal is fed
// each byte's glyph in its own character set (UTF-8, or a single-byte set),
// control codes included, so no byte of a text can ever act on the terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cp437 {

// The character set a terminal reads and types in, by its locale: UTF-8,
// or one of the two single-byte sets of French-speaking Europe.
enum class Charset : std::uint8_t {
  Utf8,
  Latin1,  // ISO-8859-1
  Latin9,  // ISO-8859-15: Latin-1 with the euro sign and the French œ, Ÿ
};

// The set named by a locale's codeset (nl_langinfo(CODESET)): ISO-8859-1 and
// ISO-8859-15 by name, UTF-8 for every other one, the C locale's
// ANSI_X3.4-1968 included (terminals are UTF-8 nearly everywhere).
Charset charsetNamed(std::string_view codeset);

// The glyph of one code as UTF-8 (1 to 3 bytes).
std::string_view glyph(std::uint8_t code);

// The glyph of one code in a set: in a single-byte set the one byte of the
// same character, or, for a glyph the set lacks, of its nearest letter (the
// Greek and other letters of the code page) or "?".
std::string_view glyph(std::uint8_t code, Charset charset);

// The code of a byte typed in a single-byte set, if the code page has the
// character (é, 0xE9 in Latin-1, is code 130).
std::optional<std::uint8_t> fromByte(unsigned char byte, Charset charset);

// The code whose glyph is the Unicode scalar value, if the set has one.
std::optional<std::uint8_t> fromCodePoint(char32_t cp);

// What stands for a character the code page lacks.
inline constexpr std::uint8_t kLacking = '?';

// Program texts are written in UTF-8 in the sources; this turns one into
// code-page bytes. Characters the set lacks become kLacking; `missing`, when
// given, counts them (a byte that is no UTF-8 counts as one).
std::string fromUtf8(std::string_view utf8, std::size_t* missing = nullptr);

// The UTF-8 form of a code-page text.
std::string toUtf8(std::string_view text);

// A code-page text in a set.
std::string toText(std::string_view text, Charset charset);

}  // namespace cp437
