// SPDX-License-Identifier: MIT
// Fuzz target for the key decoder: whatever bytes a terminal sends, cut into
// reads at any places and read at any times. The decoder must never crash,
// never make up more keys than it was given bytes, hand out only keys the
// line editor knows, always settle what it holds once its deadline has
// passed, and not let the places where the reads were cut change the keys
// as long as every next() came before the deadline.
//
// Input layout: byte 0 is a seed for the cuts and times, its low bits also
// what the decoder is set to (bit 0: the program awaits the terminal's
// answers; bits 1-2: the character set, UTF-8, Latin-1 or Latin-9); the
// rest are the terminal's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "console/keys.h"
#include "vt/key_decoder.h"

namespace {

std::string_view gInput;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "key_decoder_fuzz: %s\nbytes (%zu):", what, gInput.size());
  for (unsigned char c : gInput) std::fprintf(stderr, " %02X", c);
  std::fprintf(stderr, "\n");
  std::abort();
}

// A small deterministic generator, so a crash file replays the same cuts.
struct Rng {
  std::uint32_t state;
  std::uint32_t next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  std::uint32_t below(std::uint32_t n) { return next() % n; }
};

void checkKey(const Key& k) {
  switch (k.code) {
    case KeyCode::Char:
      // 0 arrives as CtrlTwo and 127 as Backspace (8).
      if (k.value == 0 || k.value == 127) fail("Char key with value 0 or 127");
      break;
    case KeyCode::Typed:
      // Only glyphs of control codes are sent as Typed.
      if (!((k.value >= 1 && k.value <= 31) || k.value == 127)) fail("Typed key outside 1-31, 127");
      break;
    case KeyCode::Function:
    case KeyCode::ModifiedFunction:
      if (k.value < 1 || k.value > 12) fail("function key number outside 1-12");
      break;
    case KeyCode::Alt:
      if (k.value == 0) fail("Alt key with value 0");
      break;
    case KeyCode::Up: case KeyCode::Down: case KeyCode::Left: case KeyCode::Right:
    case KeyCode::Home: case KeyCode::End: case KeyCode::Insert: case KeyCode::Delete:
    case KeyCode::PageUp: case KeyCode::PageDown: case KeyCode::CtrlLeft:
    case KeyCode::CtrlRight: case KeyCode::CtrlHome: case KeyCode::CtrlEnd:
    case KeyCode::CtrlPageUp: case KeyCode::CtrlPageDown: case KeyCode::CtrlEnter:
    case KeyCode::CtrlPrintScreen: case KeyCode::CtrlBreak: case KeyCode::ShiftTab:
    case KeyCode::CtrlTwo: case KeyCode::Other:
      if (k.value != 0) fail("key without a value carries one");
      break;
    default:
      fail("key code outside the enum");
  }
}

// Takes every key the decoder gives at `now`, checking each.
void drain(KeyDecoder& d, std::int64_t now, std::vector<Key>& out) {
  while (const std::optional<Key> k = d.next(now)) {
    checkKey(*k);
    out.push_back(*k);
  }
}

