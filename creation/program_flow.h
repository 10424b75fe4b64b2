// The run from the title to the farewell: creation passes on request, the
// sheet, and the menus that choose between them.
#pragma once

#include "console/console.h"
#include "creation/character_record.h"

class ProgramFlow {
 public:
  explicit ProgramFlow(Console& console) : console_(console) {}

  // Returns after the farewell; the entry then ends the program.
  void run();

  const CharacterRecord& record() const { return record_; }

 private:
  void showTitle();
  // One pass up to the level menu's answer. False when the pass restarts.
  bool creationPass();
  enum class Road { NewPass, Sheet, Farewell };
  Road levelMenu();
  Road finalMenu();
  void farewell();

  Console& console_;
  CharacterRecord record_;
};
