// SPDX-License-Identifier: MIT
#include "creation/memory_reserve.h"

#include <cstdlib>
#include <new>

namespace memory_reserve {
namespace {

// Room for what follows a failed allocation: the exception itself, the last
// update or transcript of the screen, the terminal put back. It is also
// larger than the pool the C++ runtime sets aside for exceptions before the
// program starts, so that a reserve taken means that pool was taken too and
// every later throw finds room.
constexpr std::size_t kReserveBytes = 256 * 1024;

void* reserve_ = nullptr;

void onOutOfMemory() {
  // The first failure ends the run; the ones while it unwinds find the
  // reserve gone and fail at once.
  std::free(reserve_);
  reserve_ = nullptr;
  throw std::bad_alloc();
}

}  // namespace

bool take() {
  reserve_ = std::malloc(kReserveBytes);
  if (reserve_ == nullptr) return false;
  std::set_new_handler(onOutOfMemory);
  return true;
}

}  // namespace memory_reserve
