// SPDX-License-Identifier: MIT
#include "posix/terminal.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "console/run_end.h"
#include "plain/redirected_input.h"
#include "plain/transcript.h"
#include "posix/handler_flags.h"
#include "posix/line_keys.h"
#include "posix/monotonic_clock.h"
#include "posix/output_channel.h"
#include "posix/terminal_state.h"
#include "posix/tty_modes.h"
#include "vt/key_decoder.h"
#include "vt/renderer.h"
#include "vt/terminal_modes.h"

namespace {

constexpr int kIn = STDIN_FILENO;
constexpr int kOut = STDOUT_FILENO;
constexpr auto kAbortPause = std::chrono::milliseconds(300);

// A job in the background whose terminal read finds SIGTTIN ignored is
// refused the read (EIO) instead of stopped: its input has not ended, the
// terminal is the shell's for now.
bool readRefusedInBackground() {
  if (errno != EIO) return false;
  const pid_t foreground = ::tcgetpgrp(kIn);
  return foreground >= 0 && foreground != ::getpgrp();
}
constexpr int kBackgroundLookMs = 250;

bool pollReady(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

// The character set of the locale the player chose (LC_ALL, LC_CTYPE, LANG).
std::string_view localeCodeset() {
  if (std::setlocale(LC_CTYPE, "") == nullptr) return "UTF-8";
  const char* codeset = ::nl_langinfo(CODESET);
  return codeset != nullptr ? std::string_view(codeset) : std::string_view("UTF-8");
}

// Standard input and output are the same terminal.
bool sameTerminal() {
  struct stat in {};
  struct stat out {};
  return ::fstat(kIn, &in) == 0 && ::fstat(kOut, &out) == 0 && in.st_rdev == out.st_rdev;
}

std::optional<std::string_view> environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string_view(value);
}

struct ScreenAndKeys {
  std::unique_ptr<ScreenOutput> output;
  std::unique_ptr<KeyReader> reader;
  LineKeys* lineKeys = nullptr;
};

ScreenAndKeys screenAndKeysFor(const RunMode& mode) {
  ScreenAndKeys io;
  LineScreen* lines = nullptr;
  switch (mode.output) {
    case RunMode::Output::Escapes:
      io.output = std::make_unique<Renderer>(mode.colors, *mode.family, mode.charset);
      break;
    case RunMode::Output::Lines: {
      auto screen = std::make_unique<LineScreen>(mode.charset);
      lines = screen.get();
      io.output = std::move(screen);
      break;
    }
    case RunMode::Output::Transcript:
      io.output = std::make_unique<Transcript>(mode.charset);
      break;
  }
  switch (mode.keys) {
    case RunMode::Keys::Decoder: {
      auto decoder = std::make_unique<KeyDecoder>();
      decoder->setCharset(mode.charset);
      io.reader = std::move(decoder);
      break;
    }
    case RunMode::Keys::Lines:
      // The line mode's keyboard tells its screen where each echo went; the
      // mode reads lines only where the screen is one of lines.
    {
      auto keys = std::make_unique<LineKeys>(*lines, kIn, mode.charset);
      io.lineKeys = keys.get();
      io.reader = std::move(keys);
      break;
    }
    case RunMode::Keys::Redirected:
      io.reader = std::make_unique<RedirectedInput>();
      break;
  }
  return io;
}

}  // namespace

