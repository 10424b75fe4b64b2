// SPDX-License-Identifier: MIT
// The output benchmark: the real program in a pseudo-terminal of 80 x 25,
// driven by scripted keys, its output counted against the least the screen
// model says any output could cost and against what ncurses writes to show
// the same screens. Also: the cost of one typed character in
// the middle of a line, time and memory over 100 and 10,000 passes read from
// a file, the speed of a long line read from a file, and the start-up time
// beside a minimal C program's.
//
//   quelmar_bench [--bytes] [path of quelmar [path of the minimal program]]
//
// Prints one line per figure with its limit (bench/limits.h) and PASS or
// FAIL; exits with 1 when a limit is missed, 2 when the bench itself cannot
// run. --bytes: the byte figures alone, which are exact (the test command's
// check); the time and memory figures are the machine's.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench/limits.h"
#include "bench/peer_figure.h"
#include "bench/replay.h"
#include "console/cp437.h"
#include "console/line_editor.h"
#include "posix/write_all.h"
#include "tests/support/changed_glyphs.h"
#include "tests/support/pty_program.h"

extern char** environ;

#ifndef QUELMAR_BINARY
#define QUELMAR_BINARY "quelmar"
#endif
#ifndef MINIMAL_SCREEN_BINARY
#define MINIMAL_SCREEN_BINARY "minimal_screen"
#endif

