// SPDX-License-Identifier: MIT
#include "app/screen_reader_sign.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>

std::string screenReaderSign(const StartSigns& signs) {
  if (const char* value = signs.environment("ACCESSIBILITY_ENABLED");
      value != nullptr && std::string(value) == "1")
    return "ACCESSIBILITY_ENABLED=1";
  if (signs.running("orca")) return "Orca";
  if (signs.exists("/sys/accessibility/speakup/synth")) return "speakup";
  return {};
}

namespace {

// Linux's /proc: a process of this user whose name is `name`.
bool processRunning(const char* name) {
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return false;
  bool found = false;
  while (const dirent* entry = ::readdir(proc)) {
    if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0]))) continue;
    const std::string dir = std::string("/proc/") + entry->d_name;
    struct stat owner {};
    if (::stat(dir.c_str(), &owner) != 0 || owner.st_uid != ::getuid()) continue;
    std::ifstream comm(dir + "/comm");
    std::string command;
    if (std::getline(comm, command) && command == name) {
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
