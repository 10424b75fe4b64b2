// SPDX-License-Identifier: MIT
#include "windows/console_state.h"

#include "windows/console_setup.h"

namespace console_state {
namespace {

// Notes the console's state in one shared record, changes the console for the run, then restores
// it from that record. save() has to come first, because the later calls use its handles and noted
// values. The changing functions note in flags what they altered, and giveBack() reads those
// flags, or compares with the current state, to choose most of what it puts back.
constexpr DWORD kTitleChars = 1024;

struct Saved {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
  bool inputMode = false;
  DWORD inputModeValue = 0;
  bool outputMode = false;
  DWORD outputModeValue = 0;
  UINT inputCodePage = 0;
  UINT outputCodePage = 0;
  bool info = false;
  CONSOLE_SCREEN_BUFFER_INFOEX infoValue{};
  bool cursor = false;
  CONSOLE_CURSOR_INFO cursorValue{};
  bool title = false;
  wchar_t titleValue[kTitleChars] = {};
  // What the run changed: only that is put back.
  bool coloursChanged = false;
  RunSize size{};
  bool titleChanged = false;
  bool inputChanged = false;
};

Saved saved;
volatile LONG givenBack = 0;

}  // namespace

// Each query's success is kept beside its value, so a handle that is not a console leaves its
// flags false and the steps that depend on them are skipped.
void save(HANDLE input, HANDLE output) {
  saved.input = input;
  saved.output = output;
  saved.inputMode = GetConsoleMode(input, &saved.inputModeValue) != 0;
  saved.outputMode = GetConsoleMode(output, &saved.outputModeValue) != 0;
  saved.inputCodePage = GetConsoleCP();
  saved.outputCodePage = GetConsoleOutputCP();
  // The query fails unless cbSize already holds the structure's size.
  saved.infoValue.cbSize = sizeof saved.infoValue;
  saved.info = GetConsoleScreenBufferInfoEx(output, &saved.infoValue) != 0;
  saved.cursor = GetConsoleCursorInfo(output, &saved.cursorValue) != 0;
  saved.title = GetConsoleTitleW(saved.titleValue, kTitleChars) != 0 || GetLastError() == 0;
}

namespace {

// The buffer is set before the window, since a window cannot reach outside its buffer and may need
// the room just added.
COORD fit(COORD buffer, SMALL_RECT window) {
  const RunSize size = runSize(buffer, window, GetLargestConsoleWindowSize(saved.output));
  if (size.bufferChanged) SetConsoleScreenBufferSize(saved.output, size.buffer);
  if (size.windowChanged || size.bufferChanged)
    SetConsoleWindowInfo(saved.output, TRUE, &size.window);
  // The flags accumulate: a refit() that finds nothing to change must not erase an earlier change,
  // or giveBack() would leave the size altered.
  saved.size.bufferChanged = saved.size.bufferChanged || size.bufferChanged;
  saved.size.windowChanged = saved.size.windowChanged || size.windowChanged;
  return size.origin;
}

}  // namespace

COORD refit() {
  CONSOLE_SCREEN_BUFFER_INFO now{};
  if (!GetConsoleScreenBufferInfo(saved.output, &now)) return {0, 0};
  return fit(now.dwSize, now.srWindow);
}

COORD changeForCells(bool pcPalette) {
  if (!saved.info) return {0, 0};
  const CONSOLE_SCREEN_BUFFER_INFOEX& found = saved.infoValue;
  const COORD origin = fit(found.dwSize, found.srWindow);
  if (pcPalette) {
    CONSOLE_SCREEN_BUFFER_INFOEX now{};
    now.cbSize = sizeof now;
    if (GetConsoleScreenBufferInfoEx(saved.output, &now)) {
      const SMALL_RECT window = now.srWindow;
      // Built from a fresh reading rather than the saved one, so that the size fit() has just set
      // is kept.
      CONSOLE_SCREEN_BUFFER_INFOEX set = withColours(now, pcColourTable(), found.wAttributes);
      saved.coloursChanged = SetConsoleScreenBufferInfoEx(saved.output, &set) != 0;
      // Windows takes the window's right and bottom edges it gave as one
      // cell short: the window is set again as it was.
      SetConsoleWindowInfo(saved.output, TRUE, &window);
    }
  }
  // Code pages are left alone: the cells, keys and lines are read and
  // written as UTF-16.
  return origin;
}

// The mode is worked out from the saved value each time, not the current one, so repeated switches
// do not pile up. With Lines keys, `oneKey` selects Records, and a later call without it returns
// to Lines.
void changeInput(ConsoleRun::Keys keys, bool oneKey) {
  if (!saved.inputMode || keys == ConsoleRun::Keys::Redirected) return;
  const InputUse use =
      keys == ConsoleRun::Keys::Lines && !oneKey ? InputUse::Lines : InputUse::Records;
  saved.inputChanged = SetConsoleMode(saved.input, inputModeFor(use, saved.inputModeValue)) != 0;
}

void setTitle(const wchar_t* title) {
  if (!saved.title) return;
  saved.titleChanged = SetConsoleTitleW(title) != 0 || saved.titleChanged;
}

void showFoundCursor() {
  if (saved.cursor) SetConsoleCursorInfo(saved.output, &saved.cursorValue);
}

void giveBack() {
  // Exchange tests and sets in one step: of two threads arriving together, one reads 0 and
  // restores, the other reads 1 and returns at once, perhaps before the restoring is finished.
  if (InterlockedExchange(&givenBack, 1) != 0) return;
  if (saved.inputChanged) {
    // Drops unread input, so that keys left from the run do not reach the console's next reader.
    FlushConsoleInputBuffer(saved.input);
    SetConsoleMode(saved.input, saved.inputModeValue);
  }
  if (saved.outputMode) SetConsoleMode(saved.output, saved.outputModeValue);
  // A saved 0 means the query failed, leaving nothing to restore.
  if (saved.inputCodePage != 0 && GetConsoleCP() != saved.inputCodePage)
    SetConsoleCP(saved.inputCodePage);
  if (saved.outputCodePage != 0 && GetConsoleOutputCP() != saved.outputCodePage)
    SetConsoleOutputCP(saved.outputCodePage);
  if (saved.info) {
    const CONSOLE_SCREEN_BUFFER_INFOEX& found = saved.infoValue;
    // The window first: it must fit the buffer it is given back with.
    if (saved.size.windowChanged || saved.size.bufferChanged)
      SetConsoleWindowInfo(saved.output, TRUE, &found.srWindow);
    if (saved.size.bufferChanged) SetConsoleScreenBufferSize(saved.output, found.dwSize);
    CONSOLE_SCREEN_BUFFER_INFOEX now{};
    now.cbSize = sizeof now;
    if (GetConsoleScreenBufferInfoEx(saved.output, &now)) {
      const SMALL_RECT window = now.srWindow;
      std::array<COLORREF, 16> table{};
      std::copy(std::begin(found.ColorTable), std::end(found.ColorTable), table.begin());
      if (saved.coloursChanged || now.wAttributes != found.wAttributes) {
        CONSOLE_SCREEN_BUFFER_INFOEX set = withColours(now, table, found.wAttributes);
        SetConsoleScreenBufferInfoEx(saved.output, &set);
        SetConsoleWindowInfo(saved.output, TRUE, &window);
      }
    }
  }
  if (saved.cursor) SetConsoleCursorInfo(saved.output, &saved.cursorValue);
  if (saved.titleChanged) SetConsoleTitleW(saved.titleValue);
}

}  // namespace console_state