namespace {

// Keys as an xterm sends them.
const std::string kEnter = "\r";
const std::string kLeft = "\x1b[D";
const std::string kInsert = "\x1b[2~";
const std::string kBackspace = "\x7f";
const std::string kWordLeft = "\x1b[1;5D";
const std::string kWordRight = "\x1b[1;5C";
const std::string kHome = "\x1b[H";
const std::string kEnd = "\x1b[F";
const std::string kClearLine = "\x15";  // Ctrl+U

// Each reply is read until the bytes the replay expects have come, then for
// this long more, in case the program writes more than expected.
constexpr int kQuietMs = 1;
constexpr int kGiveUpMs = 1500;

// The longest a run may take to end once its keys are all sent.
constexpr pty::Milliseconds kEndMs{120000};

// The program in the bench's terminal: 80 x 25, xterm-256color, colours on;
// standard input the terminal or `inputFile`. What is measured is standard
// output: standard error, where the start may add a note of its own (a
// screen reader seems active), goes nowhere.
pty::Start benchStart(const std::string& binary, const std::string& inputFile = {},
                      bool keepOutput = true) {
  return {.argv = {binary},
          .environment = {"TERM=xterm-256color", "NO_COLOR"},
          .input = inputFile,
          .errorsOnTerminal = false,
          .rows = 25,
          .columns = 80,
          .keepOutput = keepOutput};
}

using Chunks = std::vector<std::string>;

// One pass from the six attributes to the final menu's answer.
void addPass(Chunks& chunks, const std::string& finalAnswer) {
  for (int i = 0; i < 6; ++i) chunks.push_back("10" + kEnter);
  chunks.push_back("2" + kEnter);  // race: Homme
  chunks.push_back("1" + kEnter);  // with the racial adjustment
  chunks.push_back("2" + kEnter);  // level menu: on to the sheet
  chunks.push_back(finalAnswer + kEnter);
}

// The rest of a pass after the first attribute.
void addRestOfPass(Chunks& chunks) {
  for (int i = 0; i < 5; ++i) chunks.push_back("10" + kEnter);
  chunks.push_back("2" + kEnter);
  chunks.push_back("1" + kEnter);
  chunks.push_back("2" + kEnter);
  chunks.push_back("1" + kEnter);
}

// Each key of a session sent on its own: typed characters one by one, a
// key's escape sequence whole.
Chunks keyByKey(const Chunks& chunks) {
  Chunks keys;
  for (const std::string& chunk : chunks) {
    if (chunk.front() == '\x1b') {
      keys.push_back(chunk);
      continue;
    }
    for (char c : chunk) keys.emplace_back(1, c);
  }
  return keys;
}

// A line of the longest length typed in pieces, edited, cleared, then the
// rest of a pass.
Chunks editedLineSession() {
  Chunks edit;
  const std::string words = "12 345 6789 ab ";
  std::string line;
  while (line.size() < static_cast<std::size_t>(kMaxLineLength)) line += words;
  line.resize(kMaxLineLength);
  for (std::size_t at = 0; at < line.size(); at += 16) edit.push_back(line.substr(at, 16));
  for (int i = 0; i < 5; ++i) edit.push_back(kBackspace);
  for (int i = 0; i < 6; ++i) edit.push_back(kWordLeft);
  edit.push_back(kInsert);
  edit.push_back("xyz");
  edit.push_back(kBackspace);
  edit.push_back(kBackspace);
  for (int i = 0; i < 3; ++i) edit.push_back(kWordRight);
  edit.push_back(kHome);
  edit.push_back(kInsert);
  edit.push_back("00");
  edit.push_back(kEnd);
  edit.push_back(kClearLine);
  edit.push_back("10" + kEnter);
  addRestOfPass(edit);
  return edit;
}

struct Limits {
  bool allPassed = true;
  // `sound` false: the figure could not be taken as it should (its detail
  // says why), which fails whatever the value.
  void check(const std::string& what, double value, double limit, const std::string& unit,
             const std::string& detail, bool sound = true) {
    const bool ok = sound && value <= limit;
    allPassed = allPassed && ok;
    std::printf("%-4s %-52s %10.3f %-5s (limit %.3f)  %s\n", ok ? "PASS" : "FAIL", what.c_str(),
                value, unit.c_str(), limit, detail.c_str());
  }
  // A figure that must reach its target rather than stay under it.
  void checkAtLeast(const std::string& what, double value, double target, const std::string& unit,
                    const std::string& detail) {
    const bool ok = value >= target;
    allPassed = allPassed && ok;
    std::printf("%-4s %-52s %10.3f %-5s (at least %.3f)  %s\n", ok ? "PASS" : "FAIL",
                what.c_str(), value, unit.c_str(), target, detail.c_str());
  }
};

// Where a session's bytes went, read back from what the program wrote.
std::string breakdown(const std::string& out) {
  std::size_t glyphs = 0, blanks = 0, moves = 0, colours = 0, cursor = 0, wholesale = 0,
              modes = 0, palette = 0;
  std::size_t i = 0;
  while (i < out.size()) {
    const unsigned char b = static_cast<unsigned char>(out[i]);
    if (b == 0x1b && i + 1 < out.size() && out[i + 1] == 'P') {
      // The question about the cursor's style, up to its ESC \.
      const std::size_t st = out.find("\x1b\\", i);
      const std::size_t next = st == std::string::npos ? out.size() : st + 2;
      palette += next - i;
      i = next;
    } else if (b == 0x1b && i + 1 < out.size() && out[i + 1] == ']') {
      // The colour questions and the palette, up to their terminator: BEL,
      // which the program sends, or the string terminator ESC \.
      const std::size_t bell = out.find('\a', i);
      const std::size_t st = out.find("\x1b\\", i);
      const std::size_t next = bell < st ? bell + 1 : st == std::string::npos ? out.size() : st + 2;
      palette += next - i;
      i = next;
    } else if (b == 0x1b && i + 1 < out.size() && out[i + 1] == '[') {
      std::size_t j = i + 2;
      while (j < out.size() && (out[j] < 0x40 || out[j] > 0x7e)) ++j;
      const std::size_t n = j + 1 - i;
      const std::string params = out.substr(i + 2, j - i - 2);
      const char final = j < out.size() ? out[j] : '?';
      if (final == 'm') {
        colours += n;
      } else if (params.empty() && final == 'c') {
        palette += n;  // the device attributes, which end the questions
      } else if (params == "?25" || final == 'q') {
        cursor += n;
      } else if (params == "?7" || params == "?1036") {
        modes += n;
      } else if (final == 'J' || final == 'K' || final == 'S' || final == 'r') {
        wholesale += n;
      } else {
        moves += n;
      }
      i = j + 1;
    } else if (b == 0x1b) {
      moves += 2;  // ESC E, ESC D, ESC M
      i += 2;
    } else if (b == '\r' || b == '\n') {
      moves += 1;
      ++i;
    } else if (b < 0x20) {
      ++modes;  // the bell
      ++i;
    } else {
      std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      (b == ' ' ? blanks : glyphs) += n;
      i += n;
    }
  }
  char text[300];
  std::snprintf(text, sizeof text,
                "glyphs %zu, blanks %zu, cursor moves %zu, colours %zu, cursor shown/hidden %zu, "
                "scroll/clear/erase %zu, program modes and bells %zu, colour questions and "
                "palette %zu",
                glyphs, blanks, moves, colours, cursor, wholesale, modes, palette);
  return text;
}

struct SessionFigures {
  std::size_t observed = 0;
  std::size_t predicted = 0;
  std::size_t reads = 0;
  std::size_t updates = 0;
  std::uint64_t ink = 0;
  std::size_t mismatches = 0;  // replies whose size differed from the replay's
  std::size_t colourBytes = 0;  // the colour questions, the palette, the Alt keys' mode
  std::vector<std::size_t> replyBytes;
  Replay replay;
  double seconds = 0;
  std::string breakdown;
  // The program's output is the replay's, byte for byte; else the first
  // byte that differs.
  bool sameBytes = false;
  std::size_t firstDifferentByte = 0;
  PeerFigure peer;
};

// Runs the chunks in the program and in the replay, reply by reply, and
// with `peer` draws the replayed screens with ncurses as well.
SessionFigures runSession(const std::string& binary, const Chunks& chunks, bool keepScreens,
                          bool peer) {
  SessionFigures f;
  f.replay = replaySession(chunks, keepScreens);
  // The bench's terminal answers the colour questions, as most do.
  const ModeCodesSent codes = modeCodesSent(true);
  f.colourBytes = codes.colourBytes();
  pty::Program run(benchStart(binary), pty::xtermAnswers());
  const auto& replies = f.replay.replies;
  // The modes and the first screen, then the PC colours once the answers
  // have come.
  const std::size_t modeStart = codes.start.size() + codes.colours.size();
  std::size_t got = run.readSome(modeStart + replies[0].bytes, kQuietMs, 3000);
  if (got != modeStart + replies[0].bytes) ++f.mismatches;
  for (std::size_t i = 0; i < chunks.size() && !run.outputEnded(); ++i) {
    run.send(chunks[i]);
    std::size_t want = replies[i + 1].bytes;
    if (i + 1 == chunks.size()) want += codes.undo.size();
    got = run.readSome(want, kQuietMs, kGiveUpMs);
    if (got != want) ++f.mismatches;
    f.replyBytes.push_back(got);
  }
  run.readToTheEnd(kEndMs);
  f.seconds = std::chrono::duration<double>(pty::Clock::now() - run.started()).count();
  run.waitForExit(kEndMs);
  f.observed = run.bytes();
  f.reads = run.reads();
  f.predicted = f.replay.totalBytes(codes);
  f.updates = f.replay.totalUpdates();
  f.ink = f.replay.inkBytes;
  f.breakdown = breakdown(run.output());
  std::string replayed;
  const std::vector<std::string> writes = f.replay.programWrites(codes);
  for (const std::string& w : writes) replayed += w;
  const std::string& kept = run.output();
  f.sameBytes = kept == replayed;
  if (!f.sameBytes) {
    f.firstDifferentByte =
        static_cast<std::size_t>(std::mismatch(kept.begin(), kept.end(), replayed.begin(),
                                               replayed.end()).first - kept.begin());
  }
  // The drawing against ncurses' own: the colour questions, the palette
  // and the Alt keys' mode are counted apart.
  if (peer) f.peer = drawWithNcurses(f.replay.drawingWrites(codes));
  return f;
}

// The program's bytes against ncurses' for the same screens. It stands only
// on screens that are the program's own (its output is the replay's) and
// that ncurses showed alike after every update.
void checkPeer(Limits& limits, const std::string& session, const SessionFigures& f) {
  const PeerFigure& p = f.peer;
  char detail[512];
  if (!f.sameBytes) {
    std::snprintf(detail, sizeof detail,
                  "the program's output differs from the replay's from byte %zu on",
                  f.firstDifferentByte);
  } else if (p.differing > 0) {
    std::snprintf(detail, sizeof detail, "%zu of %zu ncurses screens differ; first %s",
                  p.differing, p.updates, p.firstDifference.c_str());
  } else {
    std::snprintf(detail, sizeof detail,
                  "%zu bytes, ncurses %zu; %zu updates, each screen alike; %zu replies differ",
                  p.programBytes, p.ncursesBytes, p.updates, f.mismatches);
  }
  limits.check(session + ": bytes / ncurses bytes",
               static_cast<double>(p.programBytes) / static_cast<double>(p.ncursesBytes),
               bench_limits::kBytesPerNcursesBytes, "",
               detail, f.sameBytes && p.differing == 0);
}

std::string describe(const SessionFigures& f) {
  char text[300];
  std::snprintf(text, sizeof text,
                "%zu bytes (%zu of them colour questions, palette and Alt mode), least %llu; "
                "%zu updates, %zu reads; replay %zu bytes, %zu replies differ; %.2f s",
                f.observed, f.colourBytes, static_cast<unsigned long long>(f.ink), f.updates,
                f.reads, f.predicted, f.mismatches, f.seconds);
  return text;
}

std::string answersFile(int passes) {
  std::string text;
  for (int p = 1; p <= passes; ++p) {
    for (int i = 0; i < 6; ++i) text += "10\n";
    text += "2\n1\n2\n";
    text += p == passes ? "1\n" : "2\n";
  }
  char name[] = "/tmp/quelmar_bench_XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd < 0) throw std::runtime_error("mkstemp");
  if (const int error = writeAll(fd, text))
    throw std::runtime_error(std::string("writing the answers file: ") + std::strerror(error));
  ::close(fd);
  return name;
}

struct FileRun {
  double seconds = 0;
  long peakKiB = 0;
  std::size_t bytes = 0;
};

FileRun runFromFile(const std::string& binary, const std::string& file) {
  // The output only counted: 10,000 passes write 15 MB.
  pty::Program run(benchStart(binary, file, false), pty::noAnswers());
  run.readToTheEnd(kEndMs);
  FileRun r;
  r.seconds = std::chrono::duration<double>(pty::Clock::now() - run.started()).count();
  run.waitForExit(kEndMs);
  r.peakKiB = run.peakKiB();
  r.bytes = run.bytes();
  return r;
}

// A line of `bytes` digits and its line end, in a file of its own.
std::string longLineFile(std::size_t bytes) {
  char name[] = "/tmp/quelmar_bench_XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd < 0) throw std::runtime_error("mkstemp");
  const std::string block(1 << 20, '1');
  for (std::size_t left = bytes; left > 0;) {
    const std::size_t n = std::min(left, block.size());
    if (const int error = writeAll(fd, std::string_view(block).substr(0, n)))
      throw std::runtime_error(std::string("writing the long line: ") + std::strerror(error));
    left -= n;
  }
  (void)writeAll(fd, "\n");
  ::close(fd);
  return name;
}

// Seconds from start to end of the program with standard input the file and
// standard output a file as well, as `quelmar < in > out` runs.
double secondsFromFileToFile(const std::string& binary, const std::string& input) {
  char name[] = "/tmp/quelmar_bench_out_XXXXXX";
  const int out = ::mkstemp(name);
  if (out < 0) throw std::runtime_error("mkstemp");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>(binary.c_str()), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out);
  ::unlink(name);
  if (spawned != 0) throw std::runtime_error("cannot run " + binary);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("the long line did not end the run with status 0");
  return seconds;
}

