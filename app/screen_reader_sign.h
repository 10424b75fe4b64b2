// SPDX-License-Identifier: MIT
// Whether a screen reader is likely to be reading the terminal, told by a
// sign the start can see, for the note that names --lignes when the screen
// is drawn: the desktop's word that its accessibility is on
// (ACCESSIBILITY_ENABLED=1), the kernel's speakup loaded, or, on a desktop,
// Orca running for this user. The note names the sign, so that a wrong guess shows
// what made it.
#pragma once

#include <functional>
#include <string>

#include "console/cp437.h"

struct StartSigns {
  // getenv's answer for a name: nullptr when unset.
  std::function<const char*(const char*)> environment;
  // Whether a file or folder exists.
  std::function<bool(const char*)> exists;
  // Whether a process of this user runs the named program.
  std::function<bool(const char*)> running;
};

// The sign found, as the note names it; empty when there is none.
std::string screenReaderSign(const StartSigns& signs);

// The signs of this system: the environment, the file system, /proc.
StartSigns systemSigns();

// The note, one line, naming the sign, in the terminal's character set.
std::string screenReaderNote(const std::string& sign,
                             cp437::Charset charset = cp437::Charset::Utf8);
