// SPDX-License-Identifier: MIT
// Hostile input, made from a seed: answer lines that move a run on through
// its questions, escape sequences well-formed or not, control bytes, long
// lines, UTF-8 good and bad. Shared by the unit tests, which run the whole
// flow on it through the key readers, and the end-to-end tests, which send
// it to the program.
#pragma once

#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

namespace hostile {

inline int pick(std::mt19937& rng, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(rng);
}

inline std::string randomBytes(std::mt19937& rng, int count, int low, int high) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += static_cast<char>(pick(rng, low, high));
  return bytes;
}

inline std::string randomParameters(std::mt19937& rng) {
  std::string params;
  if (pick(rng, 0, 5) == 0) params += "<=>?"[pick(rng, 0, 3)];
  const int count = pick(rng, 0, 5);
  for (int i = 0; i < count; ++i) {
    if (i > 0) params += pick(rng, 0, 6) == 0 ? ':' : ';';
    switch (pick(rng, 0, 3)) {
      case 0: params += std::to_string(pick(rng, 0, 9)); break;
      case 1: params += std::to_string(pick(rng, 0, 300)); break;
      case 2: params += std::string(static_cast<std::size_t>(pick(rng, 10, 40)), '9'); break;
      default: break;  // an empty parameter
    }
  }
  return params;
}

// One escape sequence, a well-formed key or anything that starts like one.
inline std::string escapeSequence(std::mt19937& rng) {
  static const char* const kKeys[] = {
      "\x1b[A",    "\x1b[B",     "\x1b[C",    "\x1b[D",   "\x1b[H",    "\x1b[F",
      "\x1b[1;5C", "\x1b[1;5D",  "\x1b[1;3A", "\x1b[2~",  "\x1b[3~",   "\x1b[5~",
      "\x1b[6~",   "\x1b[5;5~",  "\x1bOP",    "\x1bOQ",   "\x1b[15~",  "\x1b[24~",
      "\x1b[1;2P", "\x1b[[A",    "\x1b[Z",    "\x1b[13;5u", "\x1b[27;5;13~",
      "\x1b[200~", "\x1b[201~",  "\x1bOM",    "\x1bOa",   "\x1b[11^",  "\x1b[1;1R",
      "\x1b[12;40R"};
  switch (pick(rng, 0, 9)) {
    case 0: return "\x1b";
    case 1: return "\x1b\x1b";
    case 2:
      return std::string("\x1b[") + randomParameters(rng) +
             static_cast<char>(pick(rng, 0, 3) == 0 ? pick(rng, 0x20, 0x2f) : pick(rng, 0x40, 0x7e));
    case 3: return std::string("\x1b[") + randomParameters(rng);  // never finished
    case 4: return std::string("\x1bO") + static_cast<char>(pick(rng, 0x20, 0x7e));
    case 5: return std::string("\x1b[[") + static_cast<char>(pick(rng, 0x20, 0x7e));
    case 6: return std::string("\x1b") + static_cast<char>(pick(rng, 0, 255));
    case 7: {
      std::string text = std::string("\x1b") + "]P_X^"[pick(rng, 0, 4)];
      text += randomBytes(rng, pick(rng, 0, 300), 0x20, 0x7e);
      const int close = pick(rng, 0, 3);
      if (close == 0) text += '\a';
      if (close == 1) text += "\x1b\\";
      return text;
    }
    case 8: return std::string("\x1b\x1b") + kKeys[pick(rng, 0, static_cast<int>(std::size(kKeys)) - 1)];
    default: return kKeys[pick(rng, 0, static_cast<int>(std::size(kKeys)) - 1)];
  }
}

// Bytes of every kind: answer lines that move the run on through its
// questions, escape sequences, control bytes, long lines, UTF-8 good and bad.
inline std::string input(std::mt19937& rng, int chunks) {
  static const char* const kText[] = {"é", "ê", "à", "€", "\u2500", "\xc3", "\xc3\x28",
                                      "\xe2\x82", "\xff", "\xfe\xff", "\xf0\x9f\x98\x80",
                                      "\xed\xa0\x80", "\xc0\xaf"};
  static const char* const kLineEnds[] = {"\r", "\n", "\r\n", "\n\r"};
  std::string bytes;
  for (int i = 0; i < chunks; ++i) {
    switch (pick(rng, 0, 9)) {
      case 0:
      case 1: {
        const int n = pick(rng, -5, 30);
        bytes += (pick(rng, 0, 4) == 0 ? std::to_string(n) + "." + std::to_string(pick(rng, 0, 99))
                                       : std::to_string(n)) +
                 kLineEnds[pick(rng, 0, 3)];
        break;
      }
      case 2:
      case 3: bytes += escapeSequence(rng); break;
      case 4: bytes += randomBytes(rng, pick(rng, 1, 40), 0, 255); break;
      case 5: bytes += randomBytes(rng, pick(rng, 1, 4), 0, 31); break;
      case 6:
        bytes += std::string(static_cast<std::size_t>(pick(rng, 60, 400)),
                             "9 a-E.,+"[pick(rng, 0, 7)]);
        break;
      case 7: bytes += kText[pick(rng, 0, static_cast<int>(std::size(kText)) - 1)]; break;
      case 8: bytes += randomBytes(rng, pick(rng, 1, 12), 0x20, 0x7e); break;
      default: bytes += "\x14\t\b\x7f\x12\x1a\x0b\x0e\x05"[pick(rng, 0, 8)]; break;
    }
  }
  return bytes;
}

inline std::string printable(std::string_view bytes, std::size_t most = 300) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size() && i < most; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b >= 0x20 && b < 0x7f && b != '\\') {
      text += static_cast<char>(b);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      text += hex;
    }
  }
  if (bytes.size() > most) text += "...";
  return text;
}

}  // namespace hostile
