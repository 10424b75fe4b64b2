// SPDX-License-Identifier: MIT
// The Windows console figures of the benchmark (bench/README.md, "The
// Windows console"): the counting build of quelmar.exe in a wine console
// window, keys typed one by one with xdotool, its trace of console calls
// read after each key; and the start-up to the first screen of quelmar.exe
// against a minimal C console program, timed inside wine.
//
//   windows_bench            every figure
//   windows_bench --cells    the cell and call figures alone (exact: the test
//                            command checks their limits)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/windows/windows_limits.h"
#include "tests/e2e/processes.h"
#include "tests/windows/wine_console.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using e2e::windows::WineConsole;

namespace {

// The exes of the cross build's bench/windows/.
fs::path crossBuilt(const char* name) {
  return fs::path(QUELMAR_WINDOWS_BUILD) / "bench/windows" / name;
}
fs::path countingExe() { return crossBuilt("quelmar_counting.exe"); }
fs::path minimalExe() { return crossBuilt("minimal_console.exe"); }
fs::path timerExe() { return crossBuilt("start_timer.exe"); }

// What one stretch of the trace cost.
struct Cost {
  int writeCalls = 0;
  int cellsWritten = 0;
  int cellsChanged = 0;
  int otherCalls = 0;  // cursor, cursor-info, text, fills, attribute
  int calls() const { return writeCalls + otherCalls; }
  void add(const Cost& more) {
    writeCalls += more.writeCalls;
    cellsWritten += more.cellsWritten;
    cellsChanged += more.cellsChanged;
    otherCalls += more.otherCalls;
  }
};

// The console as the trace has drawn it, to tell the cells that changed.
class Model {
 public:
  // Applies one line of the trace to the cost of the key (or of the
  // blinking turn) it belongs to.
  void apply(const std::string& line, Cost& cost) {
    std::istringstream in(line);
    std::string call;
    in >> call;
    if (call == "write") {
      int top = 0, left = 0, bottom = 0, right = 0;
      in >> top >> left >> bottom >> right;
      ++cost.writeCalls;
      for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column) {
          std::string cell;
          in >> cell;
          ++cost.cellsWritten;
          std::string& shown = cells_[{row, column}];
          if (shown != cell) ++cost.cellsChanged;
          shown = cell;
        }
    } else if (call == "fill-characters" || call == "fill-attributes") {
      // The start blanks the window so: the cells take the character or
      // the attribute, the other half of each cell kept.
      ++cost.otherCalls;
      int count = 0, row = 0, column = 0, width = 0;
      std::string value;
      in >> count >> row >> column >> width >> value;
      for (int i = 0; i < count && width > 0; ++i) {
        const int at = row * width + column + i;
        std::string& shown = cells_[{at / width, at % width}];
        if (shown.empty()) shown = "0020:07";
        if (call == "fill-characters")
          shown = value + shown.substr(4);
        else
          shown = shown.substr(0, 5) + value;
      }
    } else if (call == "cursor" || call == "cursor-info" || call == "text" ||
               call == "attribute") {
      ++cost.otherCalls;
    }
  }

 private:
  std::map<std::pair<int, int>, std::string> cells_;
};

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Polls the trace until the program has read something after `from` (the
// key; at the start, nothing is asked) and waits again, the trace still for
// a while: the key's update is whole.
std::string waitIdle(const fs::path& trace, std::size_t from, bool afterARead = true) {
  const auto deadline = Clock::now() + 30s;
  std::string last;
  auto stillSince = Clock::now();
  while (Clock::now() < deadline) {
    std::string text = e2e::readWholeFile(trace).value_or("");
    if (text.size() != last.size()) {
      last = text;
      stillSince = Clock::now();
    } else if (text.size() > from && Clock::now() - stillSince > 150ms) {
      const std::string added = text.substr(from);
      if ((!afterARead || added.find("read ") != std::string::npos) && added.ends_with("wait\n"))
        return text;
    }
    std::this_thread::sleep_for(10ms);
  }
  throw std::runtime_error("the program did not come back to its key wait; the trace after " +
                           std::to_string(from) + " bytes:\n" +
                           last.substr(last.size() > from + 3000 ? last.size() - 3000 : from));
}

struct KeyStep {
  bool text;  // typed as text, else a key name
  std::string value;
};

// One key after the other: the whole first question edited, then a pass to
// the sheet and the farewell.
std::vector<KeyStep> session() {
  std::vector<KeyStep> steps;
  auto typed = [&](std::string_view text) {
    for (char c : text) steps.push_back({true, std::string(1, c)});
  };
  auto key = [&](const char* name) { steps.push_back({false, name}); };
  typed("123456789");
  for (const char* name : {"Home", "Insert"}) key(name);
  typed("5");
  for (const char* name : {"End", "BackSpace", "ctrl+Left", "Delete", "Left", "Left", "Insert",
                           "ctrl+t", "ctrl+t", "Escape"})
    key(name);
  for (const char* line : {"15", "14", "13", "11", "10", "10", "3", "1", "2"}) {
    typed(line);
    key("Return");
  }
  key("ctrl+t");
  typed("1");
  key("Return");
  return steps;
}

struct KeyFigures {
  int keys = 0;
  Cost total;
  Cost blinking;
  int blinkTurns = 0;
  // For each key: the cells written beyond the changed ones, and its calls.
  std::vector<std::pair<int, std::string>> beyond;
  std::vector<std::pair<int, std::string>> calls;
  int updates = 0;
};

KeyFigures measureKeys() {
  char pattern[] = "/tmp/quelmar-wbench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  const fs::path directory = pattern;
  const fs::path trace = directory / "trace.txt";
  KeyFigures figures;
  {
    WineConsole quelmar({countingExe().string()},
                        {.environment = {{"QUELMAR_CONSOLE_TRACE",
                                          e2e::windows::windowsPath(trace)}}});
    if (!quelmar.waitForQuestion("Dextérité ")) throw std::runtime_error("no first question");
    Model model;
    std::string text = waitIdle(trace, 0, false);
    Cost start;
    for (const std::string& line : linesOf(text)) model.apply(line, start);
    std::size_t done = text.size();
    const std::vector<KeyStep> steps = session();
    for (const KeyStep& step : steps) {
      if (step.text)
        quelmar.type(step.value);
      else
        quelmar.key(step.value);
      if (&step == &steps.back()) {
        quelmar.waitForExit();
        text = e2e::readWholeFile(trace).value_or("");
      } else {
        text = waitIdle(trace, done);
      }
      Cost key;
      bool timer = false;
      for (const std::string& line : linesOf(text.substr(done))) {
        if (line == "woke timeout") {
          timer = true;
          ++figures.blinkTurns;
        } else if (line.starts_with("woke ")) {
          timer = false;
        }
        model.apply(line, timer ? figures.blinking : key);
      }
      done = text.size();
      ++figures.keys;
      if (key.calls() > 0) ++figures.updates;
      figures.total.add(key);
      figures.beyond.emplace_back(key.cellsWritten - key.cellsChanged, step.value);
      figures.calls.emplace_back(key.calls(), step.value);
    }
  }
  std::error_code ignored;
  fs::remove_all(directory, ignored);
  return figures;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? -1 : values[values.size() / 2];
}

const char* verdict(bool ok) { return ok ? "PASS" : "FAIL"; }

}  // namespace