Terminal::Terminal(const StartOptions& options)
    : mode_(runMode({.inputIsTerminal = ::isatty(kIn) == 1,
                     .outputIsTerminal = ::isatty(kOut) == 1,
                     .sameTerminal = sameTerminal(),
                     .term = environment("TERM"),
                     .noColor = environment("NO_COLOR"),
                     .options = options,
                     .codeset = localeCodeset()})) {
  ScreenAndKeys io = screenAndKeysFor(mode_);
  output_ = std::move(io.output);
  reader_ = std::move(io.reader);
  lineKeys_ = io.lineKeys;

  lastWakeMs_ = nowMs();
  const int modesFd = mode_.modesOn == RunMode::ModesOn::Input    ? kIn
                      : mode_.modesOn == RunMode::ModesOn::Output ? kOut
                                                                  : -1;
  haveModes_ = modesFd >= 0 && ::tcgetattr(modesFd, &saved_) == 0;
  if (haveModes_) changed_ = changedModes(saved_, mode_.modesChange, mode_.charset);
  const ModeCodes codes = modeCodes(mode_, playerColours_);
  terminal_state::setModeCodes(codes.start, codes.again, undoCodes(mode_, playerColours_));
  if (mode_.asksColours) {
    // From the questions on, until the terminal has answered them all.
    reader_->expectReplies();
  }
  // What puts the terminal back, and the handlers that do it, are in place
  // before the terminal changes: a signal at any moment from here finds
  // them, and so does memory running out (the entry puts back what arm()
  // knows). Nothing allocated before this point changed anything.
  terminal_state::arm(modesFd, haveModes_ ? &saved_ : nullptr, haveModes_ ? &changed_ : nullptr,
                      kOut, mode_.output == RunMode::Output::Escapes);
  terminal_state::installSignalHandlers();
  terminal_state::enterModes();
  if (haveModes_ && mode_.takesEarlyKeys()) takeEarlyKeys((saved_.c_lflag & ICANON) != 0);
  if (reader_->awaitingReplies()) terminal_state::setAnswersAwaited(true);
  terminal_state::sendModeCodes();
  output_->forget(querySize());
}

Terminal::~Terminal() { terminal_state::restore(); }

// What was typed before raw mode went through the line discipline, which
// made each Enter a line feed (and ended its lines with line feeds in any
// case): there a line feed is Enter. Keys typed from now on keep their own
// meaning, Ctrl+J included.
void Terminal::takeEarlyKeys(bool typedAsLines) {
  int waiting = 0;
  if (::ioctl(kIn, FIONREAD, &waiting) != 0) return;
  std::string early;
  while (early.size() < static_cast<std::size_t>(waiting)) {
    pollfd p{kIn, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) break;
    char buffer[4096];
    const std::size_t want =
        std::min(sizeof buffer, static_cast<std::size_t>(waiting) - early.size());
    const ssize_t n = ::read(kIn, buffer, want);
    if (n <= 0) break;
    early.append(buffer, static_cast<std::size_t>(n));
  }
  if (typedAsLines) std::replace(early.begin(), early.end(), '\n', '\r');
  lastWakeMs_ = nowMs();
  reader_->feed(early, lastWakeMs_);
}