template <typename T>
T median(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// From fork to the first byte, and to the whole first screen (`screenBytes`).
struct Startup {
  double firstByteMs = 0;
  double screenMs = 0;
};

Startup startOnce(const std::string& binary, std::size_t screenBytes, bool answer) {
  pty::Program run(benchStart(binary, {}, false), answer ? pty::xtermAnswers() : pty::noAnswers());
  const auto first = run.firstByte(3000);
  while (run.bytes() < screenBytes && run.readSome(screenBytes - run.bytes(), 0, 3000) > 0) {
  }
  const auto screen = pty::Clock::now();
  run.signal(SIGTERM);
  run.waitForExit(kEndMs);
  Startup s;
  s.firstByteMs = std::chrono::duration<double, std::milli>(first - run.started()).count();
  s.screenMs = std::chrono::duration<double, std::milli>(screen - run.started()).count();
  return s;
}

// The bytes of the minimal program's screen: all it writes before it waits.
std::size_t minimalScreenBytes(const std::string& binary) {
  pty::Program run(benchStart(binary, {}, false), pty::noAnswers());
  run.readSome(1, 200, 3000);
  run.signal(SIGTERM);
  run.waitForExit(kEndMs);
  return run.bytes();
}

// The byte figures: exact, the same on any machine.
void byteFigures(Limits& limits, const std::string& binary) {
  // --- Sessions: bytes written against the least needed, and against
  // ncurses drawing the same screens. Each is typed a line at a time, then
  // again key by key, which makes an update of every key.
  Chunks one;
  addPass(one, "1");
  Chunks many;
  for (int i = 1; i < 200; ++i) addPass(many, "2");
  addPass(many, "1");
  const Chunks edit = editedLineSession();
  struct Session {
    std::string name;
    const Chunks& chunks;
    double leastLimit;
  };
  const Session sessions[] = {
      {"session 1: one pass", one, bench_limits::kOnePassBytesPerLeast},
      {"session 2: 200 passes", many, bench_limits::kManyPassesBytesPerLeast},
      {"session 3: a 255-character line edited", edit,
       bench_limits::kEditedLineBytesPerLeast},
  };
  for (const Session& s : sessions) {
    const SessionFigures f = runSession(binary, s.chunks, false, true);
    std::string detail = describe(f);
    if (f.replay.last.scrollCount() > 0) {
      detail += "; " + std::to_string(f.replay.last.scrollCount()) + " scrolls";
    }
    // The drawing's bytes: the colour questions, the palette and the Alt
    // keys' mode are counted apart.
    limits.check(s.name + ", bytes / least",
                 static_cast<double>(f.observed - f.colourBytes) / static_cast<double>(f.ink),
                 s.leastLimit, "", detail);
    std::printf("     %s\n", f.breakdown.c_str());
    checkPeer(limits, s.name.substr(0, s.name.find(':')), f);
    const SessionFigures k = runSession(binary, keyByKey(s.chunks), false, true);
    checkPeer(limits, s.name.substr(0, s.name.find(':')) + " key by key", k);
  }

  // --- One character typed in the middle of a line, in insert and in
  // overwrite mode: what is written beyond the glyphs that change.
  {
    Chunks mid;
    mid.push_back("1234567890");
    for (int i = 0; i < 5; ++i) mid.push_back(kLeft);
    mid.push_back(kInsert);
    const std::size_t insertAt = mid.size();
    mid.push_back("x");
    mid.push_back(kInsert);  // back to overwrite
    const std::size_t overwriteAt = mid.size();
    mid.push_back("y");
    mid.push_back(kClearLine);
    mid.push_back("10" + kEnter);
    addRestOfPass(mid);
    const SessionFigures f = runSession(binary, mid, true, true);
    for (auto [at, mode] : {std::pair{insertAt, "insert"}, std::pair{overwriteAt, "overwrite"}}) {
      const Screen& before = f.replay.replies[at + 1].before;
      const Screen& after = f.replay.replies[at + 2].before;
      const std::size_t changed = changedGlyphBytes(before, after);
      const std::uint64_t redrawn = f.replay.replies[at + 2].inkBefore - f.replay.replies[at + 1].inkBefore;
      const std::size_t written = f.replyBytes[at];
      const double beyond = static_cast<double>(written) - static_cast<double>(changed);
      char detail[160];
      std::snprintf(detail, sizeof detail,
                    "%zu bytes written; %zu bytes of changed glyphs; %llu redrawn by the editor",
                    written, changed, static_cast<unsigned long long>(redrawn));
      limits.check(std::string("one character mid-line (") + mode + "), bytes beyond glyphs",
                   beyond, bench_limits::kMidLineBytesBeyondGlyphs, "B", detail);
    }
    checkPeer(limits, "the mid-line session", f);
  }
}

// The time and memory figures: the machine's, for the report.
void timeFigures(Limits& limits, const std::string& binary, const std::string& minimal) {
  // --- Passes read from a file: time per pass and peak memory.
  {
    // ru_maxrss counts what the program's process held before its exec,
    // when it was still a fork of the bench: the sessions' freed memory goes
    // back to the system first, so that the figure is the program's own.
    malloc_trim(0);
    const std::string hundred = answersFile(100);
    const std::string tenThousand = answersFile(10000);
    std::vector<double> shortTimes;
    std::vector<long> shortPeaks;
    for (int i = 0; i < 7; ++i) {
      const FileRun r = runFromFile(binary, hundred);
      shortTimes.push_back(r.seconds / 100);
      shortPeaks.push_back(r.peakKiB);
    }
    std::vector<double> longTimes;
    std::vector<long> longPeaks;
    std::size_t longBytes = 0;
    for (int i = 0; i < 3; ++i) {
      const FileRun r = runFromFile(binary, tenThousand);
      longTimes.push_back(r.seconds / 10000);
      longPeaks.push_back(r.peakKiB);
      longBytes = r.bytes;
    }
    ::unlink(hundred.c_str());
    ::unlink(tenThousand.c_str());
    const double t100 = median(shortTimes);
    const double t10k = median(longTimes);
    const long m100 = median(shortPeaks);
    const long m10k = median(longPeaks);
    char detail[200];
    std::snprintf(detail, sizeof detail, "%.1f us per pass at 100, %.1f us at 10,000 (%zu bytes out)",
                  t100 * 1e6, t10k * 1e6, longBytes);
    limits.check("time per pass, 10,000 passes / 100 passes", t10k / t100,
                 bench_limits::kTimePerPassGrowth, "x", detail);
    std::snprintf(detail, sizeof detail, "peak %ld KiB at 100 passes, %ld KiB at 10,000", m100, m10k);
    limits.check("peak memory, 10,000 passes / 100 passes",
                 static_cast<double>(m10k) / static_cast<double>(m100),
                 bench_limits::kPeakMemoryGrowth, "x", detail);
  }

  // --- Redirected input: one line of 50 MB read from a file, the output to
  // a file; every byte is a key for the line editor.
  {
    constexpr std::size_t kLineBytes = 50u << 20;
    const std::string line = longLineFile(kLineBytes);
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) times.push_back(secondsFromFileToFile(binary, line));
    ::unlink(line.c_str());
    const double seconds = median(times);
    char detail[160];
    std::snprintf(detail, sizeof detail, "a %zu MB line in %.2f s (median of 3), stdout a file",
                  kLineBytes >> 20, seconds);
    limits.checkAtLeast("redirected input, a 50 MB line", static_cast<double>(kLineBytes >> 20) / seconds,
                        bench_limits::kLongLineMegabytesPerSecond, "MB/s", detail);
  }

  // --- Start-up to the whole first screen, beside a minimal C program:
  // with a terminal that answers the colour questions, and with one that
  // answers nothing (the program waits for no answer either way).
  {
    // The first screen is all the program writes before the first answer:
    // its modes, the colour questions and the palette among them, then the
    // drawing.
    const Replay start = replaySession({"10" + kEnter}, false);
    const std::size_t minimalScreen = minimalScreenBytes(minimal);
    for (const bool answered : {true, false}) {
      const ModeCodesSent codes = modeCodesSent(answered);
      const std::size_t quelmarScreen = codes.start.size() + start.replies[0].bytes;
      std::vector<double> qFirst, qScreen, mFirst, mScreen;
      for (int i = 0; i < 21; ++i) {
        const Startup q = startOnce(binary, quelmarScreen, answered);
        const Startup m = startOnce(minimal, minimalScreen, false);
        qFirst.push_back(q.firstByteMs);
        qScreen.push_back(q.screenMs);
        mFirst.push_back(m.firstByteMs);
        mScreen.push_back(m.screenMs);
      }
      char detail[300];
      std::snprintf(detail, sizeof detail,
                    "median of 21: quelmar %.3f ms (%zu bytes, %zu of them colour questions, "
                    "palette and Alt mode), minimal C %.3f ms (%zu bytes); first byte %.3f ms "
                    "vs %.3f ms",
                    median(qScreen), quelmarScreen, codes.start.size() - codes.drawingStart.size(),
                    median(mScreen), minimalScreen, median(qFirst), median(mFirst));
      limits.check(std::string("start-up to the first screen, ") +
                       (answered ? "terminal answers" : "no answer") + ", quelmar / minimal C",
                   median(qScreen) / median(mScreen), bench_limits::kStartUpAgainstMinimal, "x",
                   detail);
    }
  }

}

int runBench(const std::string& binary, const std::string& minimal, bool bytesOnly) {
  Limits limits;
  std::printf("quelmar: %s\n\n", binary.c_str());
  byteFigures(limits, binary);
  if (!bytesOnly) timeFigures(limits, binary, minimal);
  std::printf("\n%s\n", limits.allPassed ? "all limits met" : "some limits missed");
  return limits.allPassed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool bytesOnly = !args.empty() && args.front() == "--bytes";
  if (bytesOnly) args.erase(args.begin());
  const std::string binary = args.size() > 0 ? args[0] : QUELMAR_BINARY;
  const std::string minimal = args.size() > 1 ? args[1] : MINIMAL_SCREEN_BINARY;
  if (::access(binary.c_str(), X_OK) != 0 || ::access(minimal.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "quelmar_bench: cannot run %s or %s\n", binary.c_str(), minimal.c_str());
    return 2;
  }
  try {
    return runBench(binary, minimal, bytesOnly);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quelmar_bench: %s\n", e.what());
    return 2;
  }
}
