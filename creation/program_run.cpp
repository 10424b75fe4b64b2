// SPDX-License-Identifier: MIT
#include "creation/program_run.h"

#include <new>

#include "creation/program_flow.h"

RunOutcome runProgram(Console& console) {
  RunOutcome outcome;
  try {
    ProgramFlow flow(console);
    flow.run();
    console.endProgram();
  } catch (const RunEnded& how) {
    outcome.ending = how;
  } catch (const std::bad_alloc&) {
    outcome.memoryRanOut = true;
  }
  return outcome;
}