// Settles and takes everything left: a read long after every deadline must
// leave nothing pending.
void finish(KeyDecoder& d, std::int64_t& now, std::vector<Key>& out) {
  // An answer waits for its bound; anything else the Esc wait.
  const std::int64_t wait = d.inAnswer() ? KeyDecoder::kAnswerBoundMs : KeyDecoder::kEscTimeoutMs;
  if (const auto dl = d.deadline()) {
    if (*dl > now + wait) fail("deadline further off than the Esc wait or the answer's bound");
  }
  now += wait + 1;
  drain(d, now, out);
  if (d.hasPending()) fail("something stays pending after its deadline");
  if (d.deadline()) fail("a deadline stays after everything was settled");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  gInput = std::string_view(reinterpret_cast<const char*>(data), size);
  const std::string_view bytes = gInput.substr(1);
  const std::uint32_t seed = 0x9E3779B9u ^ (static_cast<std::uint32_t>(data[0]) * 0x01000193u) ^
                             static_cast<std::uint32_t>(size);

  const bool awaiting = (data[0] & 1) != 0;
  const cp437::Charset charset = (data[0] & 6) == 2   ? cp437::Charset::Latin1
                                 : (data[0] & 6) == 4 ? cp437::Charset::Latin9
                                                      : cp437::Charset::Utf8;
  auto decoder = [&] {
    KeyDecoder d;
    d.setCharset(charset);
    if (awaiting) d.expectReplies();
    return d;
  };

  // One read holding everything, settled at the end.
  KeyDecoder whole = decoder();
  std::vector<Key> wholeKeys;
  std::int64_t wholeNow = 1000;
  whole.feed(bytes, wholeNow);
  drain(whole, wholeNow, wholeKeys);
  finish(whole, wholeNow, wholeKeys);

  // The same bytes in many reads, each next() before the deadline: a
  // sequence cut between reads is put back together, so the keys are the
  // same.
  {
    Rng rng{seed | 1u};
    KeyDecoder split = decoder();
    std::vector<Key> keys;
    std::int64_t now = 1000;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
      const std::size_t n = 1 + rng.below(static_cast<std::uint32_t>(
                                     std::min<std::size_t>(bytes.size() - pos, 24)));
      // A late read does not settle anything by itself; an answer's parts
      // come within its bound, counted from its start.
      if (!split.inAnswer()) now += rng.below(200);
      split.feed(bytes.substr(pos, n), now);
      pos += n;
      if (const auto dl = split.deadline()) {
        if (split.inAnswer() ? *dl <= now || *dl > now + KeyDecoder::kAnswerBoundMs
                             : *dl != now + KeyDecoder::kEscTimeoutMs)
          fail("deadline not the Esc wait or the answer's bound after the read");
        drain(split, now + static_cast<std::int64_t>(rng.below(KeyDecoder::kEscTimeoutMs)), keys);
        if (!split.hasPending()) fail("an unfinished sequence is not pending");
      } else {
        drain(split, now, keys);
        if (split.hasPending()) fail("keys left after they were all taken");
      }
    }
    finish(split, now, keys);
    if (keys != wholeKeys) fail("cutting the reads changed the keys");
  }

  // Reads at any times, next() sometimes past the deadline, sometimes a
  // clear(): only the invariants hold there.
  {
    Rng rng{seed * 2654435761u | 1u};
    KeyDecoder d = decoder();
    std::vector<Key> keys;
    std::int64_t now = 0;
    std::size_t pos = 0;
    std::size_t fedSinceClear = 0;
    std::size_t keysSinceClear = 0;
    while (pos < bytes.size()) {
      const std::size_t n = 1 + rng.below(static_cast<std::uint32_t>(
                                     std::min<std::size_t>(bytes.size() - pos, 16)));
      d.feed(bytes.substr(pos, n), now);
      pos += n;
      fedSinceClear += n;
      const std::uint32_t action = rng.below(16);
      const std::size_t before = keys.size();
      if (action == 0) {
        // An answer being read outlives clear().
        const bool inAnswer = d.inAnswer();
        d.clear();
        if (!inAnswer && d.hasPending()) fail("pending after clear()");
        if (!inAnswer && d.deadline()) fail("a deadline after clear()");
        if (const auto k = d.next(now + 1000)) {
          if (!inAnswer) fail("a key after clear()");
          checkKey(*k);
        }
        d.takeReplies();
        fedSinceClear = 0;
        keysSinceClear = 0;
      } else {
        for (std::uint32_t k = rng.below(4); k > 0; --k) {
          now += rng.below(2 * KeyDecoder::kEscTimeoutMs);
          drain(d, now, keys);
        }
      }
      keysSinceClear += keys.size() - before;
      if (keysSinceClear > fedSinceClear) fail("more keys than bytes");
      now += rng.below(3 * KeyDecoder::kEscTimeoutMs);
    }
    const std::size_t before = keys.size();
    finish(d, now, keys);
    keysSinceClear += keys.size() - before;
    if (keysSinceClear > fedSinceClear) fail("more keys than bytes");
  }

  if (wholeKeys.size() > bytes.size()) fail("more keys than bytes");
  return 0;
}
