// SPDX-License-Identifier: MIT
// The program's arguments, the same on every system: --help or --version
// alone answer at once; the options (each once, in any order) go to the run;
// anything else is refused, naming the first word not understood.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/start_options.h"

inline constexpr int kBadArgumentStatus = 2;

// What the arguments say when they end the program at once: the text (UTF-8),
// whether it goes to standard error rather than standard output, and the
// exit status.
struct ArgumentAnswer {
  std::string text;
  bool toErrorOutput = false;
  int status = 0;
};

// `words`: the arguments after the program's name. Nothing when the run
// goes on, with `options` filled in.
std::optional<ArgumentAnswer> answerArguments(const std::vector<std::string_view>& words,
                                              StartOptions& options);
