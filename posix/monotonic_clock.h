// SPDX-License-Identifier: MIT
// The one clock of the terminal side: milliseconds on the monotonic clock,
// read with clock_gettime, which is async-signal-safe, so that the signal
// handlers, the output's stall limits and the key waits' deadlines all
// count on it alike.
#pragma once

#include <cstdint>
#include <ctime>

inline std::int64_t monotonicMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
