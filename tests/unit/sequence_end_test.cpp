// SPDX-License-Identifier: MIT
// Where a cut in the program's output must be carried on to, so that codes
// written after it start on their own: the end of the escape sequence,
// string or UTF-8 character the cut falls in.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "vt/sequence_end.h"

namespace {

struct Cut {
  const char* what;
  std::string bytes;
  std::size_t at;
  std::size_t end;
};

TEST(SequenceEnd, ACutIsCarriedOnToTheEndOfWhatItFallsIn) {
  const std::string move = "\x1b[12;40H";  // 8 bytes
  const std::string palette = "\x1b]4;1;rgb:aa/00/00\x1b\\";
  const Cut cuts[] = {
      {"before a sequence", "ab" + move, 2, 2},
      {"after the escape", "ab" + move + "c", 3, 10},
      {"among the parameters", "ab" + move + "c", 6, 10},
      {"before the final byte", "ab" + move + "c", 9, 10},
      {"right after a sequence", move + move, 8, 8},
      {"between two plain bytes", "abc", 1, 1},
      {"inside a two-byte character", "x\xc3\xa9y", 2, 3},
      {"inside a three-byte character", "\xe2\x94\x80\xe2\x94\x80", 1, 3},
      {"before its last byte", "\xe2\x94\x80\xe2\x94\x80", 2, 3},
      {"after a whole character", "\xe2\x94\x80\xe2\x94\x80", 3, 3},
      {"a string ended by ST", palette + "z", 5, palette.size()},
      {"between the ESC and the \\ of ST", palette + "z", palette.size() - 1, palette.size()},
      {"a string ended by BEL", "\x1b]104\x07z", 3, 6},
      {"an ESC with an intermediate", "\x1b(Bz", 2, 3},
      {"an ESC and its final byte", "\x1b" "7z", 1, 2},
      {"a sequence not finished in the bytes", "ab\x1b[12", 4, 6},
      {"at the very end", "ab" + move, 10, 10},
      {"past the end", "ab", 5, 2},
  };
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.what);
    EXPECT_EQ(sequenceEnd(cut.bytes, cut.at), cut.end);
  }
}

// A string may hold bytes that would start a sequence anywhere else.
TEST(SequenceEnd, WhatAStringHoldsDoesNotEndIt) {
  const std::string text = std::string("\x1b]2;a[b\xc3") + "c\x1b\\" + "d";
  EXPECT_EQ(sequenceEnd(text, 4), text.size() - 1);
}

}  // namespace
