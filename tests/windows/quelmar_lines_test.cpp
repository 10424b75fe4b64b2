// SPDX-License-Identifier: MIT
// The line mode in a wine console (--lignes, for screen readers): plain
// lines written to the console and whole lines read with the console's own
// echo and editing, a whole pass to the farewell, and the console given
// back after it.
#include <string>

#include <gtest/gtest.h>

#include "creation/program_flow.h"
#include "quelmar_play.h"
#include "wine_console.h"

namespace e2e::windows {
namespace {

// The console's own line input: processed (1), a line at a time (2),
// echoed (4): the input mode bits of the Windows console.
constexpr unsigned long kLineInput = 0x1 | 0x2 | 0x4;

TEST(QuelmarWindowsLines, APassInPlainLinesToTheFarewell) {
  WineConsole quelmar({quelmarExe().string(), "--lignes"});
  ASSERT_TRUE(quelmar.waitForQuestion("Dextérité "));
  const unsigned long mode = std::stoul(quelmar.lastDump().fact("input-mode"), nullptr, 16);
  EXPECT_EQ(mode & kLineInput, kLineInput) << "not the console's line input";
  ASSERT_TRUE(play(quelmar, toFinalMenu(kTens, "2", "1") +
                                Answers{{std::string(kFinalQuestion), "1"}}));
  EXPECT_EQ(quelmar.waitForExit(), 0u);
  const std::optional<ConsoleDump> left = quelmar.after();
  ASSERT_TRUE(left);
  const PaneSnapshot screen = left->snapshot();
  EXPECT_TRUE(screen.contains("Merci d'avoir utilisé " + std::string(kVersionText)))
      << screen.dump();
  EXPECT_TRUE(quelmar.givenBack());
}

}  // namespace
}  // namespace e2e::windows
