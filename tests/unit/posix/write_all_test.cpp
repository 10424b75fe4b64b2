// SPDX-License-Identifier: MIT
// The one write loop: every byte through short writes and a full pipe, the
// errno of a failed output, and an output whose write takes nothing, which
// must fail instead of being asked again for ever.
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "posix/write_all.h"
#include "read_to_end.h"

namespace {

// More than a pipe holds, so that the writer meets short writes and, on a
// descriptor that does not block, a full pipe.
std::string bigText() {
  std::string text;
  for (int i = 0; text.size() < 300000; ++i) text += std::to_string(i) + ' ';
  return text;
}

TEST(WriteAll, EveryByteArrivesInOrderThroughAPipeThatFillsUp) {
  for (const bool nonBlocking : {false, true}) {
    SCOPED_TRACE(nonBlocking ? "descriptor that does not block" : "blocking descriptor");
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    if (nonBlocking) {
      ASSERT_EQ(::fcntl(fds[1], F_SETFL, O_NONBLOCK), 0);
    }
    const std::string text = bigText();
    std::string got;
    std::thread reader([&] {
      got = readToEnd(fds[0]);
      ::close(fds[0]);
    });
    errno = 1234;
    EXPECT_EQ(writeAll(fds[1], text), 0);
    EXPECT_EQ(errno, 1234) << "errno is left as found";
    ::close(fds[1]);
    reader.join();
    EXPECT_EQ(got.size(), text.size());
    EXPECT_TRUE(got == text);
  }
}

TEST(WriteAll, AFailedOutputGivesItsErrnoAndLeavesErrnoAsFound) {
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  ::close(fds[0]);  // no reader: EPIPE, with SIGPIPE ignored as the program does
  struct sigaction ignore{};
  struct sigaction before{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &before);
  struct Case {
    const char* what;
    int fd;
    int error;
  };
  for (const Case& c : {Case{"/dev/full", full, ENOSPC}, Case{"a pipe with no reader", fds[1], EPIPE},
                        Case{"a closed descriptor", 1000, EBADF}}) {
    SCOPED_TRACE(c.what);
    errno = 0;
    EXPECT_EQ(writeAll(c.fd, "text"), c.error);
    EXPECT_EQ(errno, 0);
  }
  ::sigaction(SIGPIPE, &before, nullptr);
  ::close(full);
  ::close(fds[1]);
  EXPECT_EQ(writeAll(1000, ""), 0) << "nothing to write is no failure";
}

#if defined(__x86_64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_AARCH64;
#else
constexpr unsigned kAuditArch = 0;
#endif

// In the calling process from now on, write(2) on `fd` returns 0 without
// writing: a device that takes nothing and says nothing.
bool makeWritesTakeNothing(int fd) {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_write, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(fd), 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | 0),  // returns 0
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

TEST(WriteAll, AWriteThatTakesNothingIsAFailureNotALoop) {
  if (kAuditArch == 0) GTEST_SKIP() << "no seccomp filter written for this machine";
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A loop is ended by the alarm: the child dies of it instead of
    // exiting with the result.
    ::alarm(10);
    if (!makeWritesTakeNothing(fds[1])) ::_exit(100);
    ::_exit(writeAll(fds[1], "text") == EIO ? 0 : 101);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(fds[0]);
  ::close(fds[1]);
  ASSERT_TRUE(WIFEXITED(status)) << "the write loop did not end: signal " << WTERMSIG(status);
  ASSERT_NE(WEXITSTATUS(status), 100) << "seccomp filter refused";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "not EIO";
}

}  // namespace
