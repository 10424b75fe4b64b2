// SPDX-License-Identifier: MIT
#include "windows/console_backend.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "console/run_end.h"
#include "plain/redirected_input.h"
#include "plain/transcript.h"
#include "windows/console_events.h"
#include "windows/console_state.h"
#include "windows/text_out.h"

namespace {

constexpr int kAbortPauseMs = 300;
constexpr DWORD kRecordsAtOnce = 64;
constexpr DWORD kLineChars = 512;
// A pipe cannot be waited on: it is looked at this often while it is empty.
constexpr int kPipeLookMs = 20;
// The cursor's two shapes as the share of its cell it fills: an underline
// in overwrite mode, the lower half in insert mode.
constexpr DWORD kUnderlineSize = 15;
constexpr DWORD kLowerHalfSize = 50;

CONSOLE_CURSOR_INFO cursorFor(CursorShape shape) {
  switch (shape) {
    case CursorShape::Underline:
      return {kUnderlineSize, TRUE};
    case CursorShape::LowerHalf:
      return {kLowerHalfSize, TRUE};
    case CursorShape::Hidden:
      break;
  }
  return {kUnderlineSize, FALSE};
}

}  // namespace

ConsoleBackend::ConsoleBackend(const ConsoleRun& run, HANDLE input, HANDLE output)
    : run_(run), input_(input), output_(output) {
  startMs_ = nowMs();
  switch (run_.screen) {
    case ConsoleRun::Screen::Cells:
      origin_ = console_state::changeForCells(run_.pcPalette);
      forgetCells();
      break;
    case ConsoleRun::Screen::Lines: {
      auto lines = std::make_unique<LineScreen>();
      lines_ = lines.get();
      plain_ = std::move(lines);
      break;
    }
    case ConsoleRun::Screen::Transcript:
      plain_ = std::make_unique<Transcript>();
      break;
  }
  if (run_.keys == ConsoleRun::Keys::Redirected) {
    reader_ = std::make_unique<RedirectedInput>();
    inputIsPipe_ = GetFileType(input_) == FILE_TYPE_PIPE;
  } else {
    auto queue = std::make_unique<KeyQueue>();
    queue_ = queue.get();
    reader_ = std::move(queue);
    console_state::changeInput(run_.keys);
    if (run_.keys == ConsoleRun::Keys::Lines) console_events::cutLinesRead();
  }
}

std::int64_t ConsoleBackend::nowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool ConsoleBackend::blinkShown() const { return ((nowMs() - startMs_) / kBlinkPhaseMs) % 2 == 0; }

void ConsoleBackend::attach(Screen& screen) {
  lastScreen_ = &screen;
  if (plain_) plain_->attach(screen);
}

// What the console shows is not known (the start, a new size): every cell
// is written again, and the window around the screen blanked.
void ConsoleBackend::forgetCells() {
  for (ConsoleRow& row : shown_)
    for (CHAR_INFO& cell : row) {
      cell.Char.UnicodeChar = 0xFFFF;
      cell.Attributes = 0xFFFF;
    }
  cursorKnown_ = false;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(output_, &info)) return;
  const SMALL_RECT& w = info.srWindow;
  for (SHORT row = w.Top; row <= w.Bottom; ++row) {
    DWORD done = 0;
    const COORD from{w.Left, row};
    const DWORD cells = static_cast<DWORD>(w.Right - w.Left + 1);
    FillConsoleOutputCharacterW(output_, L' ', cells, from, &done);
    FillConsoleOutputAttribute(output_, kStartColor, cells, from, &done);
  }
}

void ConsoleBackend::noteFailedWrite() {
  writeError_ = GetLastError();
  if (writeError_ == 0) writeError_ = ERROR_WRITE_FAULT;
  if (!finishing_) throw RunEnded{.writeError = static_cast<int>(writeError_)};
}

