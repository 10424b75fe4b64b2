// SPDX-License-Identifier: MIT
#include "app/screen_reader_sign.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

bool setAndNotEmpty(const StartSigns& signs, const char* name) {
  const char* value = signs.environment(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

std::string screenReaderSign(const StartSigns& signs) {
  if (const char* value = signs.environment("ACCESSIBILITY_ENABLED");
      value != nullptr && std::string(value) == "1")
    return "ACCESSIBILITY_ENABLED=1";
  if (signs.exists("/sys/accessibility/speakup/synth")) return "speakup";
  // Orca reads the terminals of a desktop only, and looking for it walks
  // every process of the system (some milliseconds of each start): it is
  // looked for where the run has a desktop.
  const bool onDesktop =
      setAndNotEmpty(signs, "DISPLAY") || setAndNotEmpty(signs, "WAYLAND_DISPLAY");
  if (onDesktop && signs.running("orca")) return "Orca";
  return {};
}

namespace {

// Linux's /proc: a process of this user whose name is `name`. Read into
// buffers of its own, allocating nothing: a system may run thousands of
// processes, and an allocation that fails here must end the run as any
// other does, not be taken by a stream for a file it could not read.
bool processRunning(const char* name) {
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return false;
  bool found = false;
  while (const dirent* entry = ::readdir(proc)) {
    if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0]))) continue;
    char path[64];
    const int dirLength = std::snprintf(path, sizeof path, "/proc/%s", entry->d_name);
    if (dirLength < 0 || static_cast<std::size_t>(dirLength) + sizeof "/comm" > sizeof path)
      continue;
    struct stat owner {};
    if (::stat(path, &owner) != 0 || owner.st_uid != ::getuid()) continue;
    std::memcpy(path + dirLength, "/comm", sizeof "/comm");
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    // The name and its line end: 16 bytes at most.
    char command[32];
    const ssize_t n = ::read(fd, command, sizeof command);
    ::close(fd);
    if (n <= 0) continue;
    const std::string_view line(command, static_cast<std::size_t>(n));
    if (line.substr(0, line.find('\n')) == name) {
      found = true;
      break;
    }
  }
  ::closedir(proc);
  return found;
}

}  // namespace

StartSigns systemSigns() {
  return {
      .environment = [](const char* name) { return static_cast<const char*>(std::getenv(name)); },
      .exists = [](const char* path) {
        struct stat info {};
        return ::stat(path, &info) == 0;
      },
      .running = processRunning,
  };
}

std::string screenReaderNote(const std::string& sign, cp437::Charset charset) {
  // Its own line on a terminal in raw mode too: a carriage return first.
  // Its "é" in the terminal's own set: a Latin-1 terminal shows UTF-8 as
  // two letters.
  const std::string note = "quelmar : un lecteur d'écran semble actif (" + sign +
                           ") ; quelmar --lignes écrit la partie ligne par ligne, pour lui.";
  return cp437::toText(cp437::fromUtf8(note), charset) + "\r\n";
}
