// SPDX-License-Identifier: MIT
// The Windows console: standard input and output. On the console the screen
// is drawn as cells (WriteConsoleOutputW, only the rectangles that changed)
// at the window's top left, and the keys are read as key records; with
// --lignes the run goes out as plain lines (WriteConsoleW) and whole lines
// are read with the console's own echo and editing; an output that is not
// the console gets the transcript, an input that is not it is read byte by
// byte, as on any system. The run's choice (run_choice.h), made at the start,
// picks them; the one key-wait loop (plain/key_wait.h) reads for all.
// Blinking cells are drawn on the key wait's timer, half the time blank.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "console/backend.h"
#include "plain/key_reader.h"
#include "plain/key_wait.h"
#include "plain/line_screen.h"
#include "plain/screen_output.h"
#include "windows/console_keys.h"
#include "windows/run_choice.h"
#include "windows/screen_cells.h"

class ConsoleBackend final : public Backend, private KeySource {
 public:
  ConsoleBackend(const ConsoleRun& run, HANDLE input, HANDLE output);

  void attach(Screen& screen) override;
  void present(Screen& screen) override;
  std::optional<Key> waitKey() override;
  std::optional<Key> readyKey() override;
  // In the line mode, one key without echo: the console leaves its line
  // editing for it, then takes it back.
  std::optional<Key> waitAnyKey() override;
  void discardTypeAhead() override;
  bool interactive() const override { return run_.interactive; }
  void pause() override;

  // The end of the run: the last screen stays, the cursor where it left it.
  void finish(Screen& screen);
  // Whether the run's own end already waited for a key (the abnormal end's).
  bool keyWaited() const { return keyWaited_; }
  // The last wait, in a console that closes with the program.
  void holdWindow();
  // The Win32 error of the output write that failed, 0 while none has.
  DWORD writeError() const { return writeError_; }

  // What the cell writes cost, for the benchmark: calls and cells.
  struct Counts {
    std::uint64_t writeCalls = 0;
    std::uint64_t cellsWritten = 0;
  };
  const Counts& counts() const { return counts_; }

 private:
  std::int64_t nowMs() const override;
  std::optional<Key> ownKey() override;
  bool ended() const override { return inputEnded_; }
  void takeReady() override { waitAndTake(0); }
  void waitAndTake(int timeoutMs) override;

  void waitRecords(int timeoutMs);
  void waitLine(int timeoutMs);
  void waitBytes(int timeoutMs);
  // Waits for the input or the handlers' wake up to timeoutMs, turning the
  // blinking phase meanwhile. True when the input is ready.
  bool waitInput(int timeoutMs);
  void takeRecords();
  void blinkTurn();
  void draw(const Screen& screen);
  void forgetCells();
  void writeBytes(const std::string& bytes);
  void noteFailedWrite();
  bool blinkShown() const;

  ConsoleRun run_;
  HANDLE input_;
  HANDLE output_;
  bool inputIsPipe_ = false;
  bool inputEnded_ = false;
  bool finishing_ = false;
  bool keyWaited_ = false;
  bool resized_ = false;
  DWORD writeError_ = 0;
  std::int64_t startMs_ = 0;
  // Cells: what the console shows, and where.
  COORD origin_{0, 0};
  ConsoleGrid shown_{};
  bool cursorKnown_ = false;
  CONSOLE_CURSOR_INFO cursorShown_{};
  COORD cursorAt_{0, 0};
  bool blinkShownDrawn_ = true;
  const Screen* lastScreen_ = nullptr;
  // The transcript or the lines, where the screen is not drawn as cells.
  std::unique_ptr<ScreenOutput> plain_;
  LineScreen* lines_ = nullptr;
  // The keys: the queue for records and lines, or the redirected input.
  std::unique_ptr<KeyReader> reader_;
  KeyQueue* queue_ = nullptr;
  ConsoleKeys recordKeys_;  // the key records, one after the other
  bool oneKey_ = false;  // the line mode reads one key record meanwhile
  Counts counts_;
};