void ConsoleBackend::draw(const Screen& screen) {
  if (writeError_ != 0) return;
  const bool shownPhase = blinkShown();
  const ConsoleGrid wanted = consoleGrid(screen, {run_.colours, shownPhase});
  blinkShownDrawn_ = shownPhase;
  const std::vector<CellRect> rects = changedRects(shown_, wanted);
  const CONSOLE_CURSOR_INFO cursor = cursorFor(screen.cursorShape());
  // The cursor is hidden while cells are written under it.
  const bool hideFirst = !rects.empty() && cursorKnown_ && cursorShown_.bVisible;
  if (hideFirst) {
    CONSOLE_CURSOR_INFO hidden = cursorShown_;
    hidden.bVisible = FALSE;
    SetConsoleCursorInfo(output_, &hidden);
    cursorShown_ = hidden;
  }
  for (const CellRect& r : rects) {
    SMALL_RECT region{static_cast<SHORT>(origin_.X + r.left), static_cast<SHORT>(origin_.Y + r.top),
                      static_cast<SHORT>(origin_.X + r.right),
                      static_cast<SHORT>(origin_.Y + r.bottom)};
    ++counts_.writeCalls;
    counts_.cellsWritten += static_cast<std::uint64_t>((r.bottom - r.top + 1) * (r.right - r.left + 1));
    if (!WriteConsoleOutputW(output_, &wanted[0][0], {kScreenColumns, kScreenRows},
                             {static_cast<SHORT>(r.left), static_cast<SHORT>(r.top)}, &region)) {
      noteFailedWrite();
      return;
    }
  }
  shown_ = wanted;
  const int column = std::min(screen.column(), kScreenColumns);
  const COORD at{static_cast<SHORT>(origin_.X + column - 1),
                 static_cast<SHORT>(origin_.Y + screen.row() - 1)};
  if (cursor.bVisible && (!cursorKnown_ || at.X != cursorAt_.X || at.Y != cursorAt_.Y)) {
    SetConsoleCursorPosition(output_, at);
    cursorAt_ = at;
  }
  if (!cursorKnown_ || cursor.bVisible != cursorShown_.bVisible ||
      (cursor.bVisible && cursor.dwSize != cursorShown_.dwSize)) {
    SetConsoleCursorInfo(output_, &cursor);
    cursorShown_ = cursor;
  }
  cursorKnown_ = true;
}

// The console's own beep: a BEL written to it.
void ConsoleBackend::present(Screen& screen) {
  lastScreen_ = &screen;
  if (plain_) {
    writeBytes(plain_->render(screen));
    if (lines_ != nullptr && run_.keys == ConsoleRun::Keys::Lines) lines_->waitsForLine(false);
    return;
  }
  if (resized_) {
    resized_ = false;
    origin_ = console_state::refit();
    forgetCells();
  }
  const int beeps = screen.takeBeeps();
  draw(screen);
  if (beeps > 0 && writeError_ == 0) {
    DWORD written = 0;
    WriteConsoleW(output_, L"\a", 1, &written, nullptr);
  }
}

void ConsoleBackend::writeBytes(const std::string& bytes) {
  if (bytes.empty() || writeError_ != 0) return;
  const bool ok = run_.screen == ConsoleRun::Screen::Lines ? text_out::toConsole(output_, bytes)
                                                           : text_out::toFile(output_, bytes);
  if (!ok) noteFailedWrite();
}

// The blinking cells, drawn in the other phase.
void ConsoleBackend::blinkTurn() {
  if (lastScreen_ == nullptr || plain_ || blinkShown() == blinkShownDrawn_) return;
  draw(*lastScreen_);
}

std::optional<Key> ConsoleBackend::ownKey() {
  if (const DWORD event = console_events::endRequested())
    throw RunEnded{.signal = static_cast<int>(event)};
  if (console_events::takeBreak()) return Key::of(KeyCode::CtrlBreak);
  if (resized_ && lastScreen_ != nullptr && !plain_) {
    resized_ = false;
    origin_ = console_state::refit();
    forgetCells();
    draw(*lastScreen_);
  }
  return std::nullopt;
}

