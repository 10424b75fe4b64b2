#include "terminal/redirected_input.h"

namespace {
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;
// A byte 0 cannot be typed as itself; it gives the character 254.
constexpr std::uint8_t kZeroByteChar = 254;
}  // namespace

std::optional<Key> RedirectedInput::decode(std::uint8_t byte) {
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
