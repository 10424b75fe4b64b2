// SPDX-License-Identifier: MIT
// Where the run goes after a menu's answer.
#pragma once

enum class Road {
  Onward,   // the pass goes on to its next question
  NewPass,  // a new creation pass, below what the screen shows
  Sheet,    // the character sheet
  Farewell  // the farewell, then the end
};
