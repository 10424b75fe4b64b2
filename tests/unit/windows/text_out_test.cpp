// SPDX-License-Identifier: MIT
// Text written whole: the same bytes to a file as on any system, and the
// pieces the end after memory ran out writes in, cut between characters.
#include "windows/text_out.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

TEST(TextOut, PiecesEndBetweenCharacters) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t most;
    std::size_t length;
  };
  const Case cases[] = {
      {"shorter than a piece", "Mémoire", 64, 8},
      {"ASCII is cut anywhere", "abcdef", 4, 4},
      {"not inside é (two bytes)", "abé", 3, 2},
      {"right after é", "abéc", 4, 4},
      {"not inside ░ (three bytes)", "a░b", 2, 1},
      {"not inside ░, one byte short", "a░b", 3, 1},
      {"after ░", "a░b", 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text_out::wholeCharacters(c.text, c.most), c.length);
  }
}

TEST(TextOut, AFileGetsTheBytesAsTheyAre) {
  const std::string path = "text_out_test.txt";
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // Line feeds stay line feeds: the transcript is the same file on every
  // system.
  const std::string text = "Dextérité 12\nForce\n";
  EXPECT_TRUE(text_out::toHandle(file, text));
  EXPECT_TRUE(text_out::toHandleWithoutMemory(file, "\r\nMémoire insuffisante\r\n"));
  CloseHandle(file);
  std::ifstream in(path, std::ios::binary);
  const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  DeleteFileA(path.c_str());
  EXPECT_EQ(got, text + "\r\nMémoire insuffisante\r\n");
}

TEST(TextOut, AHandleThatTakesNothingFails) {
  EXPECT_FALSE(text_out::toFile(INVALID_HANDLE_VALUE, "x"));
  EXPECT_FALSE(text_out::toHandleWithoutMemory(INVALID_HANDLE_VALUE, "x"));
}

}  // namespace
