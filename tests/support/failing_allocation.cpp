// SPDX-License-Identifier: MIT
// Linked into a test build of the program, never into the program itself:
// with QUELMAR_FAILING_ALLOCATION=N in its environment, the Nth call of
// operator new fails as an allocation that finds no memory does (the new
// handler runs, which in the program gives the memory reserve back and
// throws std::bad_alloc), and every other one is as ever. A test runs it for
// each N in turn to fail each allocation of a stretch of the run alone. The
// failure is told on standard error (kFailedNotice), for the test to know
// that it came.
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <new>

#include "tests/support/failing_allocation.h"

namespace {

long failing() {
  static const long n = [] {
    const char* value = std::getenv("QUELMAR_FAILING_ALLOCATION");
    return value != nullptr ? std::atol(value) : 0L;
  }();
  return n;
}

long calls_ = 0;

}  // namespace

void* operator new(std::size_t size) {
  if (size == 0) size = 1;
  bool fails = ++calls_ == failing();
  for (;;) {
    if (!fails) {
      if (void* memory = std::malloc(size)) return memory;
    }
    if (fails) (void)!::write(STDERR_FILENO, kFailedNotice.data(), kFailedNotice.size());
    fails = false;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void* operator new[](std::size_t size) { return ::operator new(size); }
