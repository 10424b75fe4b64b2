// SPDX-License-Identifier: MIT
#include "posix/terminal_state.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include "vt/terminal_family.h"

#include "posix/handler_flags.h"
#include "posix/monotonic_clock.h"
#include "posix/output_channel.h"
#include "posix/tty_modes.h"
#include "vt/terminal_modes.h"

namespace terminal_state {
namespace {

// Codes kept in static storage, for the handlers. The undo codes change
// while the run goes: they are written into the slot not in use, then that
// slot is made the one in use by a single store.
struct Codes {
  std::array<char, kMaxModeCodes> bytes{};
  std::size_t size = 0;
  void set(std::string_view text) {
    size = 0;
    append(text);
  }
  void append(std::string_view text) {
    const std::size_t n = std::min(text.size(), bytes.size() - size);
    std::copy_n(text.data(), n, bytes.data() + size);
    size += n;
  }
  std::string_view view() const { return {bytes.data(), size}; }
};
Codes start_;
// Set again after a stop: written like the undo codes, into the slot not
// in use (the PC colours join them once the terminal has answered).
Codes againSlots_[2];
volatile sig_atomic_t againSlot_ = 0;
// Colours off, automatic wrap on, the terminal's own cursor shape, cursor
// shown, and whatever else the program's modes changed: in the codes of the
// terminal's family.
Codes undoSlots_[2];
volatile sig_atomic_t undoSlot_ = 0;
volatile sig_atomic_t answersAwaited_ = 0;
// When the answers are due: kAnswersWaitMs after the questions went out.
// Lock-free: the handlers read it.
std::atomic<std::int64_t> answersDue_{0};
// What a stop read off the keyboard's terminal while it waited for those
// answers: they and the keys among them belong to the run, which takes
// them back on its return.
char readAtStop_[4096];
volatile sig_atomic_t readAtStopLength_ = 0;
// Until the run's own are known, the drawing's, with no allocation: memory
// may be short from the first instruction.
const bool defaultsSet_ = [] {
  eachDrawingCode(
      xtermFamily(),
      [](std::string_view start, std::string_view again) {
        start_.append(start);
        againSlots_[0].append(again);
      },
      [](std::string_view undo) { undoSlots_[0].append(undo); });
  return true;
}();

std::string_view undo() { return undoSlots_[undoSlot_].view(); }
int modesFd_ = -1;
bool haveSaved_ = false;
termios saved_{};
termios changedModes_{};
bool outputModes_ = false;
// Where the terminal stands. Plain numbers, for handlers to read and write.
enum Phase : sig_atomic_t {
  kAsFound = 0,         // not armed yet, or put back at the end
  kInProgramModes = 1,  // in the program's modes
  kPutBackForStop = 2,  // put back for a stop, to be entered again
};
volatile sig_atomic_t phase_ = kAsFound;
// How many SIGINTs came since the last look: each is a press of the break
// key (or a signal sent), and the key wait gets one break key for each.
volatile sig_atomic_t interrupts_ = 0;
// How many times the terminal showed the break key typed ("^C") since the
// last look.
volatile sig_atomic_t echoedBreaks_ = 0;
volatile sig_atomic_t redraw_ = 0;
volatile sig_atomic_t resumed_ = 0;
bool pipeSignalIgnored_ = false;
bool handlersInstalled_ = false;
// Set with the wake by every handler that leaves work; cleared only by the
// key wait's look at the flags, unlike the wake, which an output's wait for
// room also clears.
volatile sig_atomic_t handlerWork_ = 1;

// Signals that ask the run to end: it unwinds to its end as any other end
// does, so that the screen or the transcript so far is kept, then ends by
// the signal.
constexpr int kEndRequestSignals[] = {SIGTERM, SIGHUP};
// Signals whose default action ends the process, beyond SIGINT (the break
// key) and SIGPIPE (ignored: a closed reader shows as a failed write). They
// end the run on the spot.
constexpr int kEndingSignals[] = {
    SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// Faults: the terminal is put back before the process dies of them.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

// Reads the keyboard's terminal until the device-attributes answer (ESC [ ?
// ... c) has come, or the answers are due, or for the handlers' stall limit
// at most: what is read is dropped at an end, and kept for the return at a
// stop (`keep`). A stop whose room is full reads no more: the terminal keeps
// the rest, keys and answers, for the run to read on its return.
void awaitAnswers(bool keep) {
  if (!answersAwaited_ || modesFd_ < 0) return;
  answersAwaited_ = 0;
  const std::int64_t now = monotonicMs();
  const std::int64_t end = std::min(answersDue_.load(), now + output_channel::kHandlerStallMs);
  int seen = 0;  // of ESC [ ?, then 3: in its parameters
  for (std::int64_t left = end - now; left > 0; left = end - monotonicMs()) {
    pollfd p{modesFd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (p.revents & POLLIN) == 0) return;
    char bytes[256];
    std::size_t want = sizeof bytes;
    if (keep) {
      want = std::min(want, sizeof readAtStop_ - static_cast<std::size_t>(readAtStopLength_));
      if (want == 0) return;
    }
    const ssize_t n = ::read(modesFd_, bytes, want);
    if (n <= 0) return;
    if (keep) {
      const std::size_t length = static_cast<std::size_t>(readAtStopLength_);
      std::memcpy(readAtStop_ + length, bytes, static_cast<std::size_t>(n));
      readAtStopLength_ = static_cast<sig_atomic_t>(length + static_cast<std::size_t>(n));
    }
    for (ssize_t i = 0; i < n; ++i) {
      const char b = bytes[i];
      if (seen == 3 && b == 'c') return;
      if (seen == 3 && ((b >= '0' && b <= '9') || b == ';')) continue;
      // The 8-bit CSI stands for ESC [.
      seen = b == '\x9b' ? 2 : b == "\x1b[?"[seen] ? seen + 1 : b == '\x1b' ? 1 : 0;
    }
  }
}

// The actions found at start for the signals that end the run on the spot:
// the default, or a sanitizer's handler whose report must not be lost.
struct sigaction previous_[NSIG];

// Faults that happen again when the faulting instruction runs again.
bool recurs(int sig, const siginfo_t* info) {
  return info != nullptr && info->si_code > 0 &&
         (sig == SIGSEGV || sig == SIGBUS || sig == SIGILL || sig == SIGFPE);
}

// After a second end signal: the end is given kWatchdogSeconds at a time,
// as long as the output takes something meanwhile; an end that makes none
// (held up where no wait of the main path sees the signal) is ended from
// here, by the signal that asked first. Armed by the second signal.
constexpr unsigned kWatchdogSeconds = 1;
void resetToDefault(int sig);
volatile sig_atomic_t watchdogArmed_ = 0;
std::size_t watchdogTaken_ = 0;

void armWatchdog() {
  watchdogTaken_ = output_channel::taken();
  watchdogArmed_ = 1;
  ::alarm(kWatchdogSeconds);
}

void onWatchdog() {
  const std::size_t taken = output_channel::taken();
  if (taken != watchdogTaken_) {
    watchdogTaken_ = taken;
    ::alarm(kWatchdogSeconds);
    return;
  }
  const int sig = handler_flags::endRequested();
  restore();
  // Blocked in this handler, the signal is delivered, by default, once it
  // returns.
  resetToDefault(sig);
  ::raise(sig);
}

void onFatalSignal(int sig, siginfo_t* info, void*) {
  const int savedErrno = errno;
  // The watchdog's alarm (or any SIGALRM once it is armed: the run is
  // ending by an end signal already).
  if (sig == SIGALRM && watchdogArmed_) {
    onWatchdog();
    errno = savedErrno;
    return;
  }
  restore();
  // What was there before takes the signal: the default action ends the
  // process as it would have, a sanitizer reports first. A fault happens
  // again as soon as the handler returns; a signal sent is sent again, and
  // delivered once the handler returns.
  ::sigaction(sig, &previous_[sig], nullptr);
  if (!recurs(sig, info)) ::raise(sig);
  errno = savedErrno;
}

void wake() {
  handlerWork_ = 1;
  handler_flags::wake();
}

void resetToDefault(int sig) {
  struct sigaction sa{};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  ::sigaction(sig, &sa, nullptr);
}

void onEndRequest(int sig) {
  const int savedErrno = errno;
  if (handler_flags::endRequested() == 0) {
    handler_flags::noteEndRequested(sig);
  } else if (!handler_flags::askedAgain()) {
    // Asked again (timeout(1) signals the program, then its group): an end
    // whose output takes what it is given goes on to its last byte; one
    // whose output takes nothing gives up at once. The main path sees to it
    // when it wakes, and the watchdog where it does not.
    handler_flags::noteAskedAgain();
    armWatchdog();
  } else {
    // A third time: whatever holds the run up, it ends now. The signal is
    // blocked in its handler and delivered, by default, once it returns.
    restore();
    resetToDefault(sig);
    ::raise(sig);
  }
  wake();
  errno = savedErrno;
}

// One SIGINT more, and whether the terminal echoed it: called with every
// signal blocked (in the handler, or where a pending one is taken). The
// terminal sends it for the key typed (the kernel's own signal), and echoes
// the key as it sends it if the modes set now echo it; kill(1) and the like
// echo nothing.
void countInterrupt(const siginfo_t* info) {
  const bool typed = info != nullptr && info->si_code == SI_KERNEL;
  if (typed && phase_ == kInProgramModes && haveSaved_ &&
      !breakKeyEchoErase(changedModes_).empty())
    echoedBreaks_ = echoedBreaks_ + 1;
  interrupts_ = interrupts_ + 1;
}

void onInterrupt(int, siginfo_t* info, void*) {
  const int savedErrno = errno;
  countInterrupt(info);
  handler_flags::noteBreakAsked();
  wake();
  errno = savedErrno;
}

void onWindowChange(int) {
  const int savedErrno = errno;
  redraw_ = 1;
  wake();
  errno = savedErrno;
}

void putBack(bool writeUndo, bool forStop = false);

void onStop(int) {
  const int savedErrno = errno;
  if (phase_ != kAsFound) {
    putBack(true, true);
    phase_ = kPutBackForStop;
  }
  ::kill(::getpid(), SIGSTOP);
  errno = savedErrno;
}

// Whether the program's process group is the terminal's foreground group
// (or there is no terminal to own).
bool inForeground() {
  if (modesFd_ < 0) return true;
  const pid_t foreground = ::tcgetpgrp(modesFd_);
  return foreground < 0 || foreground == ::getpgrp();
}

void onContinue(int) {
  const int savedErrno = errno;
  if (phase_ != kAsFound && !inForeground()) {
    // Sent on in the background (bg, kill -CONT): the terminal and its
    // modes are the shell's. The job stops again, as its next read of the
    // terminal would stop it, until it is brought to the foreground.
    phase_ = kPutBackForStop;
    if (handler_flags::endRequested() == 0) ::raise(SIGTTIN);
    errno = savedErrno;
    return;
  }
  reenter();
  resumed_ = 1;
  redraw_ = 1;
  wake();
  errno = savedErrno;
}

void install(int sig, void (*handler)(int), int flags) {
  struct sigaction sa{};
  sa.sa_handler = handler;
  // Other signals wait while a handler puts the terminal back.
  sigfillset(&sa.sa_mask);
  sa.sa_flags = flags;
  ::sigaction(sig, &sa, nullptr);
}

// A signal the program was started with ignored (nohup, trap '' INT) stays
// ignored: whoever started it asked for that.
bool inheritedIgnored(int sig) {
  struct sigaction old{};
  return ::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

void installUnlessIgnored(int sig, void (*handler)(int), int flags) {
  if (!inheritedIgnored(sig)) install(sig, handler, flags);
}

// The handler of a signal that ends the run on the spot, keeping the action
// found, to hand the signal on to it. On a stack of its own, so that a
// stack overflow is caught too.
void installEnding(int sig) {
  struct sigaction sa{};
  sa.sa_sigaction = onFatalSignal;
  sigfillset(&sa.sa_mask);
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  if (::sigaction(sig, nullptr, &previous_[sig]) != 0 || previous_[sig].sa_handler == SIG_IGN)
    return;
  ::sigaction(sig, &sa, nullptr);
}

// A stack for the handlers of faults, unless one is set up already (a
// sanitizer's).
alignas(16) char signalStack_[64 * 1024];
void setSignalStack() {
  stack_t current{};
  if (::sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) return;
  stack_t ours{};
  ours.ss_sp = signalStack_;
  ours.ss_size = sizeof signalStack_;
  ::sigaltstack(&ours, nullptr);
}

// The one road back to the modes found at start, with the undo codes or
// after the caller has written them. No handler may cut in between the test
// and the last byte: its own restore would see the work as done and end the
// process half-way.
void putBack(bool writeUndo, bool forStop) {
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &before);
  if (phase_ == kInProgramModes) {
    phase_ = kAsFound;
    // An output that takes nothing gets no more time than it takes to give
    // up on it: a stalled terminal holds up no end.
    if (writeUndo && outputModes_)
      output_channel::writeBounded(undo(), output_channel::kHandlerStallMs);
    // The answers still on their way are read here, in raw mode, not by
    // the shell.
    awaitAnswers(forStop);
    // The modes change once the codes are out, unless the output is stuck.
    if (haveSaved_)
      ::tcsetattr(modesFd_, output_channel::stalled() ? TCSANOW : TCSADRAIN, &saved_);
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace

void arm(int modesFd, const termios* saved, const termios* changed, int outputFd,
         bool outputModes) {
  modesFd_ = modesFd;
  haveSaved_ = saved != nullptr && changed != nullptr;
  if (haveSaved_) {
    saved_ = *saved;
    changedModes_ = *changed;
  }
  outputModes_ = outputModes;
  output_channel::open(outputFd);
}

void enterModes() {
  // No handler sees the modes set and the phase not yet saying so. SIGTTOU
  // stays open: a run started in the background stops there, as any job
  // that sets its terminal's modes does, rather than set them over the
  // shell's.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  sigdelset(&all, SIGTTOU);
  ::pthread_sigmask(SIG_BLOCK, &all, &before);
  phase_ = kInProgramModes;
  // TCSANOW: keys typed before the start are kept, not flushed.
  if (haveSaved_) ::tcsetattr(modesFd_, TCSANOW, &changedModes_);
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void sendModeCodes() {
  answersDue_ = monotonicMs() + kAnswersWaitMs;
  if (outputModes_) output_channel::write(start_.view());
}

// The end waits for the answers no longer than for an output that takes
// nothing.
static_assert(kAnswersWaitMs <= output_channel::kStallMs);

std::int64_t answersDueMs() { return answersDue_; }

void restore() { putBack(true); }

std::string_view undoModes() {
  // Nothing to undo where the modes were already put back (a stop, a job
  // sent on in the background).
  return outputModes_ && phase_ == kInProgramModes ? programModesUndone() : std::string_view();
}

std::string_view programModesUndone() { return undo(); }

void setModeCodes(std::string_view start, std::string_view again, std::string_view undo) {
  start_.set(start);
  setAgain(again);
  setUndo(undo);
}

void setAgain(std::string_view again) {
  const sig_atomic_t next = 1 - againSlot_;
  againSlots_[next].set(again);
  againSlot_ = next;
}

void setUndo(std::string_view undo) {
  const sig_atomic_t next = 1 - undoSlot_;
  undoSlots_[next].set(undo);
  undoSlot_ = next;
}

void setAnswersAwaited(bool awaited) { answersAwaited_ = awaited ? 1 : 0; }

std::string takeReadAtStop() {
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &before);
  std::string read(readAtStop_, static_cast<std::size_t>(readAtStopLength_));
  readAtStopLength_ = 0;
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return read;
}

void restoreAfterUndoWritten() { putBack(false); }

void reenter() {
  // Also after a stop that did not pass through our handler (SIGSTOP): the
  // shell may have put its own modes back meanwhile.
  if (phase_ == kAsFound) return;
  if (haveSaved_) ::tcsetattr(modesFd_, TCSANOW, &changedModes_);
  if (outputModes_)
    output_channel::writeBounded(againSlots_[againSlot_].view(), output_channel::kHandlerStallMs);
  phase_ = kInProgramModes;
}

bool leftToTheShell() { return phase_ == kPutBackForStop && !inForeground(); }

void takeBackInForeground() {
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &before);
  if (phase_ != kAsFound && inForeground()) {
    reenter();
    resumed_ = 1;
    redraw_ = 1;
    wake();
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void changeModes(const termios& modes) {
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &before);
  if (haveSaved_) {
    changedModes_ = modes;
    if (phase_ == kInProgramModes) ::tcsetattr(modesFd_, TCSANOW, &changedModes_);
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void installSignalHandlers() {
  handler_flags::openWakePipe();
  for (int sig : kEndRequestSignals) installUnlessIgnored(sig, onEndRequest, 0);
  setSignalStack();
  for (int sig : kEndingSignals) installEnding(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) installEnding(sig);
  for (int sig : kCrashSignals) installEnding(sig);
  if (!inheritedIgnored(SIGINT)) {
    struct sigaction sa{};
    sa.sa_sigaction = onInterrupt;
    sigfillset(&sa.sa_mask);
    sa.sa_flags = SA_SIGINFO;
    ::sigaction(SIGINT, &sa, nullptr);
  }
  install(SIGWINCH, onWindowChange, 0);
  installUnlessIgnored(SIGTSTP, onStop, 0);
  install(SIGCONT, onContinue, 0);
  // A closed terminal or pipe shows as a failed write, not a silent death
  // that leaves the modes behind.
  pipeSignalIgnored_ = inheritedIgnored(SIGPIPE);
  install(SIGPIPE, SIG_IGN, 0);
  handlersInstalled_ = true;
}

bool pipeSignalInheritedIgnored() {
  return handlersInstalled_ ? pipeSignalIgnored_ : inheritedIgnored(SIGPIPE);
}

int endBySignal(int sig) {
  restore();
  resetToDefault(sig);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(sig);
  return 128 + sig;  // only when the signal did not end the process
}

bool takeHandlerWork() {
  // Cleared before the flags are looked at: a handler that lands after
  // this sets it again, so its flag is seen now or on the next look.
  if (!handlerWork_) return false;
  handlerWork_ = 0;
  return true;
}

Interrupt takeInterrupt(const termios* quiet) {
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &before);
  if (interrupts_ != 0 && quiet != nullptr && haveSaved_ && phase_ == kInProgramModes &&
      !breakKeyEchoErase(changedModes_).empty()) {
    // From the first break on, a press of the break key is no longer echoed:
    // its "^C" would land among what the program writes next, where no erase
    // can find it.
    ::tcsetattr(modesFd_, TCSANOW, quiet);
    // A press the terminal took before the change was echoed in the modes
    // that echo: its signal waits, blocked, and is counted as such before
    // those modes are left.
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    const timespec now{};
    siginfo_t info{};
    while (::sigtimedwait(&interrupt, &info, &now) == SIGINT) countInterrupt(&info);
    changedModes_ = *quiet;
  }
  const Interrupt taken{static_cast<int>(interrupts_), static_cast<int>(echoedBreaks_)};
  interrupts_ = 0;
  echoedBreaks_ = 0;
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return taken;
}

bool takeResumed() {
  if (!resumed_) return false;
  resumed_ = 0;
  return true;
}

bool takeRedraw() {
  if (!redraw_) return false;
  redraw_ = 0;
  return true;
}

}  // namespace terminal_state
