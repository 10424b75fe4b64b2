// SPDX-License-Identifier: MIT
// Every limit of the output benchmark, in one place.
//
// The byte figures are exact: the same program writes the same bytes for
// the same keys, whatever the machine and its load. The test command runs
// them (`quelmar_bench --bytes`, the CTest test benchmark_byte_limits) and a
// miss fails it. The time and memory figures depend on the machine: they
// are the benchmark's report only.
#pragma once

namespace bench_limits {

// --- Bytes (checked by the test command)

// Bytes written for the drawing against the least any output could cost
// (the ink bytes; the colour questions, the palette and the Alt keys' mode
// are counted apart). One pass to the sheet and the farewell: the limit
// allows for the blanks and cursor moves any drawing needs, which the least
// leaves out.
inline constexpr double kOnePassBytesPerLeast = 1.7;
// 200 passes with restarts: thousands of scrolls.
inline constexpr double kManyPassesBytesPerLeast = 2.0;
// A 255-character line typed and edited (Ins, Backspace, word moves, Home,
// End), then the pass.
inline constexpr double kEditedLineBytesPerLeast = 2.0;
// One character typed in the middle of a line, in insert and in overwrite
// mode: the bytes written beyond the glyph bytes of the cells that change.
inline constexpr double kMidLineBytesBeyondGlyphs = 16;
// The program's bytes against ncurses' for the same screens, each session a
// line at a time and key by key.
inline constexpr double kBytesPerNcursesBytes = 0.7;

// --- Time and memory (the report only)

// Time per pass from a file, 10,000 passes against 100.
inline constexpr double kTimePerPassGrowth = 1.2;
// Peak resident memory, 10,000 passes against 100.
inline constexpr double kPeakMemoryGrowth = 1.05;
// One line of 50 MB read from a file: at least this many MB a second.
inline constexpr double kLongLineMegabytesPerSecond = 20.0;
// Start-up to the whole first screen against a minimal C program's.
inline constexpr double kStartUpAgainstMinimal = 2.0;

}  // namespace bench_limits
