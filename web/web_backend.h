// SPDX-License-Identifier: MIT
// The console's backend in a web page: the renderer's bytes go to xterm.js,
// and the bytes xterm.js sends for the keys typed go to the key decoder, as
// with a real terminal of exactly 80 x 25 of the xterm family. Beside them
// the page gets the run as lines for screen readers, the line mode's own
// output: each row once final, the question's row up to its prompt before
// each wait; and the answer being typed after the prompt, with the cursor's
// place in it and the editing mode, for the page to let a screen reader
// review and follow it. Waiting for a key suspends the program and lets the browser
// run until a key comes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "console/backend.h"
#include "plain/key_wait.h"
#include "plain/line_output.h"
#include "vt/key_decoder.h"
#include "vt/renderer.h"

class WebBackend final : public Backend, private KeySource {
 public:
  WebBackend();

  void attach(Screen& screen) override;
  void present(Screen& screen) override;
  std::optional<Key> waitKey() override;
  std::optional<Key> readyKey() override;
  void discardTypeAhead() override;
  // The page is the keyboard and the screen: the abnormal end shows its
  // message and waits for a key, as on a terminal.
  bool interactive() const override { return true; }
  void pause() override;

  // A new run on the same page: keys typed between runs are dropped.
  void start();
  // The end of a run: the last screen stays, the cursor shown where the
  // output left it.
  void finish(Screen& screen);

 private:
  // The key waits' source: what the page took from xterm.js.
  std::int64_t nowMs() const override;
  std::optional<Key> ownKey() override;
  void takeReady() override {}
  void waitAndTake(int timeoutMs) override;
  void takeTyped();
  // Where the last question's prompt ended, the rows having scrolled since;
  // and what the screen shows from there, as the page was last given it.
  void noteQuestion(const Screen& screen);
  void showAnswer(const Screen& screen);

  Renderer output_;
  LineOutput lines_;
  KeyDecoder keys_;
  bool modesSent_ = false;
  int questionRow_ = 0;   // 0: no question yet
  int questionColumn_ = 1;
  std::uint64_t questionScrolls_ = 0;
  std::string answer_;
  bool legendShown_ = false;
};
