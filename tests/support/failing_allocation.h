// SPDX-License-Identifier: MIT
// What the test build of the program that fails one allocation
// (failing_allocation.cpp) says on standard error when it has failed it.
#pragma once

#include <string_view>

inline constexpr std::string_view kFailedNotice = "[allocation failed]";
