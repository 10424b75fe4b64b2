// SPDX-License-Identifier: MIT
// The entry of the web page: runs the flow on the page's console, as the
// terminal program does on its terminal. Every way a run ends comes back
// here as RunEnded; the last screen stays on the page until the player asks
// for a new run.
#include <memory>
#include <new>
#include <string_view>

#include "console/console.h"
#include "console/run_end.h"
#include "creation/program_run.h"
#include "web/page_bridge.h"
#include "web/web_backend.h"

namespace {

void runOnce(WebBackend& backend) {
  backend.start();
  std::unique_ptr<Console> console;
  try {
    console = std::make_unique<Console>(backend);
  } catch (const std::bad_alloc&) {
    page::write(kOutOfMemoryReport);
    page::writeLines(kOutOfMemoryLines, {});
    page::runEnded();
    return;
  }
  // However the run ended, the page keeps what it shows.
  runProgram(*console);
  backend.finish(console->screen());
}

}  // namespace

int main() {
  WebBackend backend;
  for (;;) {
    runOnce(backend);
    page::waitNewRun();
  }
}
