// SPDX-License-Identifier: MIT
// The run from the title to the farewell: creation passes on request, the
// sheet, and the menus that choose between them.
#pragma once

#include <string_view>

#include "console/console.h"
#include "creation/character_record.h"
#include "creation/road.h"

// The program's name and version, as the title, the farewell and
// `quelmar --version` show it.
inline constexpr std::string_view kVersionText = "Quelmar v1.4";

class ProgramFlow {
 public:
  explicit ProgramFlow(Console& console) : console_(console) {}

  // Returns after the farewell; the entry then ends the program.
  void run();

 private:
  void showTitle();
  // One pass up to its attribute levels: NewPass when it restarts, Onward.
  Road creationPass();
  Road levelMenu();
  Road finalMenu();
  void farewell();

  Console& console_;
  CharacterRecord record_;
};
