// SPDX-License-Identifier: MIT
#include "posix/handler_flags.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace handler_flags {
namespace {

volatile sig_atomic_t endSignal_ = 0;
volatile sig_atomic_t askedAgain_ = 0;
volatile sig_atomic_t breakAsked_ = 0;
int wakeRead_ = -1;
int wakeWrite_ = -1;
// Set with every byte written to the self-pipe: a wait drains it only then,
// so that a key read from a file costs no failed read of the pipe.
volatile sig_atomic_t woken_ = 0;

}  // namespace

int endRequested() { return endSignal_; }
void noteEndRequested(int sig) {
  if (endSignal_ == 0) endSignal_ = sig;
}
bool askedAgain() { return askedAgain_ != 0; }
void noteAskedAgain() { askedAgain_ = 1; }
bool breakAsked() { return breakAsked_ != 0; }
void noteBreakAsked() { breakAsked_ = 1; }

void openWakePipe() {
  int wakePipe[2];
  if (wakeRead_ < 0 && ::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeRead_ = wakePipe[0];
    wakeWrite_ = wakePipe[1];
  }
}

int wakeFd() { return wakeRead_; }

void wake() {
  woken_ = 1;
  if (wakeWrite_ < 0) return;
  const char byte = 0;
  // The pipe does not block: when it is full, the wait is woken already.
  [[maybe_unused]] const ssize_t n = ::write(wakeWrite_, &byte, 1);
}

void clearWake() {
  if (wakeRead_ < 0 || !woken_) return;
  // A signal landing between the flag and the drain writes its byte after
  // the flag is cleared, or is drained with its flags set: either way the
  // flags are looked at next.
  woken_ = 0;
  char bytes[64];
  while (::read(wakeRead_, bytes, sizeof bytes) > 0) {
  }
}

}  // namespace handler_flags
