// SPDX-License-Identifier: MIT
// The program's writes to its output: every byte through an output that
// fills up, and a handler that cuts into an update carries on the sequence
// the update was cut in before writing its own codes, after which the
// update goes on where the handler left it.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "posix/output_channel.h"
#include "read_to_end.h"
#include "vt/sequence_end.h"

namespace {

// Bytes waiting in a pipe, once at least `count` are, within 10 s.
bool waitFor(int readEnd, int count) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    int waiting = 0;
    if (::ioctl(readEnd, FIONREAD, &waiting) == 0 && waiting >= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// The channel's own descriptor for the pipe is let go, so that the reader
// sees the end of it.
void letGo() {
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  output_channel::open(null);
  ::close(null);
}

constexpr std::string_view kHandlerCodes = "UNDO";

void onSignal(int) { output_channel::writeBounded(kHandlerCodes, 5000); }

// A pipe of one page, full before the update is half written.
struct SmallPipe {
  int fds[2] = {-1, -1};
  int capacity = 0;
  SmallPipe() {
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    ::fcntl(fds[1], F_SETPIPE_SZ, 4096);
    capacity = ::fcntl(fds[1], F_GETPIPE_SZ);
  }
  ~SmallPipe() {
    for (int fd : fds)
      if (fd >= 0) ::close(fd);
  }
};

// Cursor moves of 7 bytes each: a page of them ends inside one.
std::string movesUpdate(int capacity) {
  std::string update;
  while (update.size() < 3 * static_cast<std::size_t>(capacity)) update += "\x1b[1;40H";
  return update;
}

TEST(OutputChannel, EveryByteOfAnUpdateGoesThroughAnOutputThatFillsUp) {
  SmallPipe pipe;
  ASSERT_GT(pipe.capacity, 0);
  output_channel::open(pipe.fds[1]);
  const std::string update = movesUpdate(pipe.capacity);
  std::string got;
  std::thread reader([&] { got = readToEnd(pipe.fds[0]); });
  EXPECT_EQ(output_channel::write(update), 0);
  EXPECT_FALSE(output_channel::stalled());
  letGo();
  ::close(pipe.fds[1]);
  pipe.fds[1] = -1;
  reader.join();
  EXPECT_TRUE(got == update);
}

TEST(OutputChannel, AHandlerThatCutsInWritesAfterTheSequenceTheUpdateWasCutIn) {
  SmallPipe pipe;
  ASSERT_GT(pipe.capacity, 0);
  ASSERT_NE(pipe.capacity % 7, 0) << "the page ends between two moves";
  output_channel::open(pipe.fds[1]);
  const std::string update = movesUpdate(pipe.capacity);

  struct sigaction handler{};
  struct sigaction before{};
  handler.sa_handler = onSignal;
  sigfillset(&handler.sa_mask);
  ASSERT_EQ(::sigaction(SIGUSR1, &handler, &before), 0);

  // Once the pipe is full, the handler cuts into the writer, which waits
  // for room; then the pipe is read to its end.
  const pthread_t writer = ::pthread_self();
  bool full = false;
  std::string got;
  std::thread helper([&] {
    full = waitFor(pipe.fds[0], pipe.capacity);
    ::pthread_kill(writer, SIGUSR1);
    got = readToEnd(pipe.fds[0]);
  });
  EXPECT_EQ(output_channel::write(update), 0);
  letGo();
  ::close(pipe.fds[1]);
  pipe.fds[1] = -1;
  helper.join();
  ::sigaction(SIGUSR1, &before, nullptr);

  ASSERT_TRUE(full);
  const std::size_t cut = sequenceEnd(update, static_cast<std::size_t>(pipe.capacity));
  ASSERT_GT(cut, static_cast<std::size_t>(pipe.capacity));
  EXPECT_EQ(got, update.substr(0, cut) + std::string(kHandlerCodes) + update.substr(cut));
}

}  // namespace
