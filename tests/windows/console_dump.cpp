// SPDX-License-Identifier: MIT
// The end-to-end tests' eyes inside wine: a small Windows program that reads
// a console from outside the program under test and prints it as text.
//
//   console_dump.exe attach PID|NAME.exe
//       Attaches to the console of that process (or of the only process
//       with that file name) and, for each line read on standard input,
//       prints one dump of the console, then a line "end". Standard input
//       and output are the test's pipes, never the console.
//   console_dump.exe host FILE [--stdin PATH] PROGRAM [ARGUMENTS...]
//       Run as the first process of a new console (wineconsole): writes the
//       console's state to FILE.before, starts PROGRAM in the same console
//       (its standard input the file PATH when given, as a redirection would),
//       writes its process id to FILE.pid, waits for it to end, writes its
//       exit code and the console's state to FILE.after (each file whole:
//       written aside, then renamed), then waits to be ended, so that the
//       window and what it shows stay for the test.
//
// A dump, one fact a line (numbers decimal unless said):
//   pid N                    the process attached to (attach only)
//   input-mode HEX           GetConsoleMode of the input
//   output-mode HEX          GetConsoleMode of the screen buffer
//   input-cp N / output-cp N GetConsoleCP, GetConsoleOutputCP
//   attribute HEX            the text attribute of the screen buffer
//   cursor ROW COLUMN        0-based, in the buffer
//   cursor-info SIZE 0|1     size in percent, visible
//   buffer COLUMNS ROWS      the screen buffer's size
//   window LEFT TOP RIGHT BOTTOM   the window in the buffer, inclusive
//   colours RRGGBB x16       the colour table, index 0 first
//   title TEXT               the console's title, UTF-8
//   rows N                   then N lines, the window's rows from its top:
//   CCCC:AA CCCC:AA ...      each cell's UTF-16 code unit and attribute, hex
//   exit N                   the program's exit code once it has ended (in FILE.after,
//                            and in a dump of attach once the process is gone)
#include <windows.h>
#include <tlhelp32.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

std::string utf8(const wchar_t* text, int length) {
  if (length <= 0) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
  return out;
}

std::string format(const char* pattern, ...) {
  char buffer[256];
  va_list args;
  va_start(args, pattern);
  std::vsnprintf(buffer, sizeof buffer, pattern, args);
  va_end(args);
  return buffer;
}

HANDLE openConsole(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

// The whole state of the console this process is attached to.
std::string dump() {
  std::string out;
  HANDLE input = openConsole(L"CONIN$");
  HANDLE output = openConsole(L"CONOUT$");
  if (input == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE) {
    out += format("error no console (%lu)\n", GetLastError());
    if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
    if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
    return out;
  }
  DWORD mode = 0;
  out += GetConsoleMode(input, &mode) ? format("input-mode %lx\n", mode) : "input-mode ?\n";
  out += GetConsoleMode(output, &mode) ? format("output-mode %lx\n", mode) : "output-mode ?\n";
  out += format("input-cp %u\noutput-cp %u\n", GetConsoleCP(), GetConsoleOutputCP());

  CONSOLE_SCREEN_BUFFER_INFOEX info{};
  info.cbSize = sizeof info;
  if (!GetConsoleScreenBufferInfoEx(output, &info)) {
    out += format("error GetConsoleScreenBufferInfoEx (%lu)\n", GetLastError());
    CloseHandle(input);
    CloseHandle(output);
    return out;
  }
  out += format("attribute %x\n", info.wAttributes);
  out += format("cursor %d %d\n", info.dwCursorPosition.Y, info.dwCursorPosition.X);
  CONSOLE_CURSOR_INFO cursor{};
  if (GetConsoleCursorInfo(output, &cursor))
    out += format("cursor-info %lu %d\n", cursor.dwSize, cursor.bVisible ? 1 : 0);
  out += format("buffer %d %d\n", info.dwSize.X, info.dwSize.Y);
  out += format("window %d %d %d %d\n", info.srWindow.Left, info.srWindow.Top,
                info.srWindow.Right, info.srWindow.Bottom);
  out += "colours";
  for (COLORREF colour : info.ColorTable)
    out += format(" %02x%02x%02x", GetRValue(colour), GetGValue(colour), GetBValue(colour));
  out += "\n";
  wchar_t title[512];
  DWORD titleLength = GetConsoleTitleW(title, 512);
  out += "title " + utf8(title, static_cast<int>(titleLength)) + "\n";

  const SHORT width = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
  const SHORT height = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
  std::vector<CHAR_INFO> cells(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  SMALL_RECT region = info.srWindow;
  if (!ReadConsoleOutputW(output, cells.data(), COORD{width, height}, COORD{0, 0}, &region)) {
    out += format("error ReadConsoleOutputW (%lu)\n", GetLastError());
  } else {
    out += format("rows %d\n", height);
    for (SHORT row = 0; row < height; ++row) {
      for (SHORT column = 0; column < width; ++column) {
        const CHAR_INFO& cell = cells[static_cast<std::size_t>(row) * width + column];
        out += format(column == 0 ? "%04x:%02x" : " %04x:%02x",
                      static_cast<unsigned>(cell.Char.UnicodeChar),
                      static_cast<unsigned>(cell.Attributes & 0xFF));
      }
      out += "\n";
    }
  }
  CloseHandle(input);
  CloseHandle(output);
  return out;
}

void writeAll(HANDLE to, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD wrote = 0;
    if (!WriteFile(to, text.data() + done, static_cast<DWORD>(text.size() - done), &wrote,
                   nullptr) ||
        wrote == 0)
      std::exit(3);
    done += wrote;
  }
}

// Written aside and renamed, so the test never reads half a file.
void writeFileWhole(const std::wstring& path, const std::string& text) {
  const std::wstring aside = path + L".part";
  HANDLE file = CreateFileW(aside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) std::exit(3);
  writeAll(file, text);
  CloseHandle(file);
  if (!MoveFileExW(aside.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) std::exit(3);
}

DWORD processNamed(const wchar_t* name) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  DWORD found = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry))
    if (_wcsicmp(entry.szExeFile, name) == 0) found = entry.th32ProcessID;
  CloseHandle(snapshot);
  return found;
}

