// SPDX-License-Identifier: MIT
// Start-up to the first screen, measured inside wine: run in a console of
// its own (wineconsole), it starts each program in that console in turn,
// RUNS times each, alternating, and times from CreateProcess to the moment
// the console shows the program's first screen whole: the question
// "Dextérité " at the start of the window's row 5 and the cursor right after
// it. The console is polled every half millisecond. Each run's program is
// then ended and the window blanked for the next. One untimed run of each
// comes first: the first start in a wineserver is slower than the others.
//
//   start_timer.exe OUTFILE RUNS PROGRAM...
//
// OUTFILE gets one line per program: its name, then each run's time in
// milliseconds.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kQuestion[] = L"Dext\u00e9rit\u00e9 ";

bool firstScreenShown(HANDLE out) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(out, &info)) return false;
  const SHORT row = static_cast<SHORT>(info.srWindow.Top + 4);
  const SHORT column = info.srWindow.Left;
  if (info.dwCursorPosition.Y != row || info.dwCursorPosition.X != column + 10) return false;
  wchar_t text[16] = {};
  DWORD read = 0;
  ReadConsoleOutputCharacterW(out, text, 10, COORD{column, row}, &read);
  return read == 10 && std::wcsncmp(text, kQuestion, 10) == 0;
}

void blank(HANDLE out) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(out, &info);
  DWORD done = 0;
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  FillConsoleOutputCharacterW(out, L' ', cells, COORD{0, 0}, &done);
  FillConsoleOutputAttribute(out, 7, cells, COORD{0, 0}, &done);
  SetConsoleCursorPosition(out, COORD{0, 0});
}

// Milliseconds to the first screen, or -1 when it did not come in 30 s.
double timeOne(HANDLE out, const std::wstring& program) {
  blank(out);
  std::wstring commandLine = L"\"" + program + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  LARGE_INTEGER frequency, start, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return -1;
  double elapsed = -1;
  for (;;) {
    QueryPerformanceCounter(&now);
    const double ms = 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) /
                      static_cast<double>(frequency.QuadPart);
    if (firstScreenShown(out)) {
      elapsed = ms;
      break;
    }
    if (ms > 30000) break;
    Sleep(0);
  }
  TerminateProcess(process.hProcess, 0);
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return elapsed;
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
  if (count < 4) {
    std::fputs("usage: start_timer.exe OUTFILE RUNS PROGRAM...\n", stderr);
    return 2;
  }
  const int runs = _wtoi(arguments[2]);
  HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  std::vector<std::wstring> programs(arguments + 3, arguments + count);
  std::vector<std::vector<double>> times(programs.size());
  for (const std::wstring& program : programs) timeOne(out, program);
  for (int run = 0; run < runs; ++run)
    for (std::size_t p = 0; p < programs.size(); ++p)
      times[p].push_back(timeOne(out, programs[p]));
  std::FILE* file = _wfopen(arguments[1], L"w");
  if (file == nullptr) return 1;
  for (std::size_t p = 0; p < programs.size(); ++p) {
    std::fprintf(file, "%ls", programs[p].c_str());
    for (double ms : times[p]) std::fprintf(file, " %.2f", ms);
    std::fputc('\n', file);
  }
  std::fclose(file);
  return 0;
}
