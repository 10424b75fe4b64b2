// SPDX-License-Identifier: MIT
// What the arguments ask of the run, whichever system it runs on.
#pragma once

struct StartOptions {
  // The accessible line mode: plain lines on any terminal, escape codes or not.
  bool lines = false;
  // The terminal's own palette and cursor colour are kept (--couleurs-du-terminal).
  bool terminalColours = false;
};