TerminalSize Terminal::querySize() const {
  winsize ws{};
  if (::ioctl(kOut, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    return {ws.ws_row, ws.ws_col};
  }
  return {};
}

// A write that fails ends the run: there is no one left to show it to, or
// nowhere to keep it. At the end itself the failure is only noted. Once an
// end is asked, an output that takes nothing is given up (ETIMEDOUT).
void Terminal::write(const std::string& bytes) {
  if (writeError_ != 0) return;
  writeError_ = output_channel::write(bytes);
  if (writeError_ != 0 && !finishing_) throw RunEnded{.writeError = writeError_};
}

void Terminal::attach(Screen& screen) {
  lastScreen_ = &screen;
  output_->attach(screen);
}

void Terminal::present(Screen& screen) {
  lastScreen_ = &screen;
  redrawIfAsked();
  write(output_->render(screen));
  reader_->screenShown();
}

// A resize or a return from a stop: what the terminal shows is unknown.
bool Terminal::redrawIfAsked() {
  const bool resumed = terminal_state::takeResumed();
  const bool redraw = terminal_state::takeRedraw();
  if (resumed) {
    // The stop read the terminal's answers that were on their way, and any
    // keys among them: they come first. Answers still awaited are waited
    // for again at the next stop or end.
    const std::string readAtStop = terminal_state::takeReadAtStop();
    if (!readAtStop.empty()) {
      reader_->feed(readAtStop, lastWakeMs_);
      takeAnswers();
    }
    if (reader_->awaitingReplies()) terminal_state::setAnswersAwaited(true);
    return output_->resume(querySize());
  }
  return redraw && output_->forget(querySize());
}

// Reads what the input has within the timeout (-1: as long as it takes).
// False when the input has ended.
bool Terminal::readInput(int timeoutMs) {
  // Sent on in the background with SIGTTIN ignored (a job that reads its
  // terminal is not stopped then): the terminal is the shell's until fg.
  if (terminal_state::leftToTheShell()) {
    waitForTheForeground(timeoutMs);
    return true;
  }
  pollfd p[2] = {{kIn, POLLIN, 0}, {handler_flags::wakeFd(), POLLIN, 0}};
  const int ready = ::poll(p, p[1].fd >= 0 ? 2 : 1, timeoutMs);
  lastWakeMs_ = nowMs();
  // Timeout, or a signal to look at.
  if (ready <= 0 || p[0].revents == 0) return true;
  // A handler that ran since the poll may have read what was there (a stop
  // reads the terminal's answers): the read must not block on it.
  if (p[1].fd >= 0 && pollReady(p[1].fd) && !pollReady(kIn)) return true;
  char buffer[4096];
  const ssize_t n = ::read(kIn, buffer, sizeof buffer);
  if (n < 0 && readRefusedInBackground()) {
    waitForTheForeground(timeoutMs);
    return true;
  }
  if (n < 0) return errno == EINTR || errno == EAGAIN;
  if (n == 0) return false;
  reader_->feed(std::string_view(buffer, static_cast<std::size_t>(n)), lastWakeMs_);
  takeAnswers();
  return true;
}

// The input meanwhile is the shell's: the wait is for a signal, the
// timeout, or a look at whether fg has brought the job back (fg sends no
// SIGCONT to a job that runs), which then re-enters the program's modes
// and asks for the redraw, as a continue in the foreground does.
void Terminal::waitForTheForeground(int timeoutMs) {
  pollfd p{handler_flags::wakeFd(), POLLIN, 0};
  ::poll(&p, 1, timeoutMs < 0 ? kBackgroundLookMs : std::min(timeoutMs, kBackgroundLookMs));
  lastWakeMs_ = nowMs();
  terminal_state::takeBackInForeground();
}

// The terminal's answers about the player's colours: from now on the end
// gives back those reported.
void Terminal::takeAnswers() {
  if (!mode_.asksColours || answersTaken_) return;
  for (const std::string& answer : reader_->takeReplies()) playerColours_.take(answer);
  if (reader_->awaitingReplies()) return;
  // Every answer is in: the PC colours are set now for the colours
  // reported, unless the answers came too late (the run well under way) or
  // the run is ending.
  answersTaken_ = true;
  terminal_state::setAnswersAwaited(false);
  if (finishing_ || nowMs() > terminal_state::answersDueMs()) return;
  playerColours_.answered();
  terminal_state::setUndo(undoCodes(mode_, playerColours_));
  terminal_state::setAgain(modeCodes(mode_, playerColours_).again);
  write(playerColours_.pcColours(mode_.palette, true));
}

// At the end, before the codes that give the player's colours back: the
// answers already waiting are read, and those still on their way waited for
// until they are due (a slow link), so that the colours given back are the
// player's and no answer reaches the shell. A second end signal cuts the
// wait short.
void Terminal::readLateAnswers() {
  if (!mode_.asksColours) return;
  while (reader_->awaitingReplies() && !handler_flags::askedAgain()) {
    const std::int64_t left = terminal_state::answersDueMs() - nowMs();
    handler_flags::clearWake();
    if (left <= 0 && !pollReady(kIn)) break;
    if (!readInput(static_cast<int>(std::max<std::int64_t>(left, 0)))) break;
  }
}

std::int64_t Terminal::nowMs() const { return monotonicMs(); }

// Every flag is looked at before the next poll once a handler has left work;
// the look itself stays apart, so that a key read from a file only asks.
std::optional<Key> Terminal::ownKey() {
  if (breaksLeft_ == 0 && !terminal_state::takeHandlerWork()) return std::nullopt;
  return handlerWork();
}

std::optional<Key> Terminal::handlerWork() {
  handler_flags::clearWake();
  if (const int sig = handler_flags::endRequested()) throw RunEnded{.signal = sig};
  // In the line mode the break key is echoed no more once one is taken: the
  // run is ending, and the one key it still reads is read without echo.
  const termios quiet = oneKeyModes(changed_);
  const bool lineMode = lineKeys_ != nullptr && haveModes_;
  const terminal_state::Interrupt interrupt =
      terminal_state::takeInterrupt(lineMode ? &quiet : nullptr);
  // The terminal showed the key typed when it sent its signal ("^C"), right
  // where the program had left off: the echoes are erased.
  std::string erase;
  for (int echo = 0; echo < interrupt.echoed; ++echo) erase += breakKeyEchoErase(changed_);
  if (!erase.empty()) write(erase);
  // One break key for each signal: the second press of a quick pair is the
  // key the end's wait takes.
  breaksLeft_ += interrupt.asked;
  if (breaksLeft_ > 0) {
    --breaksLeft_;
    return Key::of(KeyCode::CtrlBreak);
  }
  if (lastScreen_ != nullptr && redrawIfAsked()) {
    write(output_->render(*lastScreen_));
    reader_->screenShown();
  }
  return std::nullopt;
}

void Terminal::waitAndTake(int timeoutMs) {
  if (!readInput(timeoutMs)) inputEnded_ = true;
}

std::optional<Key> Terminal::waitKey() { return nextKey(*reader_, *this, Wait::Block); }

std::optional<Key> Terminal::readyKey() { return nextKey(*reader_, *this, Wait::Poll); }

std::optional<Key> Terminal::waitAnyKey() {
  if (lineKeys_ == nullptr || !haveModes_) return waitKey();
  terminal_state::changeModes(oneKeyModes(changed_));
  lineKeys_->setEchoed(false);
  // However the wait ends, the line mode comes back.
  struct LineModeBack {
    Terminal& terminal;
    ~LineModeBack() {
      terminal.lineKeys_->setEchoed(true);
      terminal_state::changeModes(terminal.changed_);
    }
  } back{*this};
  // Ctrl+D typed in the line mode ended the input for lines only: a key can
  // still be read one at a time (a terminal gone ends this read too).
  inputEnded_ = false;
  return waitKey();
}

void Terminal::discardTypeAhead() {
  // Only a keyboard types ahead: a file's later lines are its answers.
  if (!mode_.keyboard()) return;
  if (reader_->awaitingReplies()) {
    // The terminal's answers may be among the bytes waiting: they are read,
    // not flushed, and only the keys among them are dropped.
    while (pollReady(kIn) && readInput(0)) {
    }
  } else {
    ::tcflush(kIn, TCIFLUSH);
  }
  reader_->clear();
}

// A signal that asks the run to end cuts the pause short.
void Terminal::pause() {
  const std::int64_t end = nowMs() + kAbortPause.count();
  for (std::int64_t left = kAbortPause.count(); left > 0; left = end - nowMs()) {
    handler_flags::clearWake();
    if (handler_flags::endRequested() != 0) return;
    pollfd p{handler_flags::wakeFd(), POLLIN, 0};
    if (p.fd < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(left));
      return;
    }
    ::poll(&p, 1, static_cast<int>(left));
  }
}

void Terminal::finish(Screen& screen) {
  finishing_ = true;
  // With the answers from elsewhere, what comes after the run (the shell's
  // prompt) starts on a row of its own.
  if (!mode_.keyboard() && screen.column() != 1) screen.newLine();
  if (writeError_ != 0) {
    terminal_state::restore();
    return;
  }
  readLateAnswers();
  // One write: the last update, then the codes that undo the program's
  // modes (none where it sent none).
  std::string last = output_->finish(screen);
  last += terminal_state::undoModes();
  write(last);
  terminal_state::restoreAfterUndoWritten();
}
