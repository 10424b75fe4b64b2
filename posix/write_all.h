// SPDX-License-Identifier: MIT
// The one loop that writes a whole buffer to a file descriptor: through
// interrupted and short writes and an output that is not ready yet. The
// program, its signal handlers, the benchmark and the tests all write with
// it; each decides for itself what a failed write means.
#pragma once

#include <cstddef>
#include <string_view>

// Writes all of `bytes`. Returns 0 once they are all written, or the errno
// of the write that failed (then some of them may have been written); a
// write that takes no byte of a non-empty rest fails with EIO.
// Async-signal-safe, and leaves errno as it found it.
int writeAll(int fd, std::string_view bytes);
