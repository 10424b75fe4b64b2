// SPDX-License-Identifier: MIT
// The console's text of a single-precision number: a sign position (blank or
// minus) and at most seven significant digits, in fixed or exponent notation.
#pragma once

#include <string>

std::string formatNumber(float value);
