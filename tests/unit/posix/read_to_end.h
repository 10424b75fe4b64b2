// SPDX-License-Identifier: MIT
// The reading side of the pipe the write tests fill: everything until the
// writer's end, through interrupted reads.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <string>

inline std::string readToEnd(int fd) {
  std::string got;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}
