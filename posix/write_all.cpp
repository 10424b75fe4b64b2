// SPDX-License-Identifier: MIT
#include "posix/write_all.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

int writeAll(int fd, std::string_view bytes) {
  const int savedErrno = errno;
  int failure = 0;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 100);
        continue;
      }
      failure = errno;
      break;
    }
    // An output that takes nothing without saying why would be asked again
    // for ever: it is a failed output like any other.
    if (n == 0) {
      failure = EIO;
      break;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  errno = savedErrno;
  return failure;
}
