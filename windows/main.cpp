// SPDX-License-Identifier: MIT
// The entry of the Windows console edition: runs the flow once on the
// console and ends the run, as the terminal program does. Every way a run
// ends comes back here as RunEnded (or memory running out); the console is
// given back as it was found, then the run ends with status 0, or, when the
// output took no more writes, with one line on standard error and status 1.
// Closing the window, logging off or shutting down ends the run the same
// way (console_events.h). A console opened for the program alone (a double
// click) closes with it: there the end waits for a key first.
#include <windows.h>

#include <shellapi.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/run_end.h"
#include "creation/memory_reserve.h"
#include "creation/program_arguments.h"
#include "creation/program_flow.h"
#include "creation/program_run.h"
#include "windows/console_backend.h"
#include "windows/console_events.h"
#include "windows/console_state.h"
#include "windows/run_choice.h"
#include "windows/text_out.h"
#include "windows/write_failure.h"

namespace {

HANDLE standard(DWORD which) { return GetStdHandle(which); }

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// The end of a run that ran out of memory, once the console is given back:
// nothing is allocated to say so.
int outOfMemory() {
  (void)text_out::toHandleWithoutMemory(standard(STD_OUTPUT_HANDLE), kOutOfMemoryReport);
  return 0;
}

int writeFailed(DWORD error) {
  (void)text_out::toHandle(standard(STD_ERROR_HANDLE), writeFailedLine(writeFailureText(error)));
  return kWriteFailedStatus;
}

std::wstring wide(std::string_view utf8) {
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(std::max(length, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), length);
  return text;
}

std::string utf8(const wchar_t* text) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return {};
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), length, nullptr, nullptr);
  bytes.pop_back();
  return bytes;
}

// The arguments after the program's name, as UTF-8, whatever the code page.
std::vector<std::string> arguments() {
  std::vector<std::string> words;
  int count = 0;
  wchar_t** list = CommandLineToArgvW(GetCommandLineW(), &count);
  if (list == nullptr) return words;
  for (int i = 1; i < count; ++i) words.push_back(utf8(list[i]));
  LocalFree(list);
  return words;
}

std::optional<std::string_view> environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string_view(value);
}

// Whether the console has no other process: it was opened for this one.
bool ownConsole() {
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1;
}

}  // namespace

int main() {
  // The first allocation of all: without it nothing else could be had.
  if (!memory_reserve::take()) return outOfMemory();

  StartOptions options;
  try {
    const std::vector<std::string> words = arguments();
    const std::vector<std::string_view> views(words.begin(), words.end());
    if (const std::optional<ArgumentAnswer> answer = answerArguments(views, options)) {
      const HANDLE to = standard(answer->toErrorOutput ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
      if (!text_out::toHandle(to, answer->text) && !answer->toErrorOutput)
        return writeFailed(GetLastError());
      return answer->status;
    }
  } catch (const std::bad_alloc&) {
    return outOfMemory();
  }

  const HANDLE input = standard(STD_INPUT_HANDLE);
  const HANDLE output = standard(STD_OUTPUT_HANDLE);
  const ConsoleRun run = consoleRun({.inputIsConsole = isConsole(input),
                                     .outputIsConsole = isConsole(output),
                                     .ownConsole = ownConsole(),
                                     .noColor = environment("NO_COLOR"),
                                     .options = options});
  console_state::save(input, output);
  console_events::install();

  std::unique_ptr<ConsoleBackend> backend;
  std::unique_ptr<Console> console;
  try {
    if (run.interactive) console_state::setTitle(wide(kVersionText).c_str());
    backend = std::make_unique<ConsoleBackend>(run, input, output);
    console = std::make_unique<Console>(*backend);
  } catch (const std::bad_alloc&) {
    console_state::giveBack();
    return outOfMemory();
  }

  const RunOutcome outcome = runProgram(*console);
  bool memoryRanOut = outcome.memoryRanOut;
  try {
    backend->finish(console->screen());
    // The window stays open for the player to read the last screen; the
    // break key's end has already waited for its key.
    if (run.holdsWindow && !backend->keyWaited() && backend->writeError() == 0 &&
        console_events::endRequested() == 0) {
      console_state::setTitle(
          wide(std::string(kVersionText) + " : appuyez sur une touche pour fermer la fenêtre")
              .c_str());
      backend->holdWindow();
    }
  } catch (const std::bad_alloc&) {
    memoryRanOut = true;
  }
  console_state::giveBack();
  console_events::runEnded();
  if (const DWORD error = backend->writeError(); error != 0) return writeFailed(error);
  if (memoryRanOut) return outOfMemory();
  return 0;
}
