// SPDX-License-Identifier: MIT
// The one loop that waits for a key, for the terminal and for the web page:
// the source looks first at what must come before any key (a signal's end
// or break key), then the reader is asked, then the source waits for more
// input no longer than the reader's deadline and feeds it, and so on.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "console/keys.h"
#include "plain/key_reader.h"

// Whether a wait for a key blocks until one comes or the input ends, or
// only takes a key already there.
enum class Wait { Block, Poll };

// Where the bytes come from, and the clock they are read by.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // Milliseconds on a monotonic clock.
  virtual std::int64_t nowMs() const = 0;
  // The time the reader settles its keys at: now, unless the source says.
  virtual std::int64_t keysTimeMs() const { return nowMs(); }
  // A key of the source's own (the break key a signal brought), looked at
  // before the reader's keys on every turn; it may also throw the end a
  // signal asked, or feed what is there without waiting.
  virtual std::optional<Key> ownKey() { return std::nullopt; }
  // Whether the input has ended: then a wait finds nothing more.
  virtual bool ended() const { return false; }
  // Feeds what is there without waiting, in a poll.
  virtual void takeReady() = 0;
  // Waits up to `timeoutMs` (-1: as long as it takes) and feeds what came.
  virtual void waitAndTake(int timeoutMs) = 0;
};

inline std::optional<Key> nextKey(KeyReader& reader, KeySource& source, Wait wait) {
  for (;;) {
    if (auto key = source.ownKey()) return key;
    if (auto key = reader.next(source.keysTimeMs())) return key;
    if (source.ended()) return std::nullopt;
    if (wait == Wait::Poll) {
      source.takeReady();
      return reader.next(source.keysTimeMs());
    }
    int timeout = -1;
    if (auto deadline = reader.deadline())
      timeout = static_cast<int>(std::max<std::int64_t>(*deadline - source.nowMs(), 0));
    source.waitAndTake(timeout);
  }
}