bool ConsoleBackend::waitInput(int timeoutMs) {
  const std::int64_t end = timeoutMs < 0 ? -1 : nowMs() + timeoutMs;
  const bool blinking = lastScreen_ != nullptr && !plain_ && hasBlinking(*lastScreen_);
  for (;;) {
    std::int64_t wait = end < 0 ? -1 : std::max<std::int64_t>(end - nowMs(), 0);
    if (blinking) {
      const std::int64_t turn = kBlinkPhaseMs - (nowMs() - startMs_) % kBlinkPhaseMs;
      wait = wait < 0 ? turn : std::min(wait, turn);
    }
    if (inputIsPipe_) wait = wait < 0 ? kPipeLookMs : std::min<std::int64_t>(wait, kPipeLookMs);
    HANDLE handles[2] = {console_events::wakeEvent(), input_};
    const DWORD count = inputIsPipe_ ? 1 : 2;
    const DWORD result = WaitForMultipleObjects(
        count, handles, FALSE, wait < 0 ? INFINITE : static_cast<DWORD>(wait));
    if (result == WAIT_OBJECT_0) return false;
    if (result == WAIT_OBJECT_0 + 1) return true;
    if (result == WAIT_FAILED) {
      inputEnded_ = true;
      return false;
    }
    blinkTurn();
    if (inputIsPipe_) {
      DWORD waiting = 0;
      if (!PeekNamedPipe(input_, nullptr, 0, nullptr, &waiting, nullptr) || waiting > 0)
        return true;
    }
    if (end >= 0 && nowMs() >= end) return false;
  }
}

void ConsoleBackend::takeRecords() {
  DWORD waiting = 0;
  if (!GetNumberOfConsoleInputEvents(input_, &waiting)) {
    inputEnded_ = true;
    return;
  }
  if (waiting == 0) return;
  INPUT_RECORD records[kRecordsAtOnce];
  DWORD read = 0;
  if (!ReadConsoleInputW(input_, records, std::min(waiting, kRecordsAtOnce), &read)) {
    inputEnded_ = true;
    return;
  }
  for (DWORD i = 0; i < read; ++i) {
    const INPUT_RECORD& record = records[i];
    if (record.EventType == KEY_EVENT) {
      if (const std::optional<ConsoleKey> key = recordKeys_.of(record.Event.KeyEvent))
        for (int n = 0; n < key->count; ++n) queue_->push(key->key);
    } else if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      resized_ = true;
    }
    // Focus, menu and mouse events are not the player's keys.
  }
}

void ConsoleBackend::waitRecords(int timeoutMs) {
  if (timeoutMs == 0 || waitInput(timeoutMs)) takeRecords();
}

void ConsoleBackend::waitLine(int timeoutMs) {
  if (timeoutMs == 0) {
    // A whole line cannot be polled for: only a key record would come.
    return;
  }
  if (!waitInput(timeoutMs)) return;
  wchar_t line[kLineChars];
  DWORD read = 0;
  if (!ReadConsoleW(input_, line, kLineChars, &read, nullptr)) {
    // The break key cuts a line short: what was typed stays as the console
    // echoed it, after the question. Anything else ends the input.
    if (GetLastError() == ERROR_OPERATION_ABORTED) {
      lines_->keysFed(true, false, false);
    } else {
      inputEnded_ = true;
    }
    return;
  }
  const std::wstring_view text(line, read);
  // Ctrl+Z at the start of a line ends the input, as the console's own
  // programs take it.
  // Nothing read: the break key's signal cut the line, and the next turn
  // of the key wait takes it.
  if (read == 0) return;
  if (text.front() == L'\x1a') {
    inputEnded_ = true;
    return;
  }
  lines_->keysFed(true, false, text.find(L'\n') != std::wstring_view::npos);
  for (const Key key : lineKeys(text)) queue_->push(key);
}

