// SPDX-License-Identifier: MIT
// The one way a run ends: farewell, break key, end of input and fatal
// report all throw RunEnded, which unwinds to the program entry, and so do
// the backend's own ends: a signal that asked the run to end, and an output
// that takes no more writes. The entry puts the terminal back and exits:
// status 0, or by the signal, or as a failed write calls for.
#pragma once

struct RunEnded {
  int signal = 0;      // the signal that asked for the end, 0 for none
  int writeError = 0;  // the errno of the output write that failed, 0 for none
};
