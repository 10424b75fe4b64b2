// SPDX-License-Identifier: MIT
#include "plain/redirected_input.h"

namespace {
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;
// A byte 0 cannot be typed as itself; it gives the character 254.
constexpr std::uint8_t kZeroByteChar = 254;
}  // namespace

// Defined first and inline: it runs once for every byte of the input.
inline std::optional<Key> RedirectedInput::decode(std::uint8_t byte) {
  const bool afterCr = afterCarriageReturn_;
  afterCarriageReturn_ = byte == kCarriageReturn;
  if (byte == kLineFeed) {
    if (afterCr) return std::nullopt;
    return Key::ch(kCarriageReturn);
  }
  if (byte == 0) return Key::typed(kZeroByteChar);
  if (byte >= 32) return Key::typed(byte);  // 253 included: a file types it
  return Key::ch(byte);
}

void RedirectedInput::feed(std::string_view bytes, std::int64_t) {
  if (taken_ == pending_.size()) {
    pending_.clear();
    taken_ = 0;
  }
  pending_.append(bytes);
}

std::optional<Key> RedirectedInput::next(std::int64_t) {
  while (taken_ < pending_.size()) {
    if (auto key = decode(static_cast<std::uint8_t>(pending_[taken_++]))) return key;
  }
  return std::nullopt;
}

void RedirectedInput::clear() {
  pending_.clear();
  taken_ = 0;
  afterCarriageReturn_ = false;
}