int attach(const wchar_t* who) {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  const wchar_t* dot = std::wcschr(who, L'.');
  DWORD pid = dot != nullptr ? processNamed(who)
                             : static_cast<DWORD>(std::wcstoul(who, nullptr, 10));
  if (pid == 0) {
    writeAll(out, "error no such process\nend\n");
    return 2;
  }
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  FreeConsole();
  if (!AttachConsole(pid)) {
    writeAll(out, format("error AttachConsole (%lu)\nend\n", GetLastError()));
    return 2;
  }
  for (;;) {
    char c = 0;
    DWORD got = 0;
    if (!ReadFile(in, &c, 1, &got, nullptr) || got == 0) return 0;
    if (c != '\n') continue;
    DWORD code = STILL_ACTIVE;
    std::string ended;
    if (process != nullptr && WaitForSingleObject(process, 0) == WAIT_OBJECT_0 &&
        GetExitCodeProcess(process, &code))
      ended = format("exit %lu\n", code);
    writeAll(out, format("pid %lu\n", pid) + dump() + ended + "end\n");
  }
}

std::wstring quoted(const wchar_t* argument) {
  std::wstring text = L"\"";
  for (const wchar_t* c = argument; *c != 0; ++c) {
    if (*c == L'"') text += L'\\';
    text += *c;
  }
  return text + L"\"";
}

int host(int count, wchar_t** arguments) {
  const std::wstring file = arguments[2];
  int first = 3;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  BOOL inherit = FALSE;
  if (count > 5 && std::wcscmp(arguments[3], L"--stdin") == 0) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    startup.hStdInput = CreateFileW(arguments[4], GENERIC_READ, FILE_SHARE_READ, &inherited,
                                    OPEN_EXISTING, 0, nullptr);
    if (startup.hStdInput == INVALID_HANDLE_VALUE) {
      writeFileWhole(file + L".after",
                     format("error cannot open the input (%lu)\n", GetLastError()));
      for (;;) Sleep(INFINITE);
    }
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.dwFlags = STARTF_USESTDHANDLES;
    inherit = TRUE;
    first = 5;
  }
  std::wstring commandLine;
  for (int i = first; i < count; ++i)
    commandLine += (i > first ? L" " : L"") + quoted(arguments[i]);
  writeFileWhole(file + L".before", dump());
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, inherit, 0, nullptr, nullptr,
                      &startup, &process)) {
    writeFileWhole(file + L".after", format("error CreateProcess (%lu)\n", GetLastError()));
  } else {
    writeFileWhole(file + L".pid", format("%lu\n", process.dwProcessId));
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    writeFileWhole(file + L".after", dump() + format("exit %lu\n", code));
  }
  for (;;) Sleep(INFINITE);
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
  if (count == 3 && std::wcscmp(arguments[1], L"attach") == 0) return attach(arguments[2]);
  if (count >= 4 && std::wcscmp(arguments[1], L"host") == 0) return host(count, arguments);
  std::fputs("usage: console_dump.exe attach PID|NAME.exe\n"
             "       console_dump.exe host FILE [--stdin PATH] PROGRAM [ARGUMENTS...]\n",
             stderr);
  return 2;
}
