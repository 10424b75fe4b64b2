// SPDX-License-Identifier: MIT
// The program's writes to its standard output, made so that no end can be
// blocked by an output that takes nothing (a frozen terminal, a stalled
// link): a terminal or pipe is written through a descriptor of its own that
// does not block, the main path's waits wake on the signals, and once an end
// is asked a wait gives up when the output has taken nothing for a while.
// The update being written is known to the handlers, which finish the
// sequence it was cut in before their own codes.
#pragma once

#include <cstddef>
#include <string_view>

namespace output_channel {

// How long an output may take nothing before an end gives up on it: once
// the run is asked to end, and once it is asked again (or a handler writes).
inline constexpr int kStallMs = 1000;
inline constexpr int kAskedAgainStallMs = 100;
inline constexpr int kHandlerStallMs = 250;

// Writes go to `fd` from now on (standard output, at the start).
void open(int fd);

// The main path's write of a whole update. Waits as long as the output
// needs while the run goes on; once an end is asked, gives up when the
// output has taken nothing for kStallMs (kAskedAgainStallMs once asked
// again). Returns 0 once all is written, ETIMEDOUT when it gave up, or the
// errno of the write that failed (EIO for a write that took nothing).
int write(std::string_view bytes);

// A write for the handlers and the end: gives up once the output has taken
// nothing for `stallMs` (counted from a stall the main path met already).
// First the rest of the sequence an update was cut in, if one was. True when
// every byte went. Async-signal-safe.
bool writeBounded(std::string_view bytes, int stallMs);

// Whether the output took nothing the last time it was written to.
bool stalled();

// How many bytes the output has taken so far (modulo the size's range): a
// handler tells by it whether an end still makes progress.
std::size_t taken();

}  // namespace output_channel