void ConsoleBackend::waitBytes(int timeoutMs) {
  if (inputIsPipe_) {
    DWORD waiting = 0;
    if (PeekNamedPipe(input_, nullptr, 0, nullptr, &waiting, nullptr)) {
      if (waiting == 0 && (timeoutMs == 0 || !waitInput(timeoutMs))) return;
    } else if (GetLastError() == ERROR_BROKEN_PIPE) {
      inputEnded_ = true;
      return;
    } else if (timeoutMs == 0) {
      // A pipe that cannot be looked into (wine's for a POSIX pipe) is read
      // when a key is waited for, and then only.
      return;
    }
  }
  char buffer[4096];
  DWORD read = 0;
  if (!ReadFile(input_, buffer, sizeof buffer, &read, nullptr) || read == 0) {
    inputEnded_ = true;
    return;
  }
  reader_->feed(std::string_view(buffer, read), nowMs());
}

void ConsoleBackend::waitAndTake(int timeoutMs) {
  if (run_.keys == ConsoleRun::Keys::Redirected) {
    waitBytes(timeoutMs);
  } else if (run_.keys == ConsoleRun::Keys::Records || oneKey_) {
    waitRecords(timeoutMs);
  } else {
    waitLine(timeoutMs);
  }
}

std::optional<Key> ConsoleBackend::waitKey() { return nextKey(*reader_, *this, Wait::Block); }

std::optional<Key> ConsoleBackend::readyKey() { return nextKey(*reader_, *this, Wait::Poll); }

std::optional<Key> ConsoleBackend::waitAnyKey() {
  keyWaited_ = true;
  if (run_.keys != ConsoleRun::Keys::Lines) return waitKey();
  console_state::changeInput(run_.keys, true);
  oneKey_ = true;
  // However the wait ends, the line editing comes back.
  struct LinesBack {
    ConsoleBackend& backend;
    ~LinesBack() {
      backend.oneKey_ = false;
      console_state::changeInput(backend.run_.keys);
    }
  } back{*this};
  // Ctrl+Z ended the input for lines only: a key can still be read.
  inputEnded_ = false;
  if (lines_ != nullptr) lines_->keysFed(false, false, false);
  return waitKey();
}

void ConsoleBackend::discardTypeAhead() {
  // Only a keyboard types ahead: a file's later lines are its answers.
  if (!run_.keyboard()) return;
  FlushConsoleInputBuffer(input_);
  console_events::takeBreak();
  reader_->clear();
}

// An end asked cuts the pause short.
void ConsoleBackend::pause() {
  const std::int64_t end = nowMs() + kAbortPauseMs;
  for (std::int64_t left = kAbortPauseMs; left > 0; left = end - nowMs()) {
    if (console_events::endRequested() != 0) return;
    WaitForSingleObject(console_events::wakeEvent(), static_cast<DWORD>(left));
  }
}

void ConsoleBackend::finish(Screen& screen) {
  finishing_ = true;
  // With the answers from elsewhere, what comes after the run starts on a
  // row of its own.
  if (!run_.keyboard() && screen.column() != 1) screen.newLine();
  if (writeError_ != 0) return;
  if (plain_) {
    writeBytes(plain_->finish(screen));
    return;
  }
  screen.takeBeeps();
  // Blinking stops on its shown phase: the last screen reads whole.
  startMs_ = nowMs();
  draw(screen);
  if (writeError_ == 0) {
    const int column = std::min(screen.column(), kScreenColumns);
    SetConsoleCursorPosition(output_, {static_cast<SHORT>(origin_.X + column - 1),
                                       static_cast<SHORT>(origin_.Y + screen.row() - 1)});
    console_state::showFoundCursor();
  }
}

void ConsoleBackend::holdWindow() {
  discardTypeAhead();
  inputEnded_ = false;
  try {
    // The last screen blinks on while the player reads it.
    waitAnyKey();
  } catch (const RunEnded&) {
    // The window is being closed: the end goes on.
  }
}
