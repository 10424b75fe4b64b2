// SPDX-License-Identifier: MIT
// Reading one number from a typed line: decimal with blanks allowed inside,
// E and D exponents, the &H / &O / & forms and the ! # % & type suffixes.
#pragma once

#include <string_view>

enum class ReadMessage {
  None,          // rejected without a message of its own
  Overflow,      // "Dépassement de capacité"
  TypeMismatch,  // "Types incompatibles"
};

struct NumberReading {
  bool accepted = false;
  float value = 0.0f;                     // meaningful when accepted
  ReadMessage message = ReadMessage::None;  // meaningful when rejected
};

// `line` holds code-page characters as typed (at most 255 of them).
NumberReading readNumber(std::string_view line);
