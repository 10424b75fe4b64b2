// SPDX-License-Identifier: MIT
// Where a console call was made: the calling source file and line, taken at
// the caller by a default argument. A fatal report shows it as its address.
#pragma once

#include <version>
#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

struct CallSite {
  const char* file = "";
  unsigned line = 0;

  // The builtins std::source_location rests on; g++ and clang have both even
  // where the library's std::source_location is missing (clang 14 with
  // libstdc++ 12, Emscripten's libc++).
  static constexpr CallSite fromBuiltins(const char* file = __builtin_FILE(),
                                         unsigned line = __builtin_LINE()) {
    return {file, line};
  }

#if defined(__cpp_lib_source_location)
  static constexpr CallSite fromLocation(std::source_location where) {
    return {where.file_name(), static_cast<unsigned>(where.line())};
  }
  static constexpr CallSite current(std::source_location where = std::source_location::current()) {
    return fromLocation(where);
  }
#else
  static constexpr CallSite current(const char* file = __builtin_FILE(),
                                    unsigned line = __builtin_LINE()) {
    return {file, line};
  }
#endif
};
