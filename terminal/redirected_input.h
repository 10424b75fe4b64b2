// A standard input that is not a terminal: each byte stands for the key
// whose character it is. A carriage return ends the line; so does a line
// feed alone, and a carriage return followed by a line feed ends only one
// line, so files written on any system answer one question per line.
#pragma once

#include <cstdint>
#include <optional>

#include "console/keys.h"

class RedirectedInput {
 public:
  std::optional<Key> decode(std::uint8_t byte);

 private:
  bool afterCarriageReturn_ = false;
};
