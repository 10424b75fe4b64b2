// SPDX-License-Identifier: MIT
// What a failed write of standard output is called in the one line the
// program gives on standard error. The C library's own texts are English
// unless a French locale is set up, and the program sets up none: it names
// the failures a write can meet itself, in French like every other text.
#pragma once

#include <string>

// "plus de place sur le périphérique" for ENOSPC; an error with no name of
// its own is given by its number.
std::string writeFailureText(int error);
