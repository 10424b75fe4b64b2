// SPDX-License-Identifier: MIT
// The memory the end of a run needs once the rest has run out: taken before
// anything else, given back at the first allocation that fails, so that the
// run can unwind, put the terminal back and say "Mémoire insuffisante".
#pragma once

namespace memory_reserve {

// Takes the reserve and from then on answers a failed allocation by giving
// it back and throwing std::bad_alloc. False when the reserve itself cannot
// be had: then the run cannot start.
bool take();

}  // namespace memory_reserve
