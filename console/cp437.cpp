// SPDX-License-Identifier: MIT
#include "console/cp437.h"

#include <array>
#include <unordered_map>
#include <utility>

namespace cp437 {
namespace {

// Glyph of each code, as the PC's text mode draws it. Code 0 draws nothing.
constexpr std::array<char32_t, 256> kGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Three bytes are enough because kGlyphs holds nothing above 0xFFFF. For é, 0xE9, the second
// branch gives 0xC3 0xA9.
std::string encode(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    // The full block 0x2588 splits into 2, 0x16 and 0x08, giving 0xE2 0x96 0x88.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// The characters where ISO-8859-15 differs from ISO-8859-1: byte, then the
// character it stands for in -15.
constexpr std::pair<unsigned char, char32_t> kLatin9[] = {
    {0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
    {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178},
};

// The character a byte stands for in a single-byte set; 0 for none (the C0
// and C1 controls).
char32_t characterOf(unsigned char byte, Charset charset) {
  // 0 can mean "none" because no byte that passes this test stands for character 0.
  if (byte < 0x20 || (byte >= 0x7F && byte < 0xA0)) return 0;
  if (charset == Charset::Latin9) {
    // The eight differing bytes must be looked up first. The rest fall through to the plain
    // return, since ISO-8859-1 bytes equal the first 256 Unicode values.
    for (const auto& [b, cp] : kLatin9)
      if (b == byte) return cp;
  }
  return byte;
}

// The letters of the code page that neither single-byte set has, as the
// nearest Latin letter.
constexpr std::pair<char32_t, char> kNearestLetters[] = {
    {0x03B1, 'a'}, {0x0393, 'G'}, {0x03C0, 'p'}, {0x03A3, 'S'}, {0x03C3, 's'},
    {0x03C4, 't'}, {0x03A6, 'F'}, {0x0398, 'O'}, {0x03A9, 'O'}, {0x03B4, 'd'},
    {0x03C6, 'f'}, {0x03B5, 'e'}, {0x0192, 'f'}, {0x20A7, 'P'}, {0x207F, 'n'},
};

// Inverts characterOf by trying each byte, so both directions follow the same rules. An exact
// match comes before the nearest letter: ½, 0xBD, is its own byte in Latin-1, but in Latin-9 that
// byte is œ and the result is "?".
char singleByte(char32_t cp, Charset charset) {
  for (int b = 0x20; b <= 0xFF; ++b) {
    if (characterOf(static_cast<unsigned char>(b), charset) == cp) return static_cast<char>(b);
  }
  for (const auto& [from, letter] : kNearestLetters)
    if (from == cp) return letter;
  return '?';
}

// Everything is computed once from kGlyphs, so the forward tables and the reverse map cannot
// disagree. The glyph functions return views into these strings, which therefore must not change
// after construction.
struct Tables {
  std::array<std::string, 256> utf8;
  std::array<std::string, 256> latin1;
  std::array<std::string, 256> latin9;
  std::unordered_map<char32_t, std::uint8_t> codes;
  Tables() {
    for (int i = 0; i < 256; ++i) {
      utf8[i] = encode(kGlyphs[i]);
      latin1[i] = std::string(1, singleByte(kGlyphs[i], Charset::Latin1));
      latin9[i] = std::string(1, singleByte(kGlyphs[i], Charset::Latin9));
    }
    // Printable ASCII and the high half map back; the control glyphs too, so
    // that a typed glyph finds its code. Code 0 and 32 share the blank: the
    // blank wins.
    for (int i = 255; i >= 1; --i) {
      // Assignment overwrites, so the lowest code that shares a glyph stays. The loop must stop at
      // 1: at 0 it would replace 32, and every space in a text would become code 0.
      codes[kGlyphs[i]] = static_cast<std::uint8_t>(i);
    }
  }
};

// Built on first use, so a call made during another file's static initialization still finds the
// tables ready.
const Tables& tables() {
  static const Tables t;
  return t;
}

}  // namespace

std::string_view glyph(std::uint8_t code) { return tables().utf8[code]; }

std::string_view glyph(std::uint8_t code, Charset charset) {
  switch (charset) {
    case Charset::Latin1: return tables().latin1[code];
    case Charset::Latin9: return tables().latin9[code];
    case Charset::Utf8: break;
  }
  return tables().utf8[code];
}

// The comparison is exact, case included: "iso-8859-1" gives UTF-8.
Charset charsetNamed(std::string_view codeset) {
  if (codeset == "ISO-8859-1") return Charset::Latin1;
  if (codeset == "ISO-8859-15") return Charset::Latin9;
  return Charset::Utf8;
}

std::optional<std::uint8_t> fromByte(unsigned char byte, Charset charset) {
  // Goes through Unicode, because the same byte can mean different characters in the two sets. In
  // Latin-9, 0xA4 is the euro sign, which kGlyphs lacks, so the result is empty.
  const char32_t cp = characterOf(byte, charset);
  if (cp == 0) return std::nullopt;
  return fromCodePoint(cp);
}

std::optional<std::uint8_t> fromCodePoint(char32_t cp) {
  const auto& codes = tables().codes;
  auto it = codes.find(cp);
  // Code point 0 ends here too, as no glyph has that value.
  if (it == codes.end()) return std::nullopt;
  return it->second;
}

// The lead byte gives the length of a sequence, and each sequence adds exactly one byte to the
// result, so its size is the number of cells the text takes.
std::string fromUtf8(std::string_view utf8, std::size_t* missing) {
  std::size_t lacked = 0;
  std::string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    // Where char is signed, bytes from 0x80 up would be negative and pass the ASCII test below
    // without this cast.
    auto b = static_cast<unsigned char>(utf8[i]);
    char32_t cp = 0;
    std::size_t len = 1;
    if (b < 0x80) {
      cp = b;
    } else if ((b & 0xE0) == 0xC0) {
      // The mask leaves the payload bits of the lead byte. For é, 0xC3 0xA9, that is 3; the loop
      // below then makes (3 << 6) | 0x29 = 0xE9, which is code 130.
      cp = b & 0x1F;
      len = 2;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F;
      len = 3;
    } else if ((b & 0xF8) == 0xF0) {
      // No glyph lies this high, but decoding the whole sequence makes an emoji one "?" instead of
      // four.
      cp = b & 0x07;
      len = 4;
    } else {
      // A stray continuation byte or an invalid lead byte costs one "?", and reading resumes at
      // the very next byte.
      out += static_cast<char>(kLacking);
      ++lacked;
      ++i;
      continue;
    }
    // A sequence cut off by the end of the text would make the loop below read past it. Whatever
    // is left becomes a single "?".
    if (i + len > utf8.size()) {
      out += static_cast<char>(kLacking);
      ++lacked;
      break;
    }
    for (std::size_t k = 1; k < len; ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    i += len;
    auto code = fromCodePoint(cp);
    out += static_cast<char>(code ? *code : kLacking);
    // Tests the lookup and not the character written, so a real "?" in the text, code 63, isn't
    // counted as missing.
    if (!code) ++lacked;
  }
  // Added and not assigned, so a caller can keep one running total over many texts, as Console
  // does.
  if (missing != nullptr) *missing += lacked;
  return out;
}

std::string toUtf8(std::string_view text) { return toText(text, Charset::Utf8); }

std::string toText(std::string_view text, Charset charset) {
  std::string out;
  // Code 0 comes out as a blank and the other control codes as their glyphs or substitutes. The
  // result has one byte per character in a single-byte set, up to three in UTF-8.
  for (char c : text) out += glyph(static_cast<std::uint8_t>(c), charset);
  return out;
}

}  // namespace cp437
