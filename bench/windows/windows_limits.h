// SPDX-License-Identifier: MIT
// The limits of the Windows console figures of the benchmark. The cell and
// call counts are exact (the same keys give the same writes on any
// machine): `windows_bench --cells` measures them alone. The start-up time
// depends on the machine and on wine.
#pragma once

namespace windows_limits {

// Cells written for one typed key beyond the cells that changed. The
// backend writes a row's changed cells as one span, joining two changes
// with up to 8 unchanged cells between them (one call instead of two) while
// the update has written fewer than 8 unchanged cells in all, and grows a
// rectangle down over rows with the same span.
inline constexpr int kCellsBeyondChangedPerKey = 8;
// Start-up to the whole first screen against a minimal C console program
// under the same wine (median of the runs each).
inline constexpr double kStartUpAgainstMinimal = 2.0;

}  // namespace windows_limits
