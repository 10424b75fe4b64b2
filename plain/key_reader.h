// SPDX-License-Identifier: MIT
// What turns the bytes read from standard input into keys: the key decoder
// for a terminal in raw mode, RedirectedInput for a file or a pipe, LineKeys
// for a terminal read a line at a time. A reader keeps no clock and does not
// read: the terminal backend reads, waits and feeds it what came with the
// time it came, then asks it for keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"

class KeyReader {
 public:
  virtual ~KeyReader() = default;

  // Bytes just read, at nowMs in milliseconds on a monotonic clock.
  virtual void feed(std::string_view bytes, std::int64_t nowMs) = 0;

  // The next complete key, if any. A key still unfinished at its deadline
  // is settled by the first call at or after it.
  virtual std::optional<Key> next(std::int64_t nowMs) = 0;

  // When an unfinished key must be settled, if one is waiting: the backend
  // waits for more bytes no longer than that.
  virtual std::optional<std::int64_t> deadline() const = 0;

  // Drops everything fed and not yet taken.
  virtual void clear() = 0;

  // The screen was just written, before a wait for keys: a reader whose
  // terminal echoes the typed line notes where the echo will go.
  virtual void screenShown() {}

  // Answers to the program's questions to the terminal: only a reader of a
  // terminal in raw mode takes them (see key_decoder.h).
  virtual void expectReplies() {}
  virtual bool awaitingReplies() const { return false; }
  virtual std::vector<std::string> takeReplies() { return {}; }
};
