// SPDX-License-Identifier: MIT
// A standard input that is not a terminal: each byte stands for the key
// whose character it is. A carriage return ends the line; so does a line
// feed alone, and a carriage return followed by a line feed ends only one
// line, so files written on any system answer one question per line. Every
// byte is a whole key, so nothing waits for a deadline.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plain/key_reader.h"

class RedirectedInput final : public KeyReader {
 public:
  void feed(std::string_view bytes, std::int64_t nowMs) override;
  std::optional<Key> next(std::int64_t nowMs) override;
  std::optional<std::int64_t> deadline() const override { return std::nullopt; }
  void clear() override;

 private:
  std::optional<Key> decode(std::uint8_t byte);

  // Bytes fed and not yet decoded are those from pending_[taken_] on: a
  // file's bytes are decoded one key at a time, as they are asked for.
  std::string pending_;
  std::size_t taken_ = 0;
  bool afterCarriageReturn_ = false;
};
