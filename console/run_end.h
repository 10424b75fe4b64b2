// The one way a run ends: farewell, break key, end of input and fatal
// report all throw RunEnded, which unwinds to the program entry; the entry
// restores the terminal and exits with status 0.
#pragma once

struct RunEnded {};
