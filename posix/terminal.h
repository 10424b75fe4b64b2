// SPDX-License-Identifier: MIT
// The real console: standard input and output. On a terminal the keyboard
// is read in raw mode (keys typed ahead are kept) and the screen is drawn
// with escape codes at the top left of the terminal; a redirected input is
// read byte by byte; an output that is not a terminal gets a plain
// transcript instead. A terminal that cannot place its cursor (TERM dumb,
// empty or unset) gets plain lines as the run goes, and its keyboard is read
// a line at a time with the terminal's own echo and erase. The run's mode
// (vt/run_mode.h), decided at the start, picks one KeyReader and one
// ScreenOutput; the rest of the backend reads, waits and writes the same way
// for all.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <termios.h>

#include "console/backend.h"
#include "plain/key_reader.h"
#include "plain/key_wait.h"
#include "plain/screen_output.h"
#include "posix/line_keys.h"
#include "vt/run_mode.h"

class Terminal final : public Backend, private KeySource {
 public:
  explicit Terminal(const StartOptions& options = {});
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  void attach(Screen& screen) override;
  void present(Screen& screen) override;
  std::optional<Key> waitKey() override;
  std::optional<Key> readyKey() override;
  // In the line mode, one key without echo: the terminal leaves its line
  // mode for it, then takes it back.
  std::optional<Key> waitAnyKey() override;
  void discardTypeAhead() override;
  bool interactive() const override { return mode_.interactive; }
  // The screen is drawn with escape codes (not written as lines).
  bool drawsScreen() const { return mode_.output == RunMode::Output::Escapes; }
  // The character set the terminal shows, found in the locale.
  cp437::Charset charset() const { return mode_.charset; }
  void pause() override;

  // The end of the run: the last screen stays, the cursor stands where the
  // output left it, and the terminal is put back as it was found.
  void finish(Screen& screen);

  // The errno of the output write that failed, 0 while none has.
  int writeError() const { return writeError_; }

 private:
  // The key waits' source: standard input, and the signals' flags.
  std::int64_t nowMs() const override;
  // The time of the last wake: a deadline is only ever passed while the
  // wait sleeps, so it is never missed, and the thousands of keys of a
  // block read from a file cost no clock reading each.
  std::int64_t keysTimeMs() const override { return lastWakeMs_; }
  std::optional<Key> ownKey() override;
  bool ended() const override { return inputEnded_; }
  void takeReady() override { waitAndTake(0); }
  void waitAndTake(int timeoutMs) override;

  void takeEarlyKeys(bool typedAsLines);
  bool readInput(int timeoutMs);
  void takeAnswers();
  void waitForTheForeground(int timeoutMs);
  void readLateAnswers();
  void write(const std::string& bytes);
  // The flags a handler left: the end asked, the break key, a redraw.
  std::optional<Key> handlerWork();
  bool redrawIfAsked();
  TerminalSize querySize() const;

  RunMode mode_;
  bool inputEnded_ = false;
  // SIGINTs taken and not yet handed out as break keys, one per key wait.
  int breaksLeft_ = 0;
  bool finishing_ = false;
  int writeError_ = 0;
  // When the last wait for input returned, on the clock the readers keep.
  std::int64_t lastWakeMs_ = 0;
  termios saved_{};
  termios changed_{};  // the modes the program set, when it found some
  bool haveModes_ = false;
  // Built as a pair from the mode: the renderer where escape codes are
  // drawn, LineScreen with LineKeys in line mode, otherwise the transcript;
  // the key decoder for a keyboard in raw mode, RedirectedInput for a file
  // or pipe.
  std::unique_ptr<ScreenOutput> output_;
  std::unique_ptr<KeyReader> reader_;
  LineKeys* lineKeys_ = nullptr;  // reader_, when it reads lines
  Screen* lastScreen_ = nullptr;
  // The player's colours as the terminal reports them. Whether its answers
  // are still awaited is the key reader's to know (awaitingReplies()).
  palette::PlayerColours playerColours_;
  // The device attributes' answer has come and the PC colours were set, or
  // it came too late to set them.
  bool answersTaken_ = false;
};
