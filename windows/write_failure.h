// SPDX-License-Identifier: MIT
// What a failed write of standard output is called in the one line the
// program gives on standard error: Windows' own texts are in the language
// of its installation, the program's are French, so it names the failures a
// write can meet itself.
#pragma once

#include <windows.h>

#include <string>

// "plus de place sur le disque" for ERROR_DISK_FULL; an error with no name
// of its own is given by its number.
std::string writeFailureText(DWORD error);
