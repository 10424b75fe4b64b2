// SPDX-License-Identifier: MIT
#include "windows/console_events.h"

#include <atomic>

#include "windows/console_state.h"

namespace console_events {
namespace {

// Set on the system's handler thread and taken on the run's, hence atomic; several breaks before
// one take count as one.
std::atomic<bool> breakAsked{false};
std::atomic<DWORD> endAsked{0};
HANDLE wake = nullptr;
HANDLE ended = nullptr;
HANDLE lineReader = nullptr;

void setWake() {
  if (wake != nullptr) SetEvent(wake);
}

// The read of a whole line, in the run's thread, is given up: the typed
// text stays as the console echoed it, without a line end.
void cutLine() {
  if (lineReader != nullptr) CancelSynchronousIo(lineReader);
}

bool waitForRunEnd(DWORD ms) {
  return ended != nullptr && WaitForSingleObject(ended, ms) == WAIT_OBJECT_0;
}

constexpr Actions kSystemActions{setWake, cutLine, console_state::giveBack, waitForRunEnd};

BOOL WINAPI onControl(DWORD event) { return handle(event, kSystemActions); }

}  // namespace

void install() {
  // Auto-reset: one released wait uses up the signal, so the flags, not the event, tell what
  // happened.
  wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // Manual-reset: it stays signalled, so a handler that starts waiting after the run ended returns
  // at once.
  ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(onControl, TRUE);
}

HANDLE wakeEvent() { return wake; }

bool takeBreak() { return breakAsked.exchange(false); }

DWORD endRequested() { return endAsked.load(); }

void cutLinesRead() {
  // GetCurrentThread gives a pseudo handle that means whichever thread uses it; the duplicate
  // still names this thread when the handler's thread cancels its read.
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &lineReader, 0,
                  FALSE, DUPLICATE_SAME_ACCESS);
}

void runEnded() {
  if (ended != nullptr) SetEvent(ended);
}

BOOL handle(DWORD event, const Actions& actions) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      // The flag is set before the wake and the cut, so the thread they release already finds it.
      breakAsked = true;
      actions.wake();
      actions.cutLine();
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      endAsked = event;
      actions.wake();
      if (!actions.waitForEnd(kEndWaitMs)) actions.giveBack();
      return TRUE;
    default:
      return FALSE;
  }
}

void reset() {
  breakAsked = false;
  endAsked = 0;
}

}  // namespace console_events