int main(int argc, char** argv) {
  const bool cellsOnly = argc > 1 && std::string_view(argv[1]) == "--cells";
  bool ok = true;
  try {
    const KeyFigures keys = measureKeys();
    const Cost& t = keys.total;
    std::printf("Windows console, %d keys typed one by one (%d updates):\n", keys.keys,
                keys.updates);
    std::printf("  cells written %d, cells that changed %d, written / changed %.3f\n",
                t.cellsWritten, t.cellsChanged,
                t.cellsChanged > 0 ? static_cast<double>(t.cellsWritten) / t.cellsChanged : 0.0);
    std::vector<std::pair<int, std::string>> beyond = keys.beyond;
    std::sort(beyond.rbegin(), beyond.rend());
    int over = 0;
    std::string worst;
    for (const auto& [cells, key] : beyond)
      if (cells > windows_limits::kCellsBeyondChangedPerKey) {
        ++over;
        worst += " " + key + " (" + std::to_string(cells) + ")";
      }
    const bool cellsOk = over == 0;
    std::printf("  cells written beyond the changed ones for one key: at most %d (key %s), limit "
                "%d; keys over it: %d%s  %s\n",
                beyond.front().first, beyond.front().second.c_str(),
                windows_limits::kCellsBeyondChangedPerKey, over, worst.c_str(), verdict(cellsOk));
    std::vector<std::pair<int, std::string>> calls = keys.calls;
    std::sort(calls.rbegin(), calls.rend());
    std::printf("  console calls: %d (%d WriteConsoleOutputW, %d for the cursor and the rest), "
                "%.2f per update, at most %d (key %s)\n",
                t.calls(), t.writeCalls, t.otherCalls,
                keys.updates > 0 ? static_cast<double>(t.calls()) / keys.updates : 0.0,
                calls.front().first, calls.front().second.c_str());
    std::printf("  blinking turns meanwhile: %d, %d cells written (%d changed) in %d calls\n",
                keys.blinkTurns, keys.blinking.cellsWritten, keys.blinking.cellsChanged,
                keys.blinking.calls());
    ok = cellsOk;
    if (!cellsOnly) {
      // Start-up: the real quelmar.exe against the minimal program.
      char pattern[] = "/tmp/quelmar-wbench-XXXXXX";
      if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
      const fs::path out = fs::path(pattern) / "start.txt";
      constexpr int kRuns = 21;
      {
        WineConsole timer({timerExe().string(), e2e::windows::windowsPath(out),
                           std::to_string(kRuns),
                           e2e::windows::windowsPath(e2e::windows::quelmarExe()),
                           e2e::windows::windowsPath(minimalExe())},
                          {.start = e2e::windows::Start::OwnConsole,
                           .timeout = std::chrono::milliseconds(300000)});
        if (timer.waitForExit() != 0u) throw std::runtime_error("the start timer failed");
      }
      std::vector<std::vector<double>> runs;
      for (const std::string& line : linesOf(e2e::readWholeFile(out).value_or(""))) {
        std::istringstream in(line.substr(line.find(".exe") + 4));
        runs.emplace_back();
        for (double ms; in >> ms;) runs.back().push_back(ms);
      }
      fs::remove_all(fs::path(pattern));
      if (runs.size() != 2) throw std::runtime_error("no start-up times");
      const double quelmar = median(runs[0]);
      const double minimal = median(runs[1]);
      const double ratio = quelmar / minimal;
      const bool startOk = ratio <= windows_limits::kStartUpAgainstMinimal && minimal > 0;
      std::printf("Windows start-up to the first screen under wine, median of %d: quelmar.exe "
                  "%.1f ms, minimal console program %.1f ms, ratio %.2f, limit %.1f  %s\n",
                  kRuns, quelmar, minimal, ratio, windows_limits::kStartUpAgainstMinimal,
                  verdict(startOk));
      ok = ok && startOk;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "windows_bench: %s\n", error.what());
    return 2;
  }
  return ok ? 0 : 1;
}
