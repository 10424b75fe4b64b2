// SPDX-License-Identifier: MIT
// The numbers inside the escape codes the renderer writes: ESC [ n X with
// n in decimal, left out where the terminal's default of 1 gives the same.
#pragma once

#include <string>

namespace escape_codes {

inline int digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

inline void appendNumber(std::string& out, int n) {
  if (n >= 100) out += static_cast<char>('0' + n / 100);
  if (n >= 10) out += static_cast<char>('0' + n / 10 % 10);
  out += static_cast<char>('0' + n % 10);
}

// ESC [ n X, with n left out when it is 1.
inline int csiCost(int n) { return 3 + (n == 1 ? 0 : digits(n)); }
inline void appendCsi(std::string& out, int n, char final) {
  out += "\x1b[";
  if (n != 1) appendNumber(out, n);
  out += final;
}

}  // namespace escape_codes
