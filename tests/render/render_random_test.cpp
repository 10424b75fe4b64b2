// SPDX-License-Identifier: MIT
// Random runs of console operations, with renders at random points: after
// every render the terminal shows exactly the model. Fixed seeds, so a
// failure names the seed and the operation that led to it.
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/line_editor.h"
#include "tests/render/render_rig.h"

namespace {

// Drives a Screen, its renderer and an emulated terminal through long random sequences and
// compares picture and model along the way. The test builds one RandomRun and one RenderRig per
// seed; step() changes the model or the terminal, and check() turns the rig's differences into
// test failures. Renders come at random, so several operations often pile up before one is drawn.
constexpr int kSequences = 300;
constexpr int kOperations = 160;

// Every choice comes from the one generator, so adding, removing or reordering a draw changes all
// that follows for a seed. The standard leaves the distribution's algorithm open, so a seed may
// give another run with another standard library.
class RandomRun {
 public:
  explicit RandomRun(unsigned seed) : rng_(seed) {}

  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool chance(int percent) { return pick(1, 100) <= percent; }

  std::uint8_t anyChar() {
    static const std::string common = "abcdefghijklmnopqrstuvwxyz ABCDEZ0123456789:;,.-!?'";
    if (chance(85)) return static_cast<std::uint8_t>(common[pick(0, common.size() - 1)]);
    // Half of the remaining 15% goes to each branch: about 7.5% high codes and 7.5% control codes.
    if (chance(50)) return static_cast<std::uint8_t>(pick(128, 255));  // é ê à and the rest
    return static_cast<std::uint8_t>(pick(0, 31));  // control codes show as glyphs
  }

  std::string anyText(int maxLength) {
    std::string text(static_cast<std::size_t>(pick(0, maxLength)), ' ');
    for (char& c : text) c = static_cast<char>(anyChar());
    return text;
  }

  PrintSeparator anySeparator() {
    switch (pick(0, 2)) {
      case 0: return PrintSeparator::Semicolon;
      case 1: return PrintSeparator::Comma;
      default: return PrintSeparator::LineEnd;
    }
  }

  Key anyEditKey() {
    static const Key keys[] = {
        Key::of(KeyCode::Left),     Key::of(KeyCode::Right),    Key::of(KeyCode::Home),
        Key::of(KeyCode::End),      Key::of(KeyCode::Insert),   Key::of(KeyCode::Delete),
        Key::of(KeyCode::CtrlLeft), Key::of(KeyCode::CtrlRight), Key::of(KeyCode::CtrlEnd),
        Key::ch(8),                 Key::ch(9),                 Key::ch(20),
    };
    if (chance(55)) {
      const std::uint8_t c = anyChar();
      // Control codes become 'q' here, so handle() gets them only from the table above (8, 9 and
      // 20); type() can still receive others through anyText().
      return Key::ch(c < 32 ? 'q' : c);
    }
    return keys[pick(0, static_cast<int>(std::size(keys)) - 1)];
  }

  // One operation on the model, or on the terminal; returns its name.
  std::string step(RenderRig& rig, bool mayResize) {
    Screen& s = rig.screen();
    const int op = pick(0, 99);
    if (op < 14) {
      s.writeChar(anyChar());
      return "writeChar";
    }
    if (op < 26) {
      // One time in ten the limit is 170 characters, enough to run past the end of even the
      // 100-column terminal's row.
      s.printText(anyText(chance(10) ? 170 : 30), anySeparator());
      return "printText";
    }
    if (op < 32) {
      const float value = static_cast<float>(pick(-2000, 2000)) / static_cast<float>(pick(1, 8));
      s.printNumber(value, anySeparator());
      return "printNumber";
    }
    if (op < 40) {
      const int n = chance(70) ? 1 : pick(2, 30);
      for (int i = 0; i < n; ++i) s.newLine();
      return "newLine x" + std::to_string(n);
    }
    if (op < 50) {
      s.setColor(pick(0, kHighestColor));
      return "setColor";
    }
    if (op < 60) {
      s.locate(pick(1, s.legendShown() ? kWindowRows : kScreenRows), pick(1, kScreenColumns));
      return "locate";
    }
    if (op < 63) {
      // Unlike locate above, this may enter the last row while the legend is shown, or leave the
      // cursor in the pending-wrap column.
      s.moveCursor(pick(1, kScreenRows), pick(1, kPendingWrapColumn));
      return "moveCursor";
    }
    if (op < 66) {
      s.clearScreen();
      return "clearScreen";
    }
    if (op < 68) {
      s.toggleLegend();
      return "toggleLegend";
    }
    if (op < 74) {
      s.setCursorShape(static_cast<CursorShape>(pick(0, 2)));
      return "setCursorShape";
    }
    if (op < 76) {
      s.beep();
      return "beep";
    }
    if (op < 94) {
      // A typed line: the editor owns the screen until its line ends.
      if (s.row() == kScreenRows && s.legendShown()) s.locate(kWindowRows, 1);
      LineEditor editor(s);
      const int keys = pick(1, 40);
      for (int i = 0; i < keys; ++i) {
        // The key is drawn even when text is typed instead, so it uses up random numbers either
        // way.
        const Key k = anyEditKey();
        if (chance(20)) {
          editor.type(anyText(16));
        } else {
          editor.handle(k);
        }
        // The model must take over the editor's shape before a render, since the check compares
        // cursor shapes too.
        s.setCursorShape(editor.cursorShape());
        if (chance(40)) {
          rig.render();
          // The returned name carries no verdict; the caller learns of this failure through
          // HasFailure().
          if (!check(rig, "typing")) return "typing";
        }
      }
      return "typed line";
    }
    // With resizing off, 94 to 96 fall through to forget, which then gets 6% instead of 3%.
    if (op < 97 && mayResize) {
      static const TerminalSize sizes[] = {{25, 80}, {24, 80}, {20, 60}, {30, 100}, {26, 79}};
      rig.resize(sizes[pick(0, static_cast<int>(std::size(sizes)) - 1)]);
      return "resize";
    }
    rig.forget();
    return "forget";
  }

  bool check(RenderRig& rig, const std::string& what) {
    const auto faults = rig.faults();
    if (faults.empty()) return true;
    ADD_FAILURE() << "after " << what << ":" << describe(faults);
    return false;
  }

 private:
  std::mt19937 rng_;
};

TEST(RenderRandom, TerminalShowsTheModelAfterEveryRender) {
  static const TerminalSize sizes[] = {{25, 80}, {25, 80}, {24, 80}, {20, 60}, {30, 100}};
  for (unsigned seed = 1; seed <= kSequences; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomRun run(seed);
    // The size repeats every 5 seeds, the colours every 7 and resizing every 3, so any 105 seeds
    // in a row cover every combination. Seed 21 runs at 25 by 80 without colours and may resize.
    const TerminalSize size = sizes[seed % std::size(sizes)];
    const bool colors = seed % 7 != 0;
    const bool mayResize = seed % 3 == 0;
    RenderRig rig(size, colors);
    bool ok = true;
    for (int i = 0; i < kOperations && ok; ++i) {
      const std::string what = run.step(rig, mayResize);
      if (HasFailure()) return;
      if (run.chance(30)) {
        rig.render();
        ok = run.check(rig, what + " (operation " + std::to_string(i) + ")");
      }
    }
    // Operations since the last random render have not been compared yet, so each sequence ends
    // with a render of its own.
    rig.render();
    if (!run.check(rig, "the last operation")) return;
  }
}

}  // namespace
